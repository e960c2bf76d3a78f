| Exceptions and status-register instructions. Each case starts in
| supervisor mode and ends at TRAP #1, whose handler stops the CPU; the
| handlers log into memory below A6 so that frames and flags can be compared.
    .text
    .globl _start
_start:
| Vectors 0-31 as the translator sees them (a run shows the system ROM's).
    .rept 32
    .long   h_default
    .endr
    .long   h_count             | TRAP #0
    .long   h_final             | TRAP #1
    .rept 13
    .long   h_count
    .endr
    .long   h_trap15            | TRAP #15
    .rept 16
    .long   h_default
    .endr

    .org 0x400
h_default:
    stop    #0x2700
    bra.s   h_default
    .org 0x410
h_final:
    stop    #0x2700
    bra.s   h_final
    .org 0x420
h_count:
    addq.l  #1,%d7
    rte
    .org 0x440
h_trap15:
    move.l  2(%a7),%d2
    move.w  (%a7),%d3
    rte
| Illegal, line A and line F: log the frame, resume after the word.
    .org 0x460
h_skip:
    move.w  (%a7),-(%a6)
    move.l  2(%a7),-(%a6)
    addq.l  #2,2(%a7)
    rte
    .org 0x480
h_chk:
    move.w  %sr,-(%a6)
    move.l  2(%a7),-(%a6)
    rte
    .org 0x4A0
h_trapv:
    move.l  2(%a7),-(%a6)
    rte
| Interrupts: log the frame, return with the mask raised again (the
| request stays pending).
    .org 0x4C0
h_irq:
    move.w  (%a7),-(%a6)
    move.l  2(%a7),-(%a6)
    move.w  #0x2700,(%a7)
    rte

| Comparison cases.
    .org 0x1000
c_trap:
    moveq   #5,%d0
    trap    #15
    moveq   #6,%d1
    trap    #0
    trap    #3
    trap    #1

    .org 0x1040
c_trap_user:
    move.w  #0x0000,%sr
    move.l  %a7,%d4
    trap    #0
    move.l  %a7,%d5
    trap    #1

    .org 0x1080
c_chk:
    moveq   #8,%d3
    chk     #7,%d3
    move.w  %sr,-(%a6)
    moveq   #-1,%d3
    chk     #7,%d3
    move.w  %sr,-(%a6)
    moveq   #0,%d3
    chk     #7,%d3
    move.w  %sr,-(%a6)
    moveq   #7,%d3
    chk     #7,%d3
    move.w  %sr,-(%a6)
    trap    #1

    .org 0x1100
c_chk_forms:
    move.w  #100,%d1
    moveq   #50,%d3
    chk     %d1,%d3
    move.w  #200,%d3
    chk     %d1,%d3
    lea     chk_bounds(%pc),%a0
    chk     (%a0),%d3
    chk     2(%a0),%d3
    chk     (%a0)+,%d3
    chk     -(%a0),%d3
    chk     chk_bounds(%pc),%d3
    chk     (chk_bounds).l,%d3
    move.w  #-300,%d3
    chk     (chk_bounds).w,%d3
    trap    #1
chk_bounds:
    .word   300, -5

    .org 0x1180
c_trapv:
    move.w  #2,%ccr
    trapv
    move.w  #0,%ccr
    trapv
    move.w  #0x1F,%ccr
    trapv
    trap    #1

| The words after each exception are roots of their own.
    .org 0x1200
c_illegal:
    illegal
    moveq   #1,%d0
    .word   0xA123
    moveq   #2,%d0
    .word   0xF123
    moveq   #3,%d0
    trap    #1

| Level 1 pending from the start: every write that lowers the mask below
| it lets the interrupt in right before the next instruction.
    .org 0x1240
c_sr_irq:
    move.w  #0x2000,%sr
    moveq   #1,%d0
    andi.w  #0xF8FF,%sr
    moveq   #2,%d0
    move.w  #0x2300,%d1
    move.w  %d1,%sr
    moveq   #3,%d0
    move.w  #0x2000,-(%a7)
    move.w  (%a7)+,%sr
    moveq   #4,%d0
    eori.w  #0x0700,%sr
    moveq   #5,%d0
    ori.w   #0x0700,%sr
    move.w  #0x2000,(%a0)
    move.w  (%a0),%sr
    trap    #1

| STOP; the test raises level 2 once the CPU has stopped.
    .org 0x1300
c_stop_irq:
    moveq   #1,%d0
    stop    #0x2000
    moveq   #2,%d0
    trap    #1

    .org 0x1340
c_usp:
    lea     (0x10D000).l,%a0
    move.l  %a0,%usp
    move.l  %usp,%a1
    move.l  %a7,%d1
    move.w  #0x0000,%sr
    move.l  %a7,%d4
    trap    #1

    .org 0x1380
c_ccr:
    andi.b  #0xE0,%ccr
    move.w  %sr,-(%a6)
    ori.b   #0x01,%ccr
    move.w  %sr,-(%a6)
    eori.b  #0x04,%ccr
    move.w  %sr,-(%a6)
    move.l  #0xFFFFFF0A,%d6
    move.w  %d6,%ccr
    move.w  %sr,-(%a6)
    move.w  #0x0015,(%a0)
    move.w  (%a0),%ccr
    move.w  %sr,-(%a6)
    move.w  #0xFFF3,%ccr
    move.w  %sr,%d0
    move.w  %sr,(%a0)
    move.w  %sr,4(%a0)
    move.w  %sr,(%a0)+
    move.w  %sr,(0x10C100).l
    move.w  %sr,2(%a0,%d1.w)
    trap    #1

    .org 0x1400
c_reset:
    reset
    moveq   #1,%d0
    trap    #1

| Single instructions for exact checks: each is followed by an exit.
    .org 0x2000
u_trap15:
    trap    #15
    .org 0x2010
u_chk:
    chk     #7,%d7
    rts
    .org 0x2020
u_move_to_sr:
    move.w  #0x2000,%sr
    rts
    .org 0x2030
u_ori_sr:
    ori.w   #0x0700,%sr
    rts
    .org 0x2040
u_stop:
    stop    #0x2700
    rts
    .org 0x2050
u_usp_to_a0:
    move.l  %usp,%a0
    rts
    .org 0x2060
u_a0_to_usp:
    move.l  %a0,%usp
    rts
    .org 0x2070
u_ori_ccr:
    ori.b   #0x01,%ccr
    rts
    .org 0x2080
u_andi_ccr:
    andi.b  #0xE0,%ccr
    rts
    .org 0x2090
u_eori_ccr:
    eori.b  #0x04,%ccr
    rts
    .org 0x20A0
u_move_sr_d0:
    move.w  %sr,%d0
    rts
    .org 0x20B0
u_move_d6_ccr:
    move.w  %d6,%ccr
    rts
    .org 0x20C0
u_move_pop_sr:
    move.w  (%a7)+,%sr
    rts
    .org 0x20D0
u_trapv:
    trapv
    rts
    .org 0x20E0
u_reset:
    reset
    rts

    .org 0x10000
