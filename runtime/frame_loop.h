// The frame loop: drives the board frame by frame.
#pragma once
#include <cstdint>

// Clock at which the current frame's raster line 0 started.
extern int64_t frame_start_clock;
