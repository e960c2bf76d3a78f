| The system ROM of the exception cases: its vector table, the one a run
| shows for vectors 0-31, sends every exception to the program's handlers.
    .text
    .globl _start
_start:
    .long   0x0010F000          | initial stack pointer
    .long   0x00000400          | reset: stop
    .long   0x400, 0x400        | bus error, address error
    .long   0x460               | illegal instruction
    .long   0x400               | zero divide
    .long   0x480               | CHK
    .long   0x4A0               | TRAPV
    .long   0x400, 0x400        | privilege violation, trace
    .long   0x460, 0x460        | line A, line F
    .rept 13
    .long   0x400
    .endr
    .long   0x4C0, 0x4C0, 0x4C0 | interrupt levels 1-3
    .rept 4
    .long   0x400
    .endr
    .org 0x20000
