| Decimal arithmetic. Each case leaves the result and the X, Z and C flags
| (CCR & 0x15; N and V are not defined for these instructions).
        .text
        .globl  test_main
        .macro  result what
        move.w  %sr,%d7
        move.l  \what,(%a0)+
        and.l   #0x15,%d7
        move.l  %d7,(%a0)+
        .endm
test_main:
        movem.l %d2-%d7/%a2-%a3,-(%sp)
        movea.l 36(%sp),%a0
        | 45 + 38 = 83
        moveq   #0,%d0
        moveq   #0,%d1
        move.b  #0x45,%d0
        move.b  #0x38,%d1
        move.w  #0x2704,%sr             | Z set, X clear
        abcd    %d1,%d0
        result  %d0
        | 99 + 1 = 00 carry; Z stays set
        move.b  #0x99,%d0
        move.b  #0x01,%d1
        move.w  #0x2704,%sr
        abcd    %d1,%d0
        result  %d0
        | 50 + 49 + X = 00 carry
        move.b  #0x50,%d0
        move.b  #0x49,%d1
        move.w  #0x2714,%sr
        abcd    %d1,%d0
        result  %d0
        | 42 - 17 = 25
        move.b  #0x42,%d0
        move.b  #0x17,%d1
        move.w  #0x2704,%sr
        sbcd    %d1,%d0
        result  %d0
        | 10 - 20 = 90 borrow
        move.b  #0x10,%d0
        move.b  #0x20,%d1
        move.w  #0x2704,%sr
        sbcd    %d1,%d0
        result  %d0
        | 0 - 25 = 75 borrow
        move.b  #0x25,%d0
        move.w  #0x2704,%sr
        nbcd    %d0
        result  %d0
        | 0 - 0 = 0, no borrow, Z stays set
        clr.b   %d0
        move.w  #0x2704,%sr
        nbcd    %d0
        result  %d0
        | 12345678 + 87654321 = 99999999, byte by byte from the low end
        lea     num_a+4,%a2
        lea     num_b+4,%a3
        move.l  #0x12345678,num_a
        move.l  #0x87654321,num_b
        move.w  #0x2704,%sr
        moveq   #3,%d2
1:      abcd    -(%a3),-(%a2)
        dbra    %d2,1b
        result  num_a
        | 00000001 - 00000002 = 99999999 borrow, through memory too
        lea     num_a+4,%a2
        lea     num_b+4,%a3
        move.l  #0x00000001,num_a
        move.l  #0x00000002,num_b
        move.w  #0x2704,%sr
        moveq   #3,%d2
2:      sbcd    -(%a3),-(%a2)
        dbra    %d2,2b
        result  num_a
        moveq   #18,%d0
        movem.l (%sp)+,%d2-%d7/%a2-%a3
        rts

        .bss
num_a:  .space  4
num_b:  .space  4
