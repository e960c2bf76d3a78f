| Cases for the logic and MOVEM emitters, each a root (logic_roots.txt)
| at a fixed address that logic_cases.h lists, each ending in RTS.
    .text
    .globl _start
_start:
    .long 0
    .long 0
    .org 0x100
data_long:
    .long 0x8001FFFE
    .long 0x00000000
    .long 0x7F00FF80
    .long 0x12345678

    .org 0x1000
    clr.b %d2
    rts
    .org 0x1020
    clr.w %d3
    rts
    .org 0x1040
    clr.l %d7
    rts
    .org 0x1060
    clr.w (%a0)
    rts
    .org 0x1080
    clr.l (%a0)+
    rts
    .org 0x10A0
    clr.l 8(%a0)
    rts
    .org 0x10C0
    clr.b -(%a7)
    rts
    .org 0x10E0
    clr.l -(%a1)
    rts
    .org 0x1100
    clr.w 2(%a0,%d0.w)
    rts
    .org 0x1120
    clr.l 0x108010
    rts
    .org 0x1140
    clr.b 0x7FF1.w
    rts
    .org 0x1160
    not.b %d2
    rts
    .org 0x1180
    not.w %d6
    rts
    .org 0x11A0
    not.l %d5
    rts
    .org 0x11C0
    not.w (%a0)
    rts
    .org 0x11E0
    not.l -(%a0)
    rts
    .org 0x1200
    not.b (%a7)+
    rts
    .org 0x1220
    not.l (%a3)
    rts
    .org 0x1240
    or.b %d4,%d2
    rts
    .org 0x1260
    or.w (%a0),%d1
    rts
    .org 0x1280
    or.l %d5,%d2
    rts
    .org 0x12A0
    .word 0x8CBC, 0x0001, 0x0001  | or.l #0x00010001,%d6 in its <ea>,Dn form
    rts
    .org 0x12C0
    .word 0x8C7C, 0x0000  | or.w #0,%d6 in its <ea>,Dn form
    rts
    .org 0x12E0
    or.b %d2,(%a0)
    rts
    .org 0x1300
    or.l %d3,8(%a0)
    rts
    .org 0x1320
    or.w (%a2),%d2
    rts
    .org 0x1340
    or.l data_long(%pc),%d2
    rts
    .org 0x1360
    or.b (%a7)+,%d2
    rts
    .org 0x1380
    or.w %d2,(%a1)
    rts
    .org 0x13A0
    and.b %d7,%d2
    rts
    .org 0x13C0
    and.w %d6,%d1
    rts
    .org 0x13E0
    and.l %d5,%d3
    rts
    .org 0x1400
    .word 0xC4BC, 0xF0F0, 0xF0F0  | and.l #0xF0F0F0F0,%d2 in its <ea>,Dn form
    rts
    .org 0x1420
    and.w (%a0)+,%d2
    rts
    .org 0x1440
    and.l %d2,-(%a0)
    rts
    .org 0x1460
    and.b %d2,(%a7)
    rts
    .org 0x1480
    and.w 2(%a0,%d0.l),%d3
    rts
    .org 0x14A0
    and.l 2f(%pc,%d6.w),%d2
    rts
2:  .long 0x80017FFE
    .long 0x00FF8000
    .long 0x12345678
    .org 0x14C0
    and.w -(%a5),%d7
    rts
    .org 0x14E0
    eor.b %d2,%d7
    rts
    .org 0x1500
    eor.w %d3,%d3
    rts
    .org 0x1520
    eor.l %d5,%d2
    rts
    .org 0x1540
    eor.w %d2,(%a0)
    rts
    .org 0x1560
    eor.l %d3,(%a0)+
    rts
    .org 0x1580
    eor.b %d1,-(%a7)
    rts
    .org 0x15A0
    eor.l %d2,0x7FF0.w
    rts
    .org 0x15C0
    ori.b #0x80,%d2
    rts
    .org 0x15E0
    ori.w #0x1234,(%a0)
    rts
    .org 0x1600
    ori.l #1,%d6
    rts
    .org 0x1620
    ori.b #0x81,10(%a0)
    rts
    .org 0x1640
    ori.l #0x80000000,-(%a0)
    rts
    .org 0x1660
    ori.w #0x0F00,(%a1)
    rts
    .org 0x1680
    andi.b #0,%d2
    rts
    .org 0x16A0
    andi.w #0x8000,%d3
    rts
    .org 0x16C0
    andi.l #0xFFFF0000,%d2
    rts
    .org 0x16E0
    andi.l #0x7FFF7FFF,(%a0)
    rts
    .org 0x1700
    andi.b #0xF0,(%a7)+
    rts
    .org 0x1720
    andi.w #0xFF00,4(%a0,%a6.w)
    rts
    .org 0x1740
    eori.b #0xFF,%d4
    rts
    .org 0x1760
    eori.w #0x7FFF,%d1
    rts
    .org 0x1780
    eori.l #0x80000000,%d5
    rts
    .org 0x17A0
    eori.w #0xAAAA,6(%a0)
    rts
    .org 0x17C0
    eori.l #0x12345678,0x108020
    rts
    .org 0x17E0
    exg %d0,%d1
    rts
    .org 0x1800
    exg %a0,%a1
    rts
    .org 0x1820
    exg %d2,%a3
    rts
    .org 0x1840
    swap %d2
    rts
    .org 0x1860
    swap %d6
    rts
    .org 0x1880
    swap %d3
    rts
    .org 0x18A0
    ext.w %d4
    rts
    .org 0x18C0
    ext.w %d7
    rts
    .org 0x18E0
    ext.l %d3
    rts
    .org 0x1900
    ext.l %d2
    rts
    .org 0x1920
    tst.b %d6
    rts
    .org 0x1940
    tst.l -(%a0)
    rts
    .org 0x1960
    tst.w 0x108002
    rts
    .org 0x1980
    movem.l %d3/%a0,-(%a7)
    rts
    .org 0x19A0
    movem.w %d0-%d2/%a6,-(%a7)
    rts
    .org 0x19C0
    movem.l %d0-%d7/%a0-%a6,-(%a7)
    rts
    .org 0x19E0
    movem.l %d0/%a7,-(%a7)
    rts
    .org 0x1A00
    movem.l %d0/%a0,-(%a0)
    rts
    .org 0x1A20
    movem.l %d3/%a0,-(%a1)
    rts
    .org 0x1A40
    movem.w %d1/%a0,-(%a1)
    rts
    .org 0x1A60
    movem.l %d3/%a0,(%a1)
    rts
    .org 0x1A80
    movem.l %d0-%d3,(%a0)
    rts
    .org 0x1AA0
    movem.w %d0-%d3/%a0,8(%a0)
    rts
    .org 0x1AC0
    movem.l %d2/%a2,2(%a0,%d0.w)
    rts
    .org 0x1AE0
    movem.l %d0/%d1,0x108040
    rts
    .org 0x1B00
    movem.w %d0/%d1,0x7FE0.w
    rts
    .org 0x1B20
    movem.l (%a7)+,%d0/%d6/%a0/%a6
    rts
    .org 0x1B40
    movem.w (%a0)+,%d0-%d7
    rts
    .org 0x1B60
    movem.l (%a0),%d0-%d7/%a0-%a6
    rts
    .org 0x1B80
    movem.l (%a0)+,%d0/%a0
    rts
    .org 0x1BA0
    movem.w 4(%a0),%d1/%a1
    rts
    .org 0x1BC0
    movem.l 2(%a0,%d0.w),%d0/%d3
    rts
    .org 0x1BE0
    movem.l 0x108010,%d4/%d5
    rts
    .org 0x1C00
    movem.w 0x7FE0.w,%d4/%a5
    rts
    .org 0x1C20
    movem.l data_long(%pc),%d1/%d2
    rts
    .org 0x1C40
    movem.w 2f(%pc,%d0.w),%d2/%a3
    rts
2:  .long 0x80017FFE
    .long 0x00FF8000
    .long 0x12345678
    .org 0x1C60
    movem.l (%a7)+,%d0-%d7/%a0-%a7
    rts
    .org 0x1C80
    movem.w (%a7)+,%d7
    rts
    .org 0x1CA0
    movem.l (%a7)+,%d0-%d7/%a0-%a6
    rts
    .org 0x1CC0
    movem.l %d0-%d1/%a0-%a1,-(%a7)
    rts
    .org 0x1CE0
    move.l %d5,-(%a7)
    movem.l (%a7)+,%d1
    rts
    .org 0x1D00
    move.l -(%a4),%d2
    rts
    .org 0x1D20
    movem.l (%a1)+,%d0/%a2
    rts
    .org 0x1D40
    movem.w (%a1),%d3/%a3
    rts
    .org 0x1D60
    clr.b (%a1)
    rts
    .org 0x1D80
    not.l (%a1)
    rts
    .org 0x1DA0
    and.l -(%a1),%d2
    rts
    .org 0x1DC0
    eor.l %d2,-(%a1)
    rts
    .org 0x1DE0
    move.l 0xFFFFFE,%d2
    rts
    .org 0x1E00
    move.w 0x810C.w,%d2
    rts
    .org 0x1E20
    move.w %d2,(%a2)
    rts
    .org 0x1E40
    move.l %d2,(%a2)
    rts
    .org 0x1E60
    move.b %d2,-(%a7)
    rts
    .org 0x1E80
    move.b %d2,-(%a6)
    rts
    .org 0x1EA0
    move.w %a0,-(%a0)
    rts
    .org 0x1EC0
    move.w (%a0)+,-(%a0)
    rts
    .org 0x1EE0
    move.w -(%a0),-(%a0)
    rts
    .org 0x1F00
    moveq #3,%d0
1:  eor.w %d0,%d1
    not.b %d1
    dbra %d0,1b
    rts
    .org 0x10000
