// HELLO.COM's entry after the start-up code: its reading of the command line.
// "/?" alone (blanks and tabs around it allowed) writes the usage of
// dos_main.cpp on standard output through DOS, so that it can be redirected,
// and ends with exit code 0, or 1 when DOS did not take every byte, before the
// program touches any file. DOS 1.x has no handles: there, as for every other
// command line, the program runs as usual (and gets the version message).
//
// It is plain 16-bit code: compiled -m16 code, with a size prefix on nearly
// every instruction, took more than twice the bytes. SI walks the command tail
// in the PSP, which DS addresses in the tiny model (its length at 80h, its
// text from 81h); DL counts how much of "/?" has been seen.
    .code16
    .section .text.command_line, "ax", @progbits
    .globl DosProgramStart
DosProgramStart:
    movw    $0x80, %si
    lodsb
    movb    %al, %cl
    xorb    %ch, %ch
    xorw    %dx, %dx
    jcxz    .Lrun
1:  lodsb
    cmpb    $' ', %al
    je      2f
    cmpb    $'\t', %al
    je      2f
    cmpb    $2, %dl             // anything after "/?"
    jae     .Lrun
    movw    %dx, %bx
    cmpb    .Lhelp_word(%bx), %al
    jne     .Lrun
    incw    %dx
    jmp     3f
2:  cmpb    $1, %dl             // a blank between "/" and "?"
    je      .Lrun
3:  loop    1b
    cmpb    $2, %dl
    jne     .Lrun

    movb    $0x30, %ah          // the DOS version: 0 under DOS 1.x
    int     $0x21
    cmpb    $2, %al
    jb      .Lrun

    movb    $0x40, %ah          // write to a handle: standard output
    movw    $1, %bx
    movw    kDosHelpBytes, %cx
    movw    $kDosHelp, %dx
    int     $0x21
    jc      4f                  // BX, still 1, is the exit code
    cmpw    kDosHelpBytes, %ax
    jne     4f
    decw    %bx
4:  movb    $0x4C, %ah
    movb    %bl, %al
    int     $0x21

.Lrun:
    jmp     DosRunProgram

.Lhelp_word:
    .ascii  "/?"

    .section .note.GNU-stack, "", @progbits
