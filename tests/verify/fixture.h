// A memory map over a small banked program region, a CPU state to start
// blocks from, and helpers for routines of the routine form.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doubles.h"
#include "runtime/cpu_state.h"
#include "runtime/game_descriptor.h"
#include "runtime/memory_map.h"

constexpr uint64_t program_size = 3 * 0x100000;  // banks of the second area: two distinct megabytes

uint8_t* program_region();
uint8_t* system_rom();
uint16_t image_word(const uint8_t* image, uint64_t offset);

// One instruction of a routine: its clocks and its count, before any access.
inline void instruction(int clocks) {
    cpu_clock += clocks;
    native_instr_count++;
}

// The interpreter's N and Z from a result, V and C cleared; X kept unless
// cleared too.
void interp_move_flags(uint32_t value, uint32_t sign_bit, bool clear_x = false);
void native_move_flags(uint32_t value, uint32_t sign_bit);

struct verify_test : ::testing::Test {
    void SetUp() override;
    // Runs the routine as a verified call entered at entry; returns stderr.
    std::string verify(recompiled_routine* routine, uint32_t entry);
};
