| Hand-written cases of the arithmetic and comparison instructions, each
| at a fixed address that the tests name; every case is a root
| (arith_roots.txt). The tests set the operands in the registers: the
| register forms take D1 (source) and D0 (destination), memory forms
| the bytes that A0, A1, A6 and A7 point at. The assembler turns ADD, SUB
| and CMP of an immediate into other instructions, so those are words.
    .text
    .globl _start
_start:
    .long   0
    .long   0
    .org 0x200
pcdata:
    .word   0x0000, 0x8000, 0xffff, 0x0007, 0x1234, 0x0001, 0x9999, 0x0045
    .word   0x0038, 0x8001, 0x7fff, 0x0100, 0x00ff, 0xfffe, 0x0003, 0x0002
    .org 0x1000
    add.b %d1,%d0
    rts
    .org 0x1010
    add.w %d1,%d0
    rts
    .org 0x1020
    add.l %d1,%d0
    rts
    .org 0x1030
    add.w %a1,%d0
    rts
    .org 0x1040
    add.l %a1,%d0
    rts
    .org 0x1050
    add.b (%a0),%d0
    rts
    .org 0x1060
    add.w (%a0)+,%d0
    rts
    .org 0x1070
    add.l -(%a0),%d0
    rts
    .org 0x1080
    add.w 8(%a0),%d0
    rts
    .org 0x1090
    add.l 4(%a0,%d2.w),%d0
    rts
    .org 0x10A0
    add.b -2(%a0,%a1.l),%d0
    rts
    .org 0x10B0
    add.w (0x7f00).w,%d0
    rts
    .org 0x10C0
    add.l (0x108010).l,%d0
    rts
    .org 0x10D0
    add.w pcdata(%pc),%d0
    rts
    .org 0x10E0
    add.b .+12(%pc,%d2.w),%d0
    rts
    .org 0x10F0
    .word 0xd03c, 0x007f      | add.b #0x7f,%d0
    rts
    .org 0x1100
    .word 0xd07c, 0x8001      | add.w #0x8001,%d0
    rts
    .org 0x1110
    .word 0xd0bc, 0x1234, 0x5678  | add.l #0x12345678,%d0
    rts
    .org 0x1120
    add.b %d0,(%a0)
    rts
    .org 0x1130
    add.w %d0,(%a0)+
    rts
    .org 0x1140
    add.l %d0,-(%a0)
    rts
    .org 0x1150
    add.w %d0,6(%a0)
    rts
    .org 0x1160
    add.l %d0,2(%a0,%d2.l)
    rts
    .org 0x1170
    add.b %d0,(0x108020).l
    rts
    .org 0x1180
    add.b %d0,(%a7)+
    rts
    .org 0x1190
    sub.b %d1,%d0
    rts
    .org 0x11A0
    sub.w %d1,%d0
    rts
    .org 0x11B0
    sub.l %d1,%d0
    rts
    .org 0x11C0
    sub.l %a1,%d0
    rts
    .org 0x11D0
    sub.w (%a0)+,%d0
    rts
    .org 0x11E0
    sub.l 8(%a0),%d0
    rts
    .org 0x11F0
    .word 0x903c, 0x0005      | sub.b #5,%d0
    rts
    .org 0x1200
    .word 0x907c, 0x8000      | sub.w #0x8000,%d0
    rts
    .org 0x1210
    .word 0x90bc, 0x0000, 0x0001  | sub.l #1,%d0
    rts
    .org 0x1220
    sub.b %d0,-(%a7)
    rts
    .org 0x1230
    sub.w %d0,(%a0)
    rts
    .org 0x1240
    sub.l %d0,(%a0)+
    rts
    .org 0x1250
    adda.w %d1,%a0
    rts
    .org 0x1260
    adda.l %d1,%a0
    rts
    .org 0x1270
    adda.w %a1,%a0
    rts
    .org 0x1280
    adda.l (%a1),%a0
    rts
    .org 0x1290
    adda.w #0x8000,%a0
    rts
    .org 0x12A0
    adda.l #0x12345678,%a0
    rts
    .org 0x12B0
    suba.w %d1,%a0
    rts
    .org 0x12C0
    suba.l %a1,%a0
    rts
    .org 0x12D0
    suba.w (%a1)+,%a0
    rts
    .org 0x12E0
    suba.w #0x8000,%a0
    rts
    .org 0x12F0
    suba.l #0x00010000,%a0
    rts
    .org 0x1300
    addi.b #0x80,%d0
    rts
    .org 0x1310
    addi.w #0x7fff,%d0
    rts
    .org 0x1320
    addi.l #0x80000000,%d0
    rts
    .org 0x1330
    addi.w #0x1234,(%a0)
    rts
    .org 0x1340
    addi.l #0xffffffff,8(%a0)
    rts
    .org 0x1350
    addi.b #1,(%a7)+
    rts
    .org 0x1360
    subi.b #1,%d0
    rts
    .org 0x1370
    subi.w #0x8000,%d0
    rts
    .org 0x1380
    subi.l #0x7fffffff,%d0
    rts
    .org 0x1390
    subi.b #0x10,-(%a0)
    rts
    .org 0x13A0
    subi.l #1,(0x108040).l
    rts
    .org 0x13B0
    cmpi.b #5,%d0
    rts
    .org 0x13C0
    cmpi.w #0x8000,%d0
    rts
    .org 0x13D0
    cmpi.l #0xffffffff,%d0
    rts
    .org 0x13E0
    cmpi.w #0x1234,(%a0)
    rts
    .org 0x13F0
    cmpi.l #1,-(%a0)
    rts
    .org 0x1400
    cmpi.b #0,(%a7)+
    rts
    .org 0x1410
    cmpi.b #0x80,4(%a0,%d2.w)
    rts
    .org 0x1420
    addx.b %d1,%d0
    rts
    .org 0x1430
    addx.w %d1,%d0
    rts
    .org 0x1440
    addx.l %d1,%d0
    rts
    .org 0x1450
    addx.b -(%a1),-(%a0)
    rts
    .org 0x1460
    addx.w -(%a1),-(%a0)
    rts
    .org 0x1470
    addx.l -(%a1),-(%a1)
    rts
    .org 0x1480
    subx.b %d1,%d0
    rts
    .org 0x1490
    subx.w %d1,%d0
    rts
    .org 0x14A0
    subx.l %d1,%d0
    rts
    .org 0x14B0
    subx.b -(%a7),-(%a6)
    rts
    .org 0x14C0
    subx.l -(%a1),-(%a0)
    rts
    .org 0x14D0
    subx.b -(%a0),-(%a0)
    rts
    .org 0x14E0
    cmpm.b (%a1)+,(%a0)+
    rts
    .org 0x14F0
    cmpm.w (%a1)+,(%a0)+
    rts
    .org 0x1500
    cmpm.l (%a1)+,(%a0)+
    rts
    .org 0x1510
    cmpm.b (%a7)+,(%a0)+
    rts
    .org 0x1520
    cmpm.b (%a7)+,(%a7)+
    rts
    .org 0x1530
    cmpm.w (%a0)+,(%a0)+
    rts
    .org 0x1540
    neg.b %d0
    rts
    .org 0x1550
    neg.w %d0
    rts
    .org 0x1560
    neg.l %d0
    rts
    .org 0x1570
    neg.w (%a0)
    rts
    .org 0x1580
    neg.l 4(%a0)
    rts
    .org 0x1590
    neg.b (%a7)+
    rts
    .org 0x15A0
    negx.b %d0
    rts
    .org 0x15B0
    negx.w %d0
    rts
    .org 0x15C0
    negx.l %d0
    rts
    .org 0x15D0
    negx.b (%a0)+
    rts
    .org 0x15E0
    negx.l -(%a0)
    rts
    .org 0x15F0
    divu.w %d1,%d0
    rts
    .org 0x1600
    divu.w (%a0),%d0
    rts
    .org 0x1610
    divu.w #7,%d0
    rts
    .org 0x1620
    divu.w #0,%d0
    rts
    .org 0x1630
    divu.w -(%a0),%d0
    rts
    .org 0x1640
    divs.w %d1,%d0
    rts
    .org 0x1650
    divs.w %d1,%d2
    rts
    .org 0x1660
    divs.w #-1,%d0
    rts
    .org 0x1670
    divs.w 8(%a0),%d0
    rts
    .org 0x1680
    divs.w pcdata(%pc),%d0
    rts
    .org 0x1690
    abcd %d1,%d0
    rts
    .org 0x16A0
    abcd -(%a1),-(%a0)
    rts
    .org 0x16B0
    abcd -(%a7),-(%a7)
    rts
    .org 0x16C0
    sbcd %d1,%d0
    rts
    .org 0x16D0
    sbcd %d0,%d0
    rts
    .org 0x16E0
    sbcd -(%a1),-(%a0)
    rts
    .org 0x16F0
    sbcd -(%a7),-(%a6)
    rts
    .org 0x1700
    nbcd %d0
    rts
    .org 0x1710
    nbcd (%a0)
    rts
    .org 0x1720
    nbcd -(%a7)
    rts
    .org 0x1730
    nbcd 4(%a0)
    rts
    .org 0x1740
    mulu.w %d3,%d0
    rts
    .org 0x1750
    muls.w %d3,%d0
    rts
    .org 0x1760
    cmp.b %d1,%d0
    rts
    .org 0x1770
    .word 0xb0bc, 0x8000, 0x0000  | cmp.l #0x80000000,%d0
    rts
    .org 0x1780
    cmpa.w %d1,%a0
    rts
    .org 0x1790
    cmpa.l (%a1),%a0
    rts
| Multiplications whose source has bits set: the interpreter charges by
| the bits, the routines a fixed cost.
    .org 0x3000
    mulu.w %d1,%d0
    rts
    .org 0x3010
    mulu.w (%a0),%d0
    rts
    .org 0x3020
    mulu.w #0xffff,%d0
    rts
    .org 0x3030
    muls.w %d1,%d0
    rts
    .org 0x3040
    muls.w -(%a0),%d0
    rts
    .org 0x3050
    muls.w #-1,%d0
    rts
| Short sequences: flags handed from one instruction to the next.
    .org 0x3800
| 64-bit sum: ADD.L then ADDX.L
    add.l %d1,%d0
    addx.l %d3,%d2
    rts
    .org 0x3820
| 64-bit difference: SUB.L then SUBX.L
    sub.l %d1,%d0
    subx.l %d3,%d2
    rts
    .org 0x3840
| 64-bit negation: NEG.L then NEGX.L
    neg.l %d0
    negx.l %d1
    rts
    .org 0x3860
| decimal sum of two bytes in memory
    abcd -(%a1),-(%a0)
    abcd -(%a1),-(%a0)
    rts
    .org 0x3880
| decimal difference, then NBCD
    sbcd %d1,%d0
    nbcd %d1
    rts
    .org 0x38A0
| zero divide in the middle of a routine
    moveq #5,%d4
    divu.w %d3,%d4
    addq.l #1,%d4
    rts
    .org 0x38C0
| MULU.W by 0 and MULS.W by 0
    mulu.w %d3,%d0
    muls.w %d3,%d1
    rts
    .org 0x10000
