| Cases whose destination is A7 or whose source and destination name the
| same address register, each a root (alias_roots.txt) compared with the
| interpreter; every case ends in RTS.
    .text
    .globl _start
_start:
    .long 0
    .long 0
    .org 0x1000
    unlk %a7
    rts
    .org 0x1020
    unlk %a6
    rts
    .org 0x1040
    link %a7,#-8
    rts
    .org 0x1060
    link %a6,#-8
    rts
    .org 0x1080
    link %a7,#0
    unlk %a7
    rts
    .org 0x10A0
    move.l (%a7)+,-(%a7)
    rts
    .org 0x10C0
    move.l -(%a7),(%a7)+
    rts
    .org 0x10E0
    move.w (%a7)+,-(%a7)
    rts
    .org 0x1100
    move.b (%a7)+,-(%a7)
    rts
    .org 0x1120
    move.b -(%a7),-(%a7)
    rts
    .org 0x1140
    move.b %d0,-(%a7)
    rts
    .org 0x1160
    move.b (%a7)+,%d1
    rts
    .org 0x1180
    move.l %a7,-(%a7)
    rts
    .org 0x11A0
    move.w %a7,-(%a7)
    rts
    .org 0x11C0
    move.l %a7,(%a7)+
    rts
    .org 0x11E0
    movea.l (%a7)+,%a7
    rts
    .org 0x1200
    movea.w (%a7)+,%a7
    rts
    .org 0x1220
    movea.l -(%a7),%a7
    rts
    .org 0x1240
    adda.l %a7,%a7
    rts
    .org 0x1260
    adda.w %a7,%a7
    rts
    .org 0x1280
    suba.l %a7,%a7
    rts
    .org 0x12A0
    suba.w %a7,%a7
    rts
    .org 0x12C0
    adda.l (%a7)+,%a7
    rts
    .org 0x12E0
    suba.w -(%a7),%a7
    rts
    .org 0x1300
    adda.w #-6,%a7
    rts
    .org 0x1320
    cmpa.l (%a7)+,%a7
    rts
    .org 0x1340
    cmpa.w -(%a7),%a7
    rts
    .org 0x1360
    addq.w #3,%a7
    rts
    .org 0x1380
    subq.l #1,%a7
    rts
    .org 0x13A0
    lea 4(%a7),%a7
    rts
    .org 0x13C0
    exg %a7,%a7
    rts
    .org 0x13E0
    exg %d3,%a7
    rts
    .org 0x1400
    exg %a7,%a2
    rts
    .org 0x1420
    movem.l %d0/%a7,-(%a7)
    rts
    .org 0x1440
    movem.l %d0-%d7/%a0-%a7,-(%a7)
    rts
    .org 0x1460
    movem.w %a7,-(%a7)
    rts
    .org 0x1480
    movem.l %a0/%a7,(%a7)
    rts
    .org 0x14A0
    movem.w %d1/%a7,4(%a7)
    rts
    .org 0x14C0
    movem.l (%a7)+,%d0/%a7
    rts
    .org 0x14E0
    movem.w (%a7)+,%a6-%a7
    rts
    .org 0x1500
    movem.l (%a7),%d1/%a7
    rts
    .org 0x1520
    movem.l 8(%a7),%a6-%a7
    rts
    .org 0x1540
    movem.l (%a0)+,%a0
    rts
    .org 0x1560
    movem.w (%a0)+,%d0/%a0-%a1
    rts
    .org 0x1580
    movem.l %a0,-(%a0)
    rts
    .org 0x15A0
    movem.w %d0/%a0,-(%a0)
    rts
    .org 0x15C0
    cmpm.b (%a7)+,(%a7)+
    rts
    .org 0x15E0
    cmpm.w (%a7)+,(%a7)+
    rts
    .org 0x1600
    cmpm.l (%a7)+,(%a7)+
    rts
    .org 0x1620
    cmpm.b (%a0)+,(%a0)+
    rts
    .org 0x1640
    cmpm.l (%a0)+,(%a0)+
    rts
    .org 0x1660
    cmpm.b (%a7)+,(%a0)+
    rts
    .org 0x1680
    cmpm.b (%a0)+,(%a7)+
    rts
    .org 0x16A0
    addx.b -(%a7),-(%a7)
    rts
    .org 0x16C0
    addx.w -(%a7),-(%a7)
    rts
    .org 0x16E0
    addx.l -(%a7),-(%a7)
    rts
    .org 0x1700
    subx.b -(%a7),-(%a7)
    rts
    .org 0x1720
    subx.l -(%a7),-(%a7)
    rts
    .org 0x1740
    subx.b -(%a7),-(%a6)
    rts
    .org 0x1760
    addx.b -(%a6),-(%a7)
    rts
    .org 0x1780
    addx.b -(%a0),-(%a0)
    rts
    .org 0x17A0
    subx.l -(%a0),-(%a0)
    rts
    .org 0x17C0
    abcd -(%a7),-(%a7)
    rts
    .org 0x17E0
    sbcd -(%a7),-(%a7)
    rts
    .org 0x1800
    abcd -(%a0),-(%a0)
    rts
    .org 0x1820
    sbcd -(%a7),-(%a6)
    rts
    .org 0x1840
    move.l (%a0)+,(%a0)+
    rts
    .org 0x1860
    move.w (%a0)+,-(%a0)
    rts
    .org 0x1880
    move.l -(%a0),-(%a0)
    rts
    .org 0x18A0
    move.b -(%a0),(%a0)+
    rts
    .org 0x18C0
    move.w %a2,-(%a2)
    rts
    .org 0x18E0
    move.l %a2,(%a2)+
    rts
    .org 0x1900
    pea (%a7)
    rts
    .org 0x1920
    pea -4(%a7)
    rts
    .org 0x1940
    clr.b -(%a7)
    rts
    .org 0x1960
    tas (%a7)+
    rts
    .org 0x1980
    st -(%a7)
    rts
    .org 0x19A0
    neg.b (%a7)+
    rts
    .org 0x19C0
    nbcd -(%a7)
    rts
    .org 0x19E0
    bset #3,-(%a7)
    rts
    .org 0x1A00
    bchg %d0,(%a7)+
    rts
    .org 0x1A20
    not.b (%a7)+
    rts
    .org 0x1A40
    addq.b #1,-(%a7)
    rts
    .org 0x1A60
    add.b %d0,(%a7)+
    rts
    .org 0x1A80
    eor.b %d0,-(%a7)
    rts
    .org 0x1AA0
    cmp.b (%a7)+,%d0
    rts
    .org 0x1AC0
    tst.b -(%a7)
    rts
    .org 0x1AE0
    move.b #0x5A,-(%a7)
    rts
    .org 0x1B00
    roxr.w (%a7)+
    rts
    .org 0x1B20
    asl.w -(%a7)
    rts
    .org 0x1B40
    move %sr,-(%a7)
    rts
    .org 0x1B60
    move (%a7)+,%ccr
    rts
    .org 0x1B80
    move.l %a7,%usp
    rts
    .org 0x1BA0
    move.l %usp,%a7
    rts
    .org 0x1BC0
    jsr 4(%a7)
    rts
    .org 0x10000
