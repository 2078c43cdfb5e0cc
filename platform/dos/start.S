// The start-up code of a tiny-model .COM built from -m16 code: it makes sure
// the machine can run the compiled code, gives that code the machine state it
// assumes, then calls DosProgramStart.
//
// DOS enters at offset 100h with CS = DS = ES = SS = the PSP and a stack at the
// top of the block. Until the processor is known to be a 386 or later only
// 8086 instructions are used (and short jumps: the long conditional jumps are
// 386 instructions). The compiled code addresses its stack through ESP and
// moves strings through ES:DI, so the high half of ESP is cleared and the
// direction flag too; DOS loads only the file image, so the zeroed data are
// cleared here.
    .code16
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld

    // The processor: on the 8086, 8088 and 80186 flag bits 12 to 15 always
    // read as set, on the 80286 in real mode always as clear; a 386 or later
    // lets bits 12 to 14 be set.
    pushfw
    popw    %ax
    movw    %ax, %cx            // the flags as found
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      .Lold_processor
    movw    %cx, %ax
    orw     $0x7000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    pushw   %cx
    popfw
    testw   $0x7000, %ax
    jz      .Lold_processor

    // The block DOS gave the program (PSP:02h names the first paragraph past
    // it) must hold the fixed data and the stack. When it does not, the DOS
    // version is checked first, as StartUp checks it (DOS 1.x answers 0).
    movw    0x02, %ax
    movw    %cs, %bx
    subw    %bx, %ax
    cmpw    $__fixed_data_paragraphs, %ax
    jb      .Ltoo_small

    movzwl  %sp, %esp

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
3:  cmpw    $__init_array_end, %si
    jae     4f
    calll   *(%si)
    addw    $4, %si
    jmp     3b
4:
    calll   DosProgramStart
    movw    $0x4CFF, %ax        // DosProgramStart never returns
    int     $0x21

.Ltoo_small:
    movb    $0x30, %ah
    int     $0x21
    movw    $.Lmemory_message, %si
    cmpb    $2, %al
    jae     .Lshow_and_end
    movw    $.Ldos_message, %si
    jmp     .Lshow_and_end
.Lold_processor:
    movw    $.Lprocessor_message, %si

    // Writes the zero-ended message at DS:SI at the cursor through the BIOS
    // (never through DOS, like every message of the program) and ends with
    // exit code 1: function 4Ch, then INT 20h for DOS 1.x, which answers 4Ch
    // as an unknown function and returns. CS holds the PSP, as INT 20h needs.
.Lshow_and_end:
    movb    $0x0F, %ah
    int     $0x10               // BH: the active page
    movb    $7, %bl             // the colour, in a graphics mode
1:  lodsb
    testb   %al, %al
    jz      2f
    movb    $0x0E, %ah
    pushw   %si
    int     $0x10
    popw    %si
    jmp     1b
2:  movw    $0x4C01, %ax
    int     $0x21
    int     $0x20

.Lprocessor_message:
    .asciz  "Requires 386 or later"
.Ldos_message:
    .asciz  "Requires DOS #2.XX/3.XX"
.Lmemory_message:
    .asciz  "Program too big to fit in memory"


    .section .note.GNU-stack, "", @progbits
