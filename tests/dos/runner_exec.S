// RunnerExec: DOS 4Bh (load and execute) from a program compiled with -m16.
//
// uint32_t RunnerExec(uint16_t name, uint16_t parameterBlock), arguments in EAX
// and EDX (-mregparm=3): answers 0, or 10000h + DOS's error code. The child
// starts with junk in the high half of ESP, so that a program which relies on
// it being clear fails here as it might on a real machine. DOS 2 keeps no
// register over 4Bh, so the segments and the stack are put back afterwards.
    .code16
    .section .text.runner_exec, "ax", @progbits
    .globl RunnerExec
RunnerExec:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movw    %dx, %bx            // ES:BX the parameter block (ES = DS)
    movw    %ax, %dx            // DS:DX the program's name
    movl    %esp, %cs:runner_saved_stack
    orl     $0x5A5A0000, %esp
    movw    $0x4B00, %ax
    int     $0x21
    cli
    movw    %cs, %bx
    movw    %bx, %ss
    movl    %cs:runner_saved_stack, %esp
    movw    %bx, %ds
    movw    %bx, %es
    sti
    cld
    jc      1f
    xorl    %eax, %eax
    jmp     2f
1:  movzwl  %ax, %eax
    orl     $0x10000, %eax
2:  popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .data.runner_exec, "aw", @progbits
runner_saved_stack:
    .long   0

    .section .note.GNU-stack, "", @progbits
