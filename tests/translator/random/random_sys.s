| The system ROM of the random snippets: every exception returns to the
| snippet. TRAP, CHK, TRAPV and the zero divide return as they are; the
| illegal, line-A and line-F words are stepped over, and so are the
| four-byte privileged instructions that the snippets run in user mode;
| TRAP #15 ends a stretch in user mode by setting S in the stacked SR.
| The TRAP vectors themselves sit in the program ROM (the vector page
| shows only the first 32 vectors from here).
    .text
    .globl _start
_start:
    .long   0x0010F000          | initial stack pointer
    .long   sys_reset
    .long   h_rte, h_rte        | bus error, address error
    .long   h_skip2             | illegal
    .long   h_rte, h_rte, h_rte | zero divide, CHK, TRAPV
    .long   h_skip4             | privilege violation
    .long   h_rte               | trace
    .long   h_skip2, h_skip2    | line A, line F
    .rept 52
    .long   h_rte
    .endr
    .org 0x100
h_rte:
    rte
    .org 0x110
h_skip2:
    addq.l  #2,2(%a7)
    rte
    .org 0x120
h_skip4:
    addq.l  #4,2(%a7)
    rte
    .org 0x130
h_super:
    bset    #5,(%a7)
    rte
    .org 0x200
sys_reset:
    stop    #0x2700
    illegal                     | ends the code: the padding is no program
    .org 0x20000
