// The frame loop: power-on and watchdog resets, the frames of 264 lines,
// and the end of the run.
#pragma once
#include <cstdint>

#include "runtime/board_types.h"

struct run_options;

// Clock at which the current frame's raster line 0 started.
extern int64_t frame_start_clock;
extern uint32_t frame_buffer[screen_width * screen_height];
extern audio_frame audio_buffer[4096];

constexpr int64_t line_clocks = 768;
constexpr int64_t frame_lines = 264;
constexpr int64_t frame_clocks = line_clocks * frame_lines;
constexpr int64_t vblank_offset = line_clocks * 240 + 574;

void power_on_reset();
void watchdog_reset();
void advance_to_clock(int64_t target);

// Runs the frames and the end of the run; returns runtime_main's result.
int run_frames(const run_options& options);
