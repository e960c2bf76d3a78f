| Start-up of the test cartridge: vector table, the header that the system
| program looks for at 0x000100, and the interrupt entry stubs.
        .include "hw.inc"

        .section .vectors,"ax"
        .long   _stack_top
        .long   _start
        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24
        .long   exc_\n
        .endr
        .long   isr_vblank              | level 1
        .long   isr_timer               | level 2
        .long   isr_level3              | level 3
        .irp    n,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47
        .long   exc_\n
        .endr
        .irp    n,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63
        .long   exc_\n
        .endr

        .section .header,"ax"
        .long   CART_MAGIC
        .long   _start
        .long   cart_title
        .long   0

        .text
        .globl  _start
_start:
        move.w  #0x2700,%sr
        lea     _stack_top,%sp
        move.l  %d0,%d7                 | the system's version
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
4:      move.l  %d7,system_version
        jsr     main
5:      bra.s   5b

        .macro  isr name, handler
\name:
        movem.l %d0-%d1/%a0-%a1,-(%sp)
        jsr     \handler
        movem.l (%sp)+,%d0-%d1/%a0-%a1
        rte
        .endm
        isr     isr_vblank, on_vblank
        isr     isr_timer, on_timer
        isr     isr_level3, on_level3

| Every other vector: on_exception(vector, stacked pc) decides; it returns
| for the vectors the cartridge expects (traps, zero divide, CHK, TRAPV) and
| does not return for the others.
        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63
exc_\n:
        movem.l %d0-%d1/%a0-%a1,-(%sp)
        moveq   #\n,%d0
        bra     exc_common
        .endr
exc_common:
        lea     18(%sp),%a0             | past the saved registers and SR: the PC
        cmp.w   #3,%d0
        bhi.s   1f
        lea     8(%a0),%a0              | group 0 frames are 8 bytes longer
1:      move.l  (%a0),-(%sp)
        move.l  %d0,-(%sp)
        jsr     on_exception
        addq.l  #8,%sp
        movem.l (%sp)+,%d0-%d1/%a0-%a1
        rte
