; Sound driver of the test ROM set, for the board's Z80 (sdas syntax).
; Assembled twice: as the system's sound program (IS_SYSTEM = 1: FM, SSG and
; the chip's timer) and as the test cartridge's (IS_SYSTEM = 0: also the
; ADPCM-A and ADPCM-B samples of the cartridge's sample ROMs).
;
; The 68000 sends one command byte at a time and waits for its reply before
; sending the next; see docs/testroms.md for the list.
;
; Ports: 0x00 command (read), 0x0C reply (write), 0x08 NMI enable,
; 0x04/0x05 chip part 0 address/data, 0x06/0x07 part 1, 0x06 read: ADPCM flags.

        .area   CODE (ABS)

RAM      = 0xF800
cmd_flag = 0xF800               ; 1 while a command waits
cmd_byte = 0xF801
ticks    = 0xF802               ; timer B interrupts counted
fm_note  = 0xF803
STACK    = 0xFFF0

        .org    0x0000
        di
        im      1
        ld      sp,#STACK
        jp      init

        .org    0x0038
; Timer B: count and clear the flag (keep timer B loaded and its flag enabled).
irq:    push    af
        ld      a,(ticks)
        inc     a
        ld      (ticks),a
        ld      a,#0x27
        out     (0x04),a
        ld      a,#0x2A
        out     (0x05),a
        pop     af
        ei
        reti

        .org    0x0066
; The command arrives by NMI; the main loop carries it out. No chip access
; here, so that an NMI can never split an address/data pair.
nmi:    push    af
        in      a,(0x00)
        ld      (cmd_byte),a
        ld      a,#1
        ld      (cmd_flag),a
        pop     af
        retn

init:   xor     a
        ld      (cmd_flag),a
        ld      (ticks),a
        ld      (fm_note),a
        call    silence
        call    fm_setup
        xor     a
        out     (0x0C),a
        out     (0x08),a        ; NMI on: a command sent before now arrives at once
        ei
main:   ld      a,(cmd_flag)
        or      a
        jr      z,main
        di
        xor     a
        ld      (cmd_flag),a
        ld      a,(cmd_byte)
        call    command
        out     (0x0C),a
        ei
        jr      main

; Command in a; returns the reply in a.
command:
        ld      c,a
        or      a
        ret     z               ; 0x00: nothing, replies 0x00
        cp      #0x01
        jr      nz,1$
        ld      a,#ID
        ret
1$:     cp      #0x02
        jr      nz,2$
        call    silence
        ld      a,c
        ret
2$:     cp      #0x03
        jr      nz,3$
        in      a,(0x06)        ; ADPCM end flags: A channels in bits 0-5, B in bit 7
        ld      b,a
        and     #0x3F
        bit     7,b
        jr      z,21$
        or      #0x40
21$:    or      #0x80
        ret
3$:     cp      #0x08
        jr      nz,4$
        ld      d,#0x26         ; timer B period 1152 * 256 Z80 clocks
        ld      e,#0x00
        call    ym0
        ld      d,#0x27
        ld      e,#0x2A         ; load B, flag B on, flag B cleared
        call    ym0
        ld      a,c
        ret
4$:     cp      #0x09
        jr      nz,5$
        ld      a,(ticks)
        and     #0x7F
        or      #0x80
        ret
5$:     ld      a,c
        and     #0xF0
        cp      #0x10
        jp      z,cmd_fm
        cp      #0x20
        jp      z,cmd_ssg
        .if     IS_SYSTEM
        .else
        cp      #0x30
        jp      z,cmd_adpcma
        cp      #0x40
        jp      z,cmd_adpcmb
        .endif
unknown:
        ld      a,#0xEE
        ret

; Chip, ports 4/5 (first register bank): register d = e.
ym0:    ld      a,d
        out     (0x04),a
        ld      a,e
        out     (0x05),a
        ret
; Chip, ports 6/7 (second register bank): register d = e.
ym1:    ld      a,d
        out     (0x06),a
        ld      a,e
        out     (0x07),a
        ret

; Everything quiet: FM keys off, SSG muted, ADPCM-A dumped, ADPCM-B reset.
silence:
        ld      b,#4
        ld      hl,#fm_channels
1$:     ld      d,#0x28
        ld      e,(hl)
        call    ym0
        inc     hl
        djnz    1$
        ld      d,#0x07
        ld      e,#0x3F
        call    ym0
        ld      d,#0x08
        ld      e,#0
        call    ym0
        ld      d,#0x00         ; ADPCM-A: dump all six channels
        ld      e,#0xBF
        call    ym1
        ld      d,#0x10         ; ADPCM-B: reset
        ld      e,#0x01
        call    ym0
        ld      d,#0x10
        ld      e,#0x00
        call    ym0
        ret
fm_channels:
        .db     0x01, 0x02, 0x05, 0x06

; FM channel 1 (part 0): an organ-like voice, all four operators carriers.
fm_setup:
        ld      hl,#fm_voice
1$:     ld      d,(hl)
        inc     hl
        ld      a,d
        or      a
        ret     z
        ld      e,(hl)
        inc     hl
        call    ym0
        jr      1$
fm_voice:
        .db     0x31,0x01, 0x35,0x02, 0x39,0x04, 0x3D,0x01     ; detune / multiple
        .db     0x41,0x20, 0x45,0x28, 0x49,0x30, 0x4D,0x24     ; total level
        .db     0x51,0x1F, 0x55,0x1F, 0x59,0x1F, 0x5D,0x1F     ; attack
        .db     0x61,0x08, 0x65,0x08, 0x69,0x08, 0x6D,0x08     ; decay
        .db     0x71,0x02, 0x75,0x02, 0x79,0x02, 0x7D,0x02     ; sustain rate
        .db     0x81,0x27, 0x85,0x27, 0x89,0x27, 0x8D,0x27     ; sustain level / release
        .db     0xB1,0x07, 0xB5,0xC0                           ; algorithm 7, both sides
        .db     0x00

; 0x10-0x17: FM note n of the C major scale from C4; 0x18: key off.
cmd_fm: ld      a,c
        and     #0x0F
        cp      #0x08
        jr      c,1$
        jp      nz,unknown
        ld      d,#0x28
        ld      e,#0x01
        call    ym0
        ld      a,c
        ret
1$:     ld      d,#0x28         ; key off first so that the note starts again
        ld      e,#0x01
        call    ym0
        ld      a,c
        and     #0x07
        add     a,a
        ld      e,a
        ld      d,#0
        ld      hl,#fm_fnum
        add     hl,de
        inc     hl
        ld      d,#0xA5         ; block and high bits first
        ld      e,(hl)
        call    ym0
        dec     hl
        ld      d,#0xA1
        ld      e,(hl)
        call    ym0
        ld      d,#0x28
        ld      e,#0xF1
        call    ym0
        ld      a,c
        ret
fm_fnum:                        ; F-number low byte, then block << 3 | bits 8-10
        .db     0x69,0x22, 0xB5,0x22, 0x0A,0x23, 0x38,0x23
        .db     0x9D,0x23, 0x0E,0x24, 0x8D,0x24, 0xD3,0x24

; 0x20-0x27: SSG channel A tone n; 0x28: noise burst; 0x2F: SSG off.
cmd_ssg:
        ld      a,c
        and     #0x0F
        cp      #0x08
        jr      c,1$
        jr      z,2$
        cp      #0x0F
        jp      nz,unknown
        ld      d,#0x07
        ld      e,#0x3F
        call    ym0
        ld      a,c
        ret
1$:     add     a,a
        ld      e,a
        ld      d,#0
        ld      hl,#ssg_period
        add     hl,de
        ld      d,#0x00
        ld      e,(hl)
        call    ym0
        inc     hl
        ld      d,#0x01
        ld      e,(hl)
        call    ym0
        ld      d,#0x08
        ld      e,#0x0C
        call    ym0
        ld      d,#0x07
        ld      e,#0x3E         ; tone A only
        call    ym0
        ld      a,c
        ret
2$:     ld      d,#0x06
        ld      e,#0x10
        call    ym0
        ld      d,#0x0B         ; envelope period 0x0800
        ld      e,#0x00
        call    ym0
        ld      d,#0x0C
        ld      e,#0x08
        call    ym0
        ld      d,#0x0D         ; decay once
        ld      e,#0x00
        call    ym0
        ld      d,#0x08
        ld      e,#0x10         ; level from the envelope
        call    ym0
        ld      d,#0x07
        ld      e,#0x37         ; noise A only
        call    ym0
        ld      a,c
        ret
ssg_period:                     ; tone periods, little-endian
        .dw     478, 426, 379, 358, 319, 284, 253, 239

        .if     IS_SYSTEM
        .else
; 0x30-0x35: ADPCM-A channel n plays sample n modulo the sample count.
cmd_adpcma:
        ld      a,c
        and     #0x0F
        cp      #6
        jp      nc,unknown
        ld      b,a             ; channel
        ld      c,#NUM_ADPCMA
1$:     sub     c
        jr      nc,1$
        add     a,c             ; sample = channel mod count
        add     a,a
        add     a,a
        ld      e,a
        ld      d,#0
        ld      hl,#adpcma_table
        add     hl,de
        ld      d,#0x01         ; total level
        ld      e,#0x3F
        call    ym1
        ld      a,#0x08
        add     a,b
        ld      d,a
        ld      e,#0xDF         ; both sides, full level
        call    ym1
        ld      a,#0x10
        add     a,b
        ld      d,a
        ld      e,(hl)          ; first block, low
        call    ym1
        inc     hl
        ld      a,#0x18
        add     a,b
        ld      d,a
        ld      e,(hl)
        call    ym1
        inc     hl
        ld      a,#0x20
        add     a,b
        ld      d,a
        ld      e,(hl)          ; last block, low
        call    ym1
        inc     hl
        ld      a,#0x28
        add     a,b
        ld      d,a
        ld      e,(hl)
        call    ym1
        ld      a,#1            ; key on: bit of the channel
        inc     b
2$:     dec     b
        jr      z,3$
        add     a,a
        jr      2$
3$:     ld      d,#0x00
        ld      e,a
        call    ym1
        ld      a,(cmd_byte)
        ret

; 0x40-0x4F: ADPCM-B plays sample n modulo the sample count.
cmd_adpcmb:
        ld      a,c
        and     #0x0F
        ld      c,#NUM_ADPCMB
1$:     sub     c
        jr      nc,1$
        add     a,c
        ld      b,a
        add     a,a
        add     a,b
        add     a,a             ; 6 bytes a row
        ld      e,a
        ld      d,#0
        ld      hl,#adpcmb_table
        add     hl,de
        ld      d,#0x10
        ld      e,#0x01         ; reset
        call    ym0
        ld      d,#0x11
        ld      e,#0xC0         ; both sides
        call    ym0
        ld      b,#0x12         ; start low/high, end low/high
        ld      c,#4
2$:     ld      d,b
        ld      e,(hl)
        call    ym0
        inc     hl
        inc     b
        dec     c
        jr      nz,2$
        ld      d,#0x19
        ld      e,(hl)          ; delta-N low
        call    ym0
        inc     hl
        ld      d,#0x1A
        ld      e,(hl)
        call    ym0
        ld      d,#0x1B
        ld      e,#0xFF         ; level
        call    ym0
        ld      d,#0x10
        ld      e,#0x80         ; start
        call    ym0
        ld      a,(cmd_byte)
        ret
        .endif
