| Two banks of the banked window, each 64 KB of this file: bank 0 first,
| then bank 1. The code at 0x200000 selects bank 1 and so ends its
| routine; what follows it is bank 1's, which the interpreter runs.
    .text
    .globl _start
_start:
    moveq   #5,%d0
    move.b  #1,(0x2ffff1).l     | selects bank 1
    moveq   #7,%d1              | never runs: bank 1 is mapped by now
    stop    #0x2700
    illegal
    .org 0x10000
    moveq   #9,%d0              | bank 1, at 0x200000
    move.b  #1,(0x2ffff1).l
    moveq   #9,%d1              | bank 1, at 0x20000A
    stop    #0x2700
    illegal
    .org 0x20000
