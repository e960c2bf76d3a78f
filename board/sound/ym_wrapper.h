// The sound chip behind the board glue: the one chip object, its four
// register ports, and the ring that collects the generated audio frames.
#pragma once
#include <cstdint>
#include "runtime/board_types.h"

// Creates the chip once (later calls only take the new sample ROMs) and resets it.
void ym_create(const uint8_t* const sample_roms[], const uint64_t sample_sizes[], int32_t count);
void ym_reset();
// Port 0 selects a part-0 register, 1 writes it, 2 selects a part-1 register, 3 writes it.
void ym_write(int port, uint8_t value);
uint8_t ym_read(int port);
void ym_generate(audio_frame* out, uint64_t n);
// Generates frames into the ring until audio_sample_count reaches target.
void audio_catch_up(int64_t target);
// Moves up to max of the oldest frames held out of the ring; returns how many.
uint64_t audio_ring_take(audio_frame* out, uint64_t max);

// Index of the next frame to generate: owned by the board glue, advanced by
// audio_catch_up.
extern int64_t audio_sample_count;
