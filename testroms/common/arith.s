| Integer helpers that gcc calls for 32-bit multiplication and division on
| the 68000 (which has only 16-bit MULU/DIVU). C calling convention; d2-d7
| and a2-a6 are preserved.
        .text
        .globl  __mulsi3, __udivsi3, __umodsi3, __divsi3, __modsi3

| a * b, low 32 bits: three 16x16 products.
__mulsi3:
        move.w  4(%sp),%d0              | a high
        mulu.w  10(%sp),%d0             | * b low
        move.w  8(%sp),%d1              | b high
        mulu.w  6(%sp),%d1              | * a low
        add.w   %d1,%d0
        swap    %d0
        clr.w   %d0
        move.w  6(%sp),%d1
        mulu.w  10(%sp),%d1             | a low * b low
        add.l   %d1,%d0
        rts

__udivsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   udivmod
        move.l  (%sp)+,%d2
        rts

__umodsi3:
        move.l  %d2,-(%sp)
        move.l  8(%sp),%d0
        move.l  12(%sp),%d1
        bsr.s   udivmod
        move.l  %d1,%d0
        move.l  (%sp)+,%d2
        rts

__divsi3:
        movem.l %d2-%d3,-(%sp)
        move.l  12(%sp),%d0
        move.l  16(%sp),%d1
        bsr.s   sdivmod
        movem.l (%sp)+,%d2-%d3
        rts

__modsi3:
        movem.l %d2-%d3,-(%sp)
        move.l  12(%sp),%d0
        move.l  16(%sp),%d1
        bsr.s   sdivmod
        move.l  %d1,%d0
        movem.l (%sp)+,%d2-%d3
        rts

| d0 / d1 signed, truncating: quotient in d0, remainder (sign of the
| dividend) in d1. Clobbers d2, d3, a1.
sdivmod:
        moveq   #0,%d3
        tst.l   %d0
        bpl.s   1f
        neg.l   %d0
        moveq   #3,%d3                  | bit 0: negate quotient, bit 1: remainder
1:      tst.l   %d1
        bpl.s   2f
        neg.l   %d1
        eori.w  #1,%d3
2:      bsr.s   udivmod
        btst    #0,%d3
        beq.s   3f
        neg.l   %d0
3:      btst    #1,%d3
        beq.s   4f
        neg.l   %d1
4:      rts

| d0 / d1 unsigned: quotient in d0, remainder in d1. Clobbers d2, a1.
udivmod:
        cmp.l   #0xFFFF,%d1
        bhi.s   5f
        | A 16-bit divisor: two DIVU steps, high half first.
        move.l  %d0,%d2
        clr.w   %d2
        swap    %d2
        divu.w  %d1,%d2                 | r1:q1 of the high half
        movea.l %d2,%a1
        move.w  %d0,%d2                 | r1:low half
        divu.w  %d1,%d2                 | r:q0
        move.l  %a1,%d0
        swap    %d0
        move.w  %d2,%d0                 | q1:q0
        clr.w   %d2
        swap    %d2
        move.l  %d2,%d1
        rts
        | A wider divisor: the quotient has at most 16 bits; shift and subtract.
5:      move.l  %d3,-(%sp)
        move.l  %d1,%d3
        moveq   #0,%d1
        moveq   #31,%d2
6:      add.l   %d0,%d0
        addx.l  %d1,%d1
        bcs.s   7f                      | the remainder outgrew 32 bits: above the divisor
        cmp.l   %d3,%d1
        bcs.s   8f
7:      sub.l   %d3,%d1
        addq.l  #1,%d0
8:      dbra    %d2,6b
        move.l  (%sp)+,%d3
        rts
