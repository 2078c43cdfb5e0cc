// The start-up code of a tiny-model .COM built from -m16 code: it gives the
// compiled code the machine state it assumes, then calls DosProgramStart.
//
// DOS enters at offset 100h with CS = DS = ES = SS = the PSP and a stack at the
// top of the block. The compiled code addresses its stack through ESP and moves
// strings through ES:DI, so the high half of ESP is cleared and the direction
// flag too; DOS loads only the file image, so the zeroed data are cleared here.
    .code16
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    movzwl  %sp, %esp

    // The block DOS gave us must hold the fixed data and the stack (PSP:02h
    // names the first paragraph past it); otherwise end with exit code 1.
    movw    0x02, %ax
    movw    %cs, %bx
    subw    %bx, %ax
    cmpw    $__fixed_data_paragraphs, %ax
    jae     1f
    movw    $0x4C01, %ax
    int     $0x21
1:
    // The program's own stack, behind the zeroed data.
    cli
    movl    $__stack_top, %esp
    sti

    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb

    fninit

    movw    $__init_array_start, %si
2:  cmpw    $__init_array_end, %si
    jae     3f
    calll   *(%si)
    addw    $4, %si
    jmp     2b
3:
    calll   DosProgramStart
    movw    $0x4CFF, %ax        // DosProgramStart never returns
    int     $0x21

    .section .note.GNU-stack, "", @progbits
