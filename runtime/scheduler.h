// The scheduler: the one place the 68000 runs. It takes interrupts between
// steps, calls the recompiled routine for the program counter, and hands
// addresses without one to the interpreter.
#pragma once
#include <cstdint>

#include "runtime/game_descriptor.h"

// Interrupt request bits: bit 0 vertical blank (level 1), bit 1 video
// timer (level 2), bit 2 level 3. The highest set bit is the level presented.
extern uint8_t pending_irq;

extern int32_t interp_only;
extern int32_t verify_mode;
extern uint8_t interp_owns_cpu;
extern uint64_t native_block_count;
extern uint64_t interp_instr_count;

void register_entry_table(const entry_point* entries, uint64_t count, int32_t interp_only_flag);
void set_verify_mode(int32_t on);
void run_until(int64_t target);
recompiled_routine* find_routine(uint32_t pc);
int highest_irq_level();
void push_state_to_interp();
void pull_state_from_interp();

// Called by the video chip from inside a running step.
void lower_run_target(int64_t clock);
void refresh_interp_irq();
