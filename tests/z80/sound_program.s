; A small sound program for the board tests: timer B ticks counted by the
; interrupt handler, commands from the 68000 answered by the NMI handler.
        .area _HEADER (ABS)

ticks   = 0xF800

        .org 0x0000
start:  di
        ld sp, #0x0000
        im 1
        xor a
        ld (ticks), a
        ld a, #0x26             ; timer B period: 1152 * (256 - 0xF0)
        out (0x04), a
        ld a, #0xF0
        out (0x05), a
        ld a, #0x27             ; load timer B, flag B enabled
        out (0x04), a
        ld a, #0x0A
        out (0x05), a
        out (0x08), a           ; NMI on
        ei
idle:   halt
        jr idle

        .org 0x0038
irq:    push af
        push hl
        ld hl, #ticks
        inc (hl)
        ld a, #0x27             ; clear flag B, keep timer B running
        out (0x04), a
        ld a, #0x2A
        out (0x05), a
        pop hl
        pop af
        ei
        reti

        .org 0x0066
nmi:    push af
        push bc
        in a, (0x00)
        cp #0x01
        jr z, tick_count
        cp #0x02
        jr z, bank_byte
        cpl                     ; anything else: echo it complemented
        jr reply
tick_count:
        ld a, (ticks)
        jr reply
bank_byte:
        ld a, #0x05             ; 16 KB bank 5 into 0x8000-0xBFFF
        in a, (0x0B)
        ld a, (0x8000)
reply:  out (0x0C), a
        pop bc
        pop af
        retn
