| Start-up of the 68000 test programs: a stack, compute(), the result at
| 0x300, then STOP with every interrupt masked.
    .text
    .globl _start
_start:
    move.l  #0x100000,%sp
    jsr     compute
    move.l  %d0,0x300
    stop    #0x2700
    bra.s   _start

| 32 x 32 -> 32 multiply from three 16 x 16 products.
    .globl __mulsi3
__mulsi3:
    move.w  4(%sp),%d0
    mulu.w  10(%sp),%d0
    move.w  6(%sp),%d1
    mulu.w  8(%sp),%d1
    add.w   %d1,%d0
    swap    %d0
    clr.w   %d0
    move.w  6(%sp),%d1
    mulu.w  10(%sp),%d1
    add.l   %d1,%d0
    rts

    .section .note.GNU-stack,"",@progbits
