| A constant JMP into zero-filled padding: zero words are ORI.B #0,D0, and
| 12,288 of them run into the code that follows. Roots: padding_roots.txt.
    .text
    .globl _start
_start:
    .long 0
    .long 0
    .org 0x1000
    jmp 0x2000
    .org 0x2000
    .fill 0xC000, 1, 0
    moveq #9,%d0
    rts
    .org 0x10000
