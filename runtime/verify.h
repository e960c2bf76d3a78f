// Verification of recompiled blocks against the interpreter: the part of it
// that the bus reaches.
#pragma once
#include <cstdint>

#include "runtime/game_descriptor.h"

// Set while a recompiled block runs with its accesses logged. The live page
// tables are then empty and the real ones sit in the saved tables, which
// the board latches re-point instead of the live ones.
extern uint8_t access_logging;
extern uint8_t* saved_read_page_table[256];
extern uint8_t* saved_write_page_table[256];

// Set while the interpreter re-runs a block: its data accesses are answered
// from the log and its writes compared, not performed.
extern uint8_t verify_replay_active;

// The slow paths while access_logging is set (addresses cut as for the
// normal slow paths).
uint8_t logged_bus_read8(uint32_t address);
uint16_t logged_bus_read16(uint32_t address);
void logged_bus_write8(uint32_t address, uint32_t value);
void logged_bus_write16(uint32_t address, uint32_t value);

// The interpreter's data accesses while verify_replay_active is set; size is
// 1 or 2 and the address is passed uncut.
uint32_t verify_replay_read(uint32_t address, uint32_t size);
void verify_check_write(uint32_t address, uint32_t size, uint32_t value);

// A routine call under --verify: runs the routine with its accesses logged,
// re-runs the block in the interpreter and compares.
void verified_call(recompiled_routine* routine);
