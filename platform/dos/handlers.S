// The program's interrupt handlers: 24h (critical error), 9 (keyboard), 2
// (coprocessor exception or NMI), 0 (divide fault) and 4 (overflow trap).
//
// An interrupt may arrive inside DOS or the BIOS, where DS and SS are theirs, so
// every handler reaches the program's data through CS (CS = DS in the tiny
// model). The words of the run state that they set, and the saved vectors they
// chain to, are named by the near pointers of handler_links.cpp. A handler that
// passes an interrupt on does so with a far jump to the saved vector, with every
// register as it came and the interrupt's own return frame underneath.
    .code16
    .section .text.handlers, "ax", @progbits

// Reserves the chain slot (two words) below the return frame and sets up BP;
// BP+2 is then the slot's offset word, BP+4 its segment word.
.macro HANDLER_FRAME
    pushw   %ax
    pushw   %ax
    pushw   %bp
    movw    %sp, %bp
.endm

// Fills the chain slot from the saved vector that `link` points to; BX and AX
// are scratch here and restored by the caller's pops.
.macro FILL_CHAIN_SLOT link
    movw    %cs:\link, %bx
    movw    %cs:(%bx), %ax
    movw    %ax, 2(%bp)
    movw    %cs:2(%bx), %ax
    movw    %ax, 4(%bp)
.endm

// ------------------------------------------------------------- interrupt 24h
// Records the low four bits of DI as the critical-error code, marks it
// recorded, and answers AL = 0: ignore, no prompt, no retry.
    .globl DosCriticalErrorHandler
DosCriticalErrorHandler:
    pushw   %bx
    pushw   %ax
    movw    %di, %ax
    andb    $0x0F, %al
    movw    %cs:kDosCriticalErrorCode, %bx
    movb    %al, %cs:(%bx)
    movw    %cs:kDosCriticalErrorRecorded, %bx
    movb    $1, %cs:(%bx)
    popw    %ax
    popw    %bx
    movb    $0, %al
    iret

// ------------------------------------------------------------- interrupt 9
// Ctrl+Break (make code 46h with Ctrl held and neither Shift nor Alt) becomes
// the break request: the key is acknowledged at port 61h and the interrupt
// controller gets its end of interrupt. Every other key goes to the old handler.
    .globl DosKeyboardHandler
DosKeyboardHandler:
    HANDLER_FRAME
    pushw   %ax
    pushw   %bx
    inb     $0x60, %al
    cmpb    $0x46, %al
    jne     .Lkeyboard_chain
    pushw   %ds
    movw    $0x0040, %bx
    movw    %bx, %ds
    movb    0x17, %ah           // BIOS keyboard flags
    popw    %ds
    andb    $0x0F, %ah          // right Shift, left Shift, Ctrl, Alt
    cmpb    $0x04, %ah          // Ctrl alone
    jne     .Lkeyboard_chain
    movw    %cs:kDosBreakRequest, %bx
    movb    $1, %cs:(%bx)
    inb     $0x61, %al
    orb     $0x80, %al
    outb    %al, $0x61
    andb    $0x7F, %al
    outb    %al, $0x61
    movb    $0x20, %al
    outb    %al, $0x20
    popw    %bx
    popw    %ax
    popw    %bp
    addw    $4, %sp
    iret
.Lkeyboard_chain:
    FILL_CHAIN_SLOT kDosSavedKeyboard
    popw    %bx
    popw    %ax
    popw    %bp
    lret

// ------------------------------------------------------------- interrupt 2
// FNSTENV gives the status word and the failing opcode. Without an invalid
// operation, zero divide or overflow flag the interrupt is no coprocessor
// exception: the control word goes back as it was and the old handler gets it.
// Otherwise the first pending numeric error is recorded (invalid operation: 6
// for FIST/FISTP m16/m32, 11 for a division, else 5; zero divide 11; overflow
// 6) and the coprocessor is initialised with the control word it had.
//
// Frame: BP+2 chain slot; BP-2 AX, BP-4 BX, BP-6 CX, BP-8 DX; the 14-byte
// environment at BP-22 (control word BP-22, status word BP-20, opcode BP-14).
    .globl DosNonMaskableHandler
DosNonMaskableHandler:
    HANDLER_FRAME
    pushw   %ax
    pushw   %bx
    pushw   %cx
    pushw   %dx
    subw    $14, %sp
    fnstenv -22(%bp)
    fwait
    movw    -20(%bp), %ax
    testb   $0x0D, %al
    jnz     .Lnumeric_exception
    fldcw   -22(%bp)
    FILL_CHAIN_SLOT kDosSavedNonMaskable
    leaw    -8(%bp), %sp
    popw    %dx
    popw    %cx
    popw    %bx
    popw    %ax
    popw    %bp
    lret

.Lnumeric_exception:
    movw    $6, %dx             // overflow
    testb   $0x01, %al
    jnz     .Linvalid_operation
    testb   $0x04, %al
    jz      .Lrecord_error
    movw    $11, %dx            // zero divide
    jmp     .Lrecord_error
.Linvalid_operation:
    movw    -14(%bp), %cx       // CH bits 0-2: the escape (D8h + n), CL: ModR/M
    movb    %cl, %ah
    shrb    $3, %ah
    andb    $7, %ah             // the reg field
    andb    $7, %ch
    cmpb    $0xC0, %cl
    jae     .Lregister_operand
    movb    %ch, %al            // a memory operand: FIST/FISTP m32 (DBh) or m16 (DFh), /2 or /3
    orb     $4, %al
    cmpb    $7, %al
    jne     .Lmemory_division
    movb    %ah, %al
    orb     $1, %al
    cmpb    $3, %al
    je      .Lrecord_error      // an integer store: 6
.Lmemory_division:
    testb   $1, %ch             // FDIV/FDIVR/FIDIV/FIDIVR: D8h, DAh, DCh, DEh, /6 or /7
    jnz     .Lother_operation
    cmpb    $6, %ah
    jb      .Lother_operation
    movw    $11, %dx
    jmp     .Lrecord_error
.Lregister_operand:
    testb   $1, %ch             // FDIV/FDIVR on registers: D8h, DCh, DEh (not DAh)
    jnz     .Lother_operation
    cmpb    $2, %ch
    je      .Lother_operation
    cmpb    $6, %ah
    jb      .Lother_operation
    movw    $11, %dx
    jmp     .Lrecord_error
.Lother_operation:
    movw    $5, %dx
.Lrecord_error:
    movw    %cs:kDosPendingNumericError, %bx
    cmpw    $0, %cs:(%bx)
    jne     .Lreset_coprocessor
    movw    %dx, %cs:(%bx)
.Lreset_coprocessor:
    fninit
    fldcw   -22(%bp)
    leaw    -8(%bp), %sp
    popw    %dx
    popw    %cx
    popw    %bx
    popw    %ax
    popw    %bp
    addw    $4, %sp
    iret

// ------------------------------------------------------------- interrupts 0 and 4
// On a 386 interrupt 0 returns to the faulting DIV itself, so neither handler
// returns: each goes back to the program's own segment and stack and raises its
// error, which ends the program.
    .globl DosDivideFaultHandler
DosDivideFaultHandler:
    movw    $11, %ax
    jmp     .Lraise_error

    .globl DosOverflowTrapHandler
DosOverflowTrapHandler:
    movw    $6, %ax
.Lraise_error:
    cli
    movw    %cs, %bx
    movw    %bx, %ss
    movl    $__stack_top, %esp
    movw    %bx, %ds
    movw    %bx, %es
    sti
    cld
    movzwl  %ax, %eax           // the argument in EAX (-mregparm=3)
    calll   _Z10RaiseErrort     // RaiseError(uint16_t)

    .section .note.GNU-stack, "", @progbits
