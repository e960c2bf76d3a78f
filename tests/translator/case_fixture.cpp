/*
 * Loads a case module's program and the system ROM, maps them and registers the module's routines,
 * so that tests can call one by address and measure it. Both buffers are shared state, so one
 * module is open at a time, and opening must come before memory access or calls.
 */
#include "case_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {
uint8_t* program;
uint8_t* system_rom;
}  // namespace

void case_map_open(const char* rom_dir, const game_descriptor& descriptor, int32_t interp_only) {
    // Frees the buffers of an earlier open, which would otherwise leak.
    case_map_close();
    program = load_program_region(rom_dir, descriptor);
    ASSERT_NE(program, nullptr) << rom_dir;
    uint64_t size = 0;
    system_rom = load_file(rom_dir, "sysbios-e2.rom", &size);
    ASSERT_NE(system_rom, nullptr) << rom_dir;
    ASSERT_EQ(size, system_rom_size);
    byteswap16(system_rom, size);
    memory_map_config config{program, descriptor.program_size, system_rom, 0};
    build_memory_map(&config);
    register_entry_table(entry_point_table, entry_count, interp_only);
}

void case_map_close() {
    // Freeing null does nothing, so with the pointers cleared a second close is harmless.
    std::free(program);
    std::free(system_rom);
    program = nullptr;
    system_rom = nullptr;
}

uint32_t case_read_long(uint32_t address) {
    return uint32_t(mem_read16(address)) << 16 | mem_read16(address + 2);
}

void case_write_long(uint32_t address, uint32_t value) {
    mem_write16(address, value >> 16);
    mem_write16(address + 2, value & 0xFFFF);
}

case_totals case_call(uint32_t address) {
    recompiled_routine* routine = find_routine(address);
    EXPECT_NE(routine, nullptr) << std::hex << address;
    if (!routine) return {0, 0};
    int64_t clock = cpu_clock;
    uint64_t count = native_instr_count;
    cpu_pc = address;
    routine();
    return {cpu_clock - clock, native_instr_count - count};
}
