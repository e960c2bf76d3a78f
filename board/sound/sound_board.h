// The sound board's own state behind sound.h: the Z80 with its memory map
// and ports, the latches and NMI logic, the chip's register copy and timers.
#pragma once
#include <cstdint>
#include "board/sound/z80.h"

extern z80_cpu sound_z80;
extern uint8_t z80_ram[0x800];
extern uint32_t z80_bank_offset[4];  // window k: 0 at 0xF000, 1 at 0xE000, 2 at 0xC000, 3 at 0x8000
extern uint8_t nmi_enable, nmi_pending, nmi_line;
extern uint8_t sound_latch, reply_latch;
extern uint8_t ym_address;
extern uint8_t ym_reg_copy[256];
extern uint8_t ym_timer_control, ym_timer_status;
extern int64_t ym_timer_a_expiry, ym_timer_b_expiry;  // INT64_MAX: stopped
extern int64_t z80_clock;
extern int sound_rom_select;

constexpr int64_t ym_timer_stopped = INT64_MAX;

uint8_t z80_mem_read(void* user, uint16_t address);
void z80_mem_write(void* user, uint16_t address, uint8_t value);
uint8_t z80_port_read(z80_cpu* cpu, uint8_t port);
void z80_port_write(z80_cpu* cpu, uint8_t port, uint8_t value);
void advance_chip_timers(int64_t now);
// Port reads that change nothing on the board and answer the same until a
// chip timer expires or the Z80 itself writes something.
bool z80_port_read_is_pure(uint8_t port);

// One step of the catch-up: the timer flags present the interrupt, the
// instruction runs from z80_clock, the timers follow to its end.
inline void sound_board_step() {
    sound_z80.int_line = (ym_timer_status & 3) != 0;
    const uint32_t before = sound_z80.cycles;
    z80_step(&sound_z80);
    z80_clock += uint32_t(sound_z80.cycles - before);
    advance_chip_timers(z80_clock);
}
