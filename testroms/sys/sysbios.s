| Varnix test system program: vectors, start-up, hand-over to the cartridge
| and a table of services at 0xC00100. Assembled for 0xC00000, 128 KB.
        .include "hw.inc"

        .equ    SYS_VERSION,    0x0100
        | System work RAM (0x10F000-0x10FFFF, the stack at its top).
        .equ    sys_frames,     SYS_RAM+0       | long: vertical blanks since start-up
        .equ    sys_faults,     SYS_RAM+4       | long: unexpected exceptions
        .equ    sys_snd_id,     SYS_RAM+8       | byte: reply of the sound ping

        .section .vectors,"ax"
        .long   SYS_STACK
        .long   reset
        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24
        .long   fault_\n
        .endr
        .long   vblank          | level 1
        .long   timer_irq       | level 2
        .long   level3          | level 3
        .irp    n,28,29,30,31
        .long   fault_\n
        .endr

        | 0xC00080: identification read by the cartridge.
        .ascii  "VXSYS"
        .byte   0
        .word   SYS_VERSION
        .org    0x100
| Services, called with the C calling convention (arguments on the stack,
| result in d0, d0-d1/a0-a1 clobbered). Each entry is six bytes.
services:
        jmp     svc_print.l             | 0xC00100 print(col, row, palette, text)
        jmp     svc_clear_text.l        | 0xC00106 clear_text()
        jmp     svc_read_inputs.l       | 0xC0010C read_inputs() -> buttons
        jmp     svc_kick.l              | 0xC00112 kick()
        jmp     svc_print_hex.l         | 0xC00118 print_hex(col, row, palette, value, digits)
        jmp     svc_wait_vblank.l       | 0xC0011E wait_vblank()
        jmp     svc_version.l           | 0xC00124 version() -> SYS_VERSION

        .text
        .globl  reset
reset:
        move.w  #0x2700,%sr
        lea     SYS_STACK,%sp
        move.b  %d0,WATCHDOG
        | Work RAM: test every long with its own address, then clear it.
        lea     WORK_RAM,%a0
        move.w  #0x3FFF,%d1
1:      move.l  %a0,%d3
        move.l  %d3,(%a0)+
        dbra    %d1,1b
        move.b  %d0,WATCHDOG
        lea     WORK_RAM,%a0
        move.w  #0x3FFF,%d1
        moveq   #0,%d2                  | bad longs
2:      cmpa.l  (%a0),%a0
        beq.s   3f
        addq.l  #1,%d2
3:      clr.l   (%a0)+
        dbra    %d1,2b
        move.b  %d0,WATCHDOG
        move.l  %d2,%d7                 | kept for the boot screen
        | VRAM: the lower 32K words, then the upper 2K words.
        move.w  #1,VRAM_MOD
        clr.w   VRAM_ADDR
        move.w  #0x7FFF,%d1
4:      clr.w   VRAM_DATA
        dbra    %d1,4b
        move.w  #0x8000,VRAM_ADDR
        move.w  #0x07FF,%d1
5:      clr.w   VRAM_DATA
        dbra    %d1,5b
        move.b  %d0,WATCHDOG
        | Both palette banks.
        move.b  %d0,LATCH_PAL1
        bsr     clear_palette
        move.b  %d0,LATCH_PAL0
        bsr     clear_palette
        lea     PALETTE,%a0
        move.w  #0x7FFF,2(%a0)          | palette 0: white text
        move.w  #0x4444,4(%a0)
        move.w  #0x7FF0,0x22(%a0)       | palette 1: yellow
        move.w  #0x4F00,0x42(%a0)       | palette 2: red
        move.w  #0x20F0,0x62(%a0)       | palette 3: green
        move.w  #0x0004,BACKDROP        | dark blue
        move.w  #0,VIDEO_MODE           | timer off, animation running
        move.w  #7,IRQ_ACK              | the reset's level 3 as well
        clr.l   sys_frames
        clr.l   sys_faults

        bsr     svc_clear_text
        pea     msg_title
        pea     1
        pea     3
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp
        pea     msg_ram_ok
        tst.l   %d7
        beq.s   6f
        move.l  #msg_ram_bad,(%sp)
6:      pea     0
        pea     5
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp

        | Ask the system sound program who it is.
        bsr     sound_ping
        move.b  %d0,sys_snd_id
        lea     msg_sound_ok,%a0
        cmp.b   #'S',%d0
        beq.s   7f
        lea     msg_sound_bad,%a0
7:      move.l  %a0,-(%sp)
        pea     0
        pea     6
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp

        | Let a couple of frames pass with interrupts on, counted by our own
        | vertical-blank handler.
        move.w  #0x2000,%sr
        move.l  sys_frames,%d0
        addq.l  #2,%d0
8:      cmp.l   sys_frames,%d0
        bhi.s   8b
        move.w  #0x2700,%sr

        cmpi.l  #CART_MAGIC,0x100
        beq.s   handover
        pea     msg_no_cart
        pea     2
        pea     8
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp
        move.w  #0x2000,%sr
9:      bra.s   9b                      | the vertical blank keeps the watchdog fed

handover:
        move.l  0x108,-(%sp)            | the cartridge's title
        pea     3
        pea     8
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp
        move.w  #7,IRQ_ACK
        move.w  #1,VRAM_MOD
        move.b  %d0,LATCH_GAMEROMS
        move.b  %d0,LATCH_GAMEVEC
        move.b  %d0,WATCHDOG
        movea.l 0x000000,%sp            | the cartridge's own stack
        movea.l 0x104,%a1
        lea     services,%a0
        move.l  #SYS_VERSION,%d0
        jmp     (%a1)

clear_palette:
        lea     PALETTE,%a0
        move.w  #0x0FFF,%d1
1:      clr.w   (%a0)+
        dbra    %d1,1b
        rts

| Sends the ping command to the sound program and returns its reply in d0:
| 'S' from the system's, 'C' from a cartridge's, 0 when none answers.
sound_ping:
        move.b  #0x01,SOUND_CMD
        move.w  #20000,%d1
1:      move.b  %d0,WATCHDOG
        move.b  SOUND_CMD,%d0
        cmp.b   #'S',%d0
        beq.s   2f
        cmp.b   #'C',%d0
        beq.s   2f
        dbra    %d1,1b
        moveq   #0,%d0
2:      rts

| ---- services ----

| print(col, row, palette, text): text layer, one tile per character.
svc_print:
        move.l  4(%sp),%d0              | column
        lsl.w   #5,%d0
        add.w   10(%sp),%d0             | + row
        add.w   #TEXT_MAP,%d0
        move.w  #32,VRAM_MOD            | next column
        move.w  %d0,VRAM_ADDR
        move.w  14(%sp),%d1             | palette
        lsl.w   #8,%d1
        lsl.w   #4,%d1
        movea.l 16(%sp),%a0
1:      moveq   #0,%d0
        move.b  (%a0)+,%d0
        beq.s   2f
        or.w    %d1,%d0
        move.w  %d0,VRAM_DATA
        bra.s   1b
2:      move.w  #1,VRAM_MOD
        rts

| print_hex(col, row, palette, value, digits): the low digits (1-8) of
| value as hexadecimal.
svc_print_hex:
        movem.l %d2-%d3,-(%sp)
        move.l  12(%sp),%d0
        lsl.w   #5,%d0
        add.w   18(%sp),%d0
        add.w   #TEXT_MAP,%d0
        move.w  #32,VRAM_MOD
        move.w  %d0,VRAM_ADDR
        move.w  22(%sp),%d3
        lsl.w   #8,%d3
        lsl.w   #4,%d3
        move.l  24(%sp),%d2
        move.l  28(%sp),%d0
        subq.w  #1,%d0
        and.w   #7,%d0                  | digits - 1
        move.w  %d0,%d1
        lsl.w   #2,%d1
        neg.w   %d1
        add.w   #28,%d1
        lsl.l   %d1,%d2                 | first digit to the top nibble
1:      rol.l   #4,%d2
        moveq   #15,%d1
        and.w   %d2,%d1
        move.b  hex_digits(%pc,%d1.w),%d1
        or.w    %d3,%d1
        move.w  %d1,VRAM_DATA
        dbra    %d0,1b
        move.w  #1,VRAM_MOD
        movem.l (%sp)+,%d2-%d3
        rts
hex_digits:
        .ascii  "0123456789ABCDEF"

svc_clear_text:
        move.w  #1,VRAM_MOD
        move.w  #TEXT_MAP,VRAM_ADDR
        move.w  #0x04FF,%d1
1:      move.w  #0x0020,VRAM_DATA
        dbra    %d1,1b
        rts

| read_inputs() -> d0: byte 0 player 1, byte 1 player 2 (bit set = pressed);
| byte 2: bit 0 coin 1, bit 1 coin 2, bit 2 service, bit 3 test;
| byte 3: bit 0 P1 start, bit 1 P1 select, bit 2 P2 start, bit 3 P2 select.
svc_read_inputs:
        moveq   #0,%d0
        move.b  SYSTEM_PORT,%d0
        not.b   %d0
        and.b   #0x0F,%d0
        lsl.w   #8,%d0
        move.b  STATUS_PORT,%d1
        not.b   %d1
        and.b   #0x07,%d1
        btst    #7,TEST_PORT
        bne.s   1f
        or.b    #0x08,%d1
1:      move.b  %d1,%d0
        swap    %d0
        move.b  P2_PORT,%d0
        not.b   %d0
        lsl.w   #8,%d0
        move.b  P1_PORT,%d0
        not.b   %d0
        rts

svc_kick:
        move.b  %d0,WATCHDOG
        rts

svc_version:
        move.l  #SYS_VERSION,%d0
        rts

| wait_vblank(): polls the line counter until the next vertical blank
| starts (line 240), kicking the watchdog. Needs no interrupt.
svc_wait_vblank:
1:      bsr.s   line_now
        cmp.w   #240,%d0
        bcc.s   1b                      | still in this blank
2:      move.b  %d0,WATCHDOG
        bsr.s   line_now
        cmp.w   #240,%d0
        bcs.s   2b
        rts
| d0 = current raster line (0-263) from the line counter.
line_now:
        move.w  VIDEO_MODE,%d0
        lsr.w   #7,%d0
        cmp.w   #0x100,%d0
        bcs.s   1f
        sub.w   #0x100,%d0              | lines 0-255
        rts
1:      add.w   #8,%d0                  | lines 256-263
        rts

| ---- interrupts and exceptions while the system owns the vectors ----
vblank:
        move.w  #4,IRQ_ACK
        addq.l  #1,sys_frames
        move.b  %d0,WATCHDOG
        rte
timer_irq:
        move.w  #2,IRQ_ACK
        rte
level3:
        move.w  #1,IRQ_ACK
        rte

        .irp    n,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,28,29,30,31
fault_\n:
        move.w  #\n,-(%sp)
        bra     fault
        .endr
| Shows the vector number and the stacked program counter, then waits for
| the watchdog to reset the board.
fault:
        move.w  #0x2700,%sr
        addq.l  #1,sys_faults
        moveq   #0,%d2
        move.w  (%sp)+,%d2              | vector number
        lea     2(%sp),%a2              | stacked PC of a short frame
        cmp.w   #3,%d2
        bhi.s   1f
        lea     10(%sp),%a2             | bus and address errors stack 8 bytes more
1:      pea     msg_fault
        pea     2
        pea     12
        pea     2
        bsr     svc_print
        lea     16(%sp),%sp
        pea     2
        move.l  %d2,-(%sp)
        pea     2
        pea     12
        pea     15
        bsr     svc_print_hex
        lea     20(%sp),%sp
        pea     6
        move.l  (%a2),-(%sp)
        pea     2
        pea     12
        pea     21
        bsr     svc_print_hex
        lea     20(%sp),%sp
2:      bra.s   2b

msg_title:      .asciz  "VARNIX TEST SYSTEM 1.0"
msg_ram_ok:     .asciz  "WORK RAM OK"
msg_ram_bad:    .asciz  "WORK RAM BAD"
msg_sound_ok:   .asciz  "SOUND OK"
msg_sound_bad:  .asciz  "SOUND NOT ANSWERING"
msg_no_cart:    .asciz  "NO CARTRIDGE"
msg_fault:      .asciz  "FAULT VECTOR    AT"
        .even
