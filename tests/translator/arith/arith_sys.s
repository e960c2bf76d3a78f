| The system ROM of the arithmetic cases: its vector table (in page 0 after
| reset) sends a zero divide to a handler of its own.
    .text
    .globl _start
_start:
    .long   0x0010F000          | initial stack pointer
    .long   sys_reset
    .org 0x14
    .long   sys_divide          | zero divide
    .org 0x100
sys_divide:
    rte
    .org 0x200
sys_reset:
    rts
    .org 0x20000
