// What the tests of a translated case module share: its ROMs mapped with
// its routines registered, and single routine calls measured.
#pragma once
#include <cstdint>

#include "runtime/game_descriptor.h"

// Loads the program region and the system ROM from rom_dir, builds the
// memory map and registers the module's table. A missing or short file
// fails fatally (wrap the call in ASSERT_NO_FATAL_FAILURE to stop there).
void case_map_open(const char* rom_dir, const game_descriptor& descriptor, int32_t interp_only = 0);
void case_map_close();

uint32_t case_read_long(uint32_t address);
void case_write_long(uint32_t address, uint32_t value);

// One call of the routine at address: what it added to the clock and to
// the instruction count. A missing routine fails the test and adds nothing.
struct case_totals {
    int64_t clocks;
    uint64_t instructions;
};
case_totals case_call(uint32_t address);
