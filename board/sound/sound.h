// The sound board: Z80, its memory map and ports, latches, the chip's
// timers and the audio ring, run in step with the 68000 clock.
#pragma once
#include <cstdint>
#include "runtime/board_types.h"

int sound_init(const uint8_t* game_z80_rom, uint64_t game_z80_size, const uint8_t* system_z80_rom,
               const uint8_t* const sample_roms[8], const uint64_t sample_sizes[8], int sample_count);
void sound_reset();
void select_sound_rom(int which);  // 1 = system Z80 ROM, 0 = the game's
void sound_sync();
uint64_t audio_pull(audio_frame* out, uint64_t max);
void sound_command_write(uint8_t value);
uint8_t sound_reply_read();
