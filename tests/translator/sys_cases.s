| The test set's system ROM: its vector table names a routine that no
| roots file lists, and a few cases of code in the system ROM.
    .text
    .globl _start
_start:
    .long   0x0010F000          | initial stack pointer
    .long   sys_reset           | a root only through the vector table
    .org 0x100
sys_mirror_call:
    jsr     (0xC20180).l        | the mirror of sys_mirror_target
    .org 0x180
sys_mirror_target:
    moveq   #9,%d0
    rts
    .org 0x200
sys_reset:
    moveq   #1,%d0
    .word   0x6000, 0x8000      | BRA.W to 0xBF8204, below the system ROM: an exit
    .org 0x20000
