| MOVEM in both directions and sizes, with predecrement and postincrement.
        .text
        .globl  test_main
test_main:
        movem.l %d2-%d7/%a2-%a6,-(%sp)
        movea.l 48(%sp),%a5             | out
        move.l  #0x10000001,%d0
        move.l  #0x20000002,%d1
        move.l  #0x30000003,%d2
        move.l  #0x40000004,%d3
        move.l  #0x50000005,%a0
        move.l  #0x60000006,%a1
        move.l  #0x70000007,%a2
        lea     buf+28,%a3
        movem.l %d0-%d3/%a0-%a2,-(%a3)  | memory in register order, d0 lowest
        lea     buf,%a4
        moveq   #6,%d6
1:      move.l  (%a4)+,(%a5)+
        dbra    %d6,1b
        move.l  %a3,%d6
        sub.l   #buf,%d6
        move.l  %d6,(%a5)+              | 0: a3 back at buf
        movem.w (%a3)+,%d4-%d5/%a4      | words 0x1000, 0x0001, 0x2000, sign-extended
        move.l  %d4,(%a5)+
        move.l  %d5,(%a5)+
        move.l  %a4,(%a5)+
        move.l  %a3,%d6
        sub.l   #buf,%d6
        move.l  %d6,(%a5)+              | 6
        move.w  #0x8001,buf
        movem.w buf,%d6
        move.l  %d6,(%a5)+              | 0xFFFF8001
        moveq   #0,%d0
        moveq   #0,%d1
        lea     buf,%a3
        movem.l (%a3),%d0-%d1           | (An) form: a3 unchanged
        move.l  %d0,(%a5)+
        move.l  %d1,(%a5)+
        move.l  %a3,%d6
        sub.l   #buf,%d6
        move.l  %d6,(%a5)+
        | A word store of an address register list into a predecremented area.
        lea     buf+8,%a3
        move.l  #0x0000ABCD,%a0
        move.l  #0x00001234,%a1
        movem.w %a0-%a1,-(%a3)
        move.l  buf+4,(%a5)+            | 0xABCD1234
        moveq   #17,%d0
        movem.l (%sp)+,%d2-%d7/%a2-%a6
        rts

        .bss
buf:    .space  32
