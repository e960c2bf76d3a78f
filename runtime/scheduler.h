// The scheduler: the one place the 68000 runs, and what devices may call
// from inside a running step.
#pragma once
#include <cstdint>

// Interrupt request bits: bit 0 vertical blank (level 1), bit 1 video
// timer (level 2), bit 2 level 3. The highest set bit is the level presented.
extern uint8_t pending_irq;

void lower_run_target(int64_t clock);
void refresh_interp_irq();
