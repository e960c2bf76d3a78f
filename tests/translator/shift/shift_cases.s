| Shifts, rotates, bit operations, Scc, TAS and MOVEP, each case one
| instruction and an RTS, 16 bytes apart from its group's base, in the
| order the comparison test walks them.

| Register counts: D1 shifts D0; sizes .B, .W, .L, eight operations each.
    .macro register_case op,size
    .balign 16
    \op\().\size %d1,%d0
    rts
    .endm
    .org 0x1000
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    register_case \op,b
    .endr
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    register_case \op,w
    .endr
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    register_case \op,l
    .endr

| Immediate counts 1, 3 and 8, for every size and operation.
    .macro immediate_case op,size,count
    .balign 16
    \op\().\size #\count,%d0
    rts
    .endm
    .macro immediate_cases op,size
    immediate_case \op,\size,1
    immediate_case \op,\size,3
    immediate_case \op,\size,8
    .endm
    .org 0x1200
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    immediate_cases \op,b
    .endr
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    immediate_cases \op,w
    .endr
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    immediate_cases \op,l
    .endr

| Memory words: every operation on (A0) and -(A5), then the other modes.
    .org 0x1800
    .irp op,asl,asr,lsl,lsr,rol,ror,roxl,roxr
    .balign 16
    \op\().w (%a0)
    rts
    .balign 16
    \op\().w -(%a5)
    rts
    .endr
    .balign 16
    lsr.w   (%a0)+
    rts
    .balign 16
    roxr.w  4(%a0)
    rts
    .balign 16
    asl.w   2(%a0,%d2.w)
    rts
    .balign 16
    rol.w   (0x3C0010).l
    rts
    .balign 16
    ror.w   (0x7FF0).w
    rts

| Bit operations: eight forms each, then BTST's source-only forms.
    .org 0x1C00
    .irp op,btst,bchg,bclr,bset
    .balign 16
    \op     %d1,%d0
    rts
    .balign 16
    \op     #37,%d0
    rts
    .balign 16
    \op     %d1,(%a0)
    rts
    .balign 16
    \op     #11,(%a0)+
    rts
    .balign 16
    \op     %d1,-(%a7)
    rts
    .balign 16
    \op     #6,4(%a0)
    rts
    .balign 16
    \op     %d1,2(%a0,%d2.w)
    rts
    .balign 16
    \op     #2,(0x108010).l
    rts
    .endr
    .balign 16
    btst    %d1,#0x5A
    rts
    .balign 16
    btst    #3,bit_data(%pc)
    rts
    .balign 16
    btst    %d1,bit_data(%pc,%d2.w)
    rts
    .balign 16
    bclr    %d0,%d0
    rts
    .balign 16
    bset    %d1,(%a3)+
    rts
bit_data:
    .byte   0x96, 0x3C, 0x00, 0xFF, 0x81, 0x42, 0x18, 0xE7

| Scc on D0 for all sixteen conditions, then on memory.
    .org 0x1F00
    .irp cc,t,f,hi,ls,cc,cs,ne,eq,vc,vs,pl,mi,ge,lt,gt,le
    .balign 16
    s\cc    %d0
    rts
    .endr
    .balign 16
    sne     (%a2)
    rts
    .balign 16
    sge     (%a7)
    rts
    .balign 16
    seq     (%a0)+
    rts
    .balign 16
    st      -(%a7)
    rts
    .balign 16
    sf      4(%a0)
    rts
    .balign 16
    shi     2(%a0,%d2.w)
    rts
    .balign 16
    sls     (0x108010).l
    rts
    .balign 16
    slt     (%a7)+
    rts

| TAS, then MOVEP in its four directions and sizes.
    .org 0x2100
    .balign 16
    tas     (%a0)+
    rts
    .balign 16
    tas     (%a0)
    rts
    .balign 16
    tas     -(%a7)
    rts
    .balign 16
    tas     4(%a0,%d2.w)
    rts
    .balign 16
    tas     %d0
    rts
    .balign 16
    movep.w 2(%a0),%d0
    rts
    .balign 16
    movep.l -4(%a0),%d0
    rts
    .balign 16
    movep.w %d0,1(%a0)
    rts
    .balign 16
    movep.l %d0,0(%a0)
    rts

| Several instructions in one routine: flags flow from one to the next.
    .org 0x2200
    move.l  %d1,%d3
    lsl.l   #4,%d3
    roxr.w  %d1,%d3
    scs     (%a0)
    bchg    %d3,%d4
    asr.l   %d4,%d3
    rts

| The count register is also the destination: the old count is used.
    .org 0x2300
    .balign 16
    asr.w   %d0,%d0
    rts
    .balign 16
    rol.l   %d0,%d0
    rts

    .org 0x10000
