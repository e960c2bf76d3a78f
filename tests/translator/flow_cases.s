| Hand-written 68000 cases for the translator tests, each at a fixed
| address that the tests name. Every case is a root (flow_roots.txt).
    .text
    .globl _start
_start:
    .long   0                   | the game's own vector table:
    .long   0
    .long   game_vector_case    | bus error, a root only through the table
    .org 0x100

| Idle loop: a branch to its own address.
    .org 0x1000
idle:
    bra.s   idle

| MOVEQ, then a DBRA loop whose head is the next instruction.
    .org 0x1100
dbra_case:
    moveq   #3,%d0
dbra_loop:
    addq.l  #1,%d1
    dbra    %d0,dbra_loop
    rts

| JSR: its return address is a resume point.
    .org 0x1200
jsr_case:
    jsr     (sub_case).l
    rts
    .org 0x1300
sub_case:
    moveq   #7,%d2
    rts

| A loop that is a root of its own, and a routine that branches back into it.
    .org 0x1400
loop_root:
    addq.l  #1,%d1
    bra.s   loop_root
    .org 0x1410
into_loop:
    moveq   #5,%d1
    bra.w   loop_root

| A taken branch to an odd address.
    .org 0x1500
odd_case:
    .word   0x6701          | beq.s to odd_case + 3
    rts

| Branches of both sizes, taken and not.
    .org 0x1600
beq_short:
    beq.s   1f
    rts
1:  rts
    .org 0x1700
bne_word:
    bne.w   1f
    rts
1:  rts

| DBRA whose counter is 0 on the first pass.
    .org 0x1800
dbra_zero:
1:  dbra    %d0,1b
    rts

| A long to -(An) through the slow path; a loop whose device write ends it.
    .org 0x1A00
predec_long:
    move.l  %d0,-(%a1)
    rts
    .org 0x1B00
device_loop:
    move.w  %d0,(%a1)
    bra.s   device_loop

    .org 0x1B40
pea_case:
    pea     (%a4)
    rts

| Device writes inside a loop, with straight code between them.
    .org 0x1B80
device_totals:
    moveq   #2,%d1
1:  move.w  %d1,(%a1)
    subq.w  #1,%d1
    bne.s   1b
    rts

| A routine whose root is the tail of another: the first owns the JSR's
| return address unless it is a root.
    .org 0x1C00
shared_tail_head:
    moveq   #1,%d3
    jsr     (sub_case).l
shared_tail:
    moveq   #2,%d3
    jsr     (sub_case).l
    rts

| A backward branch whose target is a JMP.
    .org 0x1D00
jmp_head:
    jmp     (%a2)
branch_to_jmp:
    bra.s   jmp_head

| Reached only through the game's vector table.
    .org 0x1E00
game_vector_case:
    moveq   #2,%d0
    rts

| Single instructions followed by RTS (16 clocks), 0x20 bytes apart.
    .org 0x2000
    move.w  2(%a0),%d1
    rts
    .org 0x2020
    move.w  %d1,2(%a0)
    rts
    .org 0x2040
    move.w  2(%pc,%d0.w),%d1
    rts
    .org 0x2060
    move.l  2(%a0),4(%a0)
    rts
    .org 0x2080
    move.l  #0x12345678,(%a0)+
    rts
    .org 0x20A0
    movea.l 2(%a0),%a1
    rts
    .org 0x20C0
    tst.b   2(%a0,%d0.w)
    rts
    .org 0x20E0
    addq.w  #1,%a0
    rts
    .org 0x2100
    addq.w  #1,2(%a0)
    rts
    .org 0x2120
    lea     2(%a0),%a1
    rts
    .org 0x2140
    lea     2(%pc),%a1
    rts
    .org 0x2160
    cmp.l   %d1,%d2
    rts
    .org 0x2180
    cmp.w   (%a0),%d1
    rts
    .org 0x21A0
    subq.l  #1,%d0
    rts
    .org 0x21C0
    nop
    rts
    .org 0x21E0
    moveq   #-1,%d0
    rts
    .org 0x2200
    move.l  -(%a0),%d1
    rts
    .org 0x2220
    cmpa.w  %d0,%a0
    rts
    .org 0x2240
    move.b  (%a7)+,%d1
    rts

    .org 0x2260
    link    %a6,#-8
    rts
    .org 0x2280
    unlk    %a6
    rts

| Exits, each alone.
    .org 0x2400
    jmp     (%a2)
    .org 0x2420
    jmp     2(%pc,%d0.w)
    .org 0x2440
    jsr     (sub_case).l
    .org 0x2460
    bsr.w   sub_case
    .org 0x2480
    rts
    .org 0x24A0
    rte
    .org 0x24C0
    illegal
    .org 0x24E0
    .word   0xA123
    .org 0x2500
    .word   0xF123
    .org 0x2520
    rtr

| Once left to the interpreter for want of an emitter; now all native.
    .org 0x2600
untranslated:
    moveq   #1,%d0
    reset
    rts

    .org 0x10000
