// Fast-forward of the Z80's idle loops during the catch-up: a loop that only
// reads, and that comes back to its start in the state it left it, runs the
// same way until something it reads can change. Whole iterations are then
// counted instead of stepped: clocks, R and the timers end exactly where
// stepping would have left them.
#pragma once
#include <cstdint>

extern bool z80_idle_skip_enabled;        // off: every instruction is stepped
extern uint64_t z80_idle_skipped_clocks;  // Z80 clocks passed over without stepping

// Forgets the loops seen; the board calls it whenever the mapped code changes
// wholesale (a reset or a ROM switch).
void z80_idle_reset();

// Called by the catch-up after a step that left pc at or below `from`, the
// address the step started at, once z80_clock has reached
// z80_idle_next_look. It may step further itself and pass over whole
// iterations, never to or past `target` or the next timer expiry.
extern int64_t z80_idle_next_look;
void z80_idle_after_backward_step(uint16_t from, int64_t target);
