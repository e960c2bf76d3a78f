| Start-up of the 68000 test programs. The system program hands over here
| (header at 0x000100); test_main(out) fills the result block, and this
| code adds its count, checksum and magic, shows them on the text layer and
| waits, polling the line counter (no interrupts).
|
| Result block at 0x10E000: +0 magic "RSLT" (written last), +4 count,
| +8 checksum (c = rol(c, 1) ^ value over the values in order), +16 values.
| test_main runs with interrupts on: the vertical blank acknowledges and
| kicks the watchdog. Exceptions are counted per vector in exc_counts;
| illegal, line A and line F resume after the instruction, a privilege
| violation resumes after the instruction in supervisor mode, the other
| interrupt levels are acknowledged.
        .include "hw.inc"
        .equ    RESULT_BASE,    0x10E000
        .equ    RESULT_MAGIC,   0x52534C54

        .section .vectors,"ax"
        .long   0x10D000
        .long   _start
        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24
        .long   exc_\n
        .endr
        .long   vblank
        .irp    n,26,27,28,29,30,31
        .long   exc_\n
        .endr
        .irp    n,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63
        .long   exc_\n
        .endr

        .section .header,"ax"
        .long   CART_MAGIC
        .long   _start
        .long   title
        .long   0

        .text
        .globl  _start, exc_counts
_start:
        move.w  #0x2700,%sr
        lea     0x10D000,%sp
        lea     _data_load,%a0
        lea     _data_start,%a1
        lea     _data_end,%a2
1:      cmpa.l  %a2,%a1
        bcc.s   2f
        move.w  (%a0)+,(%a1)+
        bra.s   1b
2:      lea     _bss_end,%a2
3:      cmpa.l  %a2,%a1
        bcc.s   4f
        clr.w   (%a1)+
        bra.s   3b
4:      lea     RESULT_BASE,%a1
        clr.l   (%a1)
        pea     16(%a1)
        move.w  #0x2000,%sr             | the vertical blank keeps the watchdog fed
        jsr     test_main
        addq.l  #4,%sp
        move.w  #0x2700,%sr             | whatever the test did
        lea     RESULT_BASE,%a1
        move.l  %d0,4(%a1)
        moveq   #0,%d2
        lea     16(%a1),%a0
        move.l  %d0,%d1
        bra.s   6f
5:      rol.l   #1,%d2
        move.l  (%a0)+,%d3
        eor.l   %d3,%d2
6:      subq.l  #1,%d1
        bcc.s   5b
        move.l  %d2,8(%a1)
        move.l  #RESULT_MAGIC,(%a1)

        jsr     0xC00106                | clear_text
        pea     title
        pea     0
        pea     3
        pea     2
        jsr     0xC00100
        pea     msg_count
        pea     0
        pea     5
        pea     2
        jsr     0xC00100
        pea     4
        move.l  RESULT_BASE+4,-(%sp)
        pea     1
        pea     5
        pea     12
        jsr     0xC00118
        pea     msg_sum
        pea     0
        pea     6
        pea     2
        jsr     0xC00100
        pea     8
        move.l  RESULT_BASE+8,-(%sp)
        pea     1
        pea     6
        pea     12
        jsr     0xC00118
        lea     0x10D000,%sp
7:      jsr     0xC0011E                | wait_vblank, which kicks the watchdog
        bra.s   7b

vblank:
        move.w  #4,IRQ_ACK
        move.b  %d0,WATCHDOG
        addq.l  #1,exc_counts+4*25
        rte

        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63
exc_\n:
        move.w  #\n,-(%sp)
        bra     exc_dispatch
        .endr
| Stack: vector number (word), then the exception frame.
exc_dispatch:
        movem.l %d0/%a0,-(%sp)
        moveq   #0,%d0
        move.w  8(%sp),%d0
        lea     exc_counts,%a0
        add.w   %d0,%d0
        add.w   %d0,%d0
        addq.l  #1,(%a0,%d0.w)
        move.w  8(%sp),%d0
        cmp.w   #8,%d0
        beq.s   2f
        cmp.w   #4,%d0
        beq.s   3f
        cmp.w   #10,%d0
        beq.s   3f
        cmp.w   #11,%d0
        beq.s   3f
        sub.w   #26,%d0                 | interrupt levels 2 and 3: acknowledge
        cmp.w   #1,%d0
        bhi.s   4f
        move.b  irq_ack_bits(%pc,%d0.w),%d0
        move.w  %d0,IRQ_ACK
        bra.s   4f
2:      ori.w   #0x2000,10(%sp)         | back in supervisor mode
3:      addq.l  #2,12(%sp)              | past the two-byte instruction
4:      movem.l (%sp)+,%d0/%a0
        addq.l  #2,%sp
        rte

irq_ack_bits:   .byte   2, 1
title:          .asciz  "VARNIX CPU TEST"
msg_count:      .asciz  "COUNT"
msg_sum:        .asciz  "CHECKSUM"
        .even

        .bss
exc_counts:     .space  256
