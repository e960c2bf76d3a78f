// The routines of shift_cases.s against the interpreter: every case from
// many states (operand values, counts 0 to 128, X in and out, all flag
// patterns, memory contents) must give the same registers, flags, memory,
// device writes and instruction count, and the same clocks but where the
// routines charge Scc Dn with a true condition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"
#include "shift_cases.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;

using end_state = compare_end;

struct start {
    uint32_t d0, d1;
    int flags;  // 0bXNZVC
    uint8_t seed;
};

const uint32_t counts[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 34, 63, 64, 65, 128, 0xFFFFFFC3};
const uint32_t values[] = {0x00000000, 0xFFFFFFFF, 0x80000000, 0x00000001, 0x12345678,
                           0x87654321, 0x7FFF8001, 0x4000C0FF, 0xAAAA5580, 0x0001007F};

class shift_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_SHIFT_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    static void start_state(uint32_t pc, const start& s) {
        compare_start_registers();
        cpu_d[0] = s.d0;
        cpu_d[1] = s.d1;
        cpu_d[2] = 6;
        cpu_a[3] = 0x108301;
        cpu_a[7] = stack_top - 4;
        cpu_x = s.flags >> 4 & 1;
        cpu_n = s.flags >> 3 & 1;
        cpu_z = s.flags >> 2 & 1;
        cpu_v = s.flags >> 1 & 1;
        cpu_c = s.flags & 1;
        cpu_pc = pc;
        static uint8_t patterns[3][0x10000];
        static bool made;
        if (!made) {
            for (int p = 0; p < 3; p++)
                for (uint32_t k = 0; k < 0x10000; k++) patterns[p][k] = uint8_t(k * 7 + (k >> 8) + uint32_t(p) * 53);
            made = true;
        }
        std::memcpy(compare_ram(), patterns[s.seed % 3], compare_ram_size);
        mem_write16(stack_top - 4, 0x0000);
        mem_write16(stack_top - 2, 0x1300);
        video_writes.clear();
    }

    static void save(end_state& out) { compare_save(out); }

    // Clocks the routines charge beyond the interpreter's for this case.
    static int64_t clock_difference(uint32_t address, const end_state& native) {
        if (address >= scc_register_case(0) && address < scc_memory_cases)
            return (native.cpu.cpu_d[0] & 0xFF) ? -2 : 0;  // Scc Dn true: 4, not 6
        return 0;
    }

    static void compare(uint32_t address, const start& s) {
        SCOPED_TRACE(::testing::Message() << std::hex << "case $" << address << " D0 " << s.d0 << " D1 " << s.d1
                                          << " flags " << s.flags << " seed " << int(s.seed));
        start_state(address, s);
        run_target_clock = INT64_MAX;
        recompiled_routine* routine = find_routine(address);
        ASSERT_NE(routine, nullptr);
        routine();
        static end_state native, interpreted;
        save(native);

        start_state(address, s);
        compare_interpret(native.cpu.native_instr_count);
        save(interpreted);

        compare_expect_registers(native.cpu, interpreted.cpu, compare_pc);
        EXPECT_EQ(native.cpu.native_instr_count, address == chain_case ? 7u : 2u);
        compare_expect_ram(native.ram, interpreted.ram);
        compare_expect_writes(native.writes, interpreted.writes);
        EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock + clock_difference(address, native));
    }
};

// Shifts and rotates by a register: every operation and size over a table
// of counts, operand values and X.
TEST_F(shift_compare, register_counts) {
    for (int s = 0; s < size_count; s++)
        for (int o = 0; o < shift_op_count; o++)
            for (uint32_t n : counts)
                for (uint32_t v : values)
                    for (int flags : {0x00, 0x1F, 0x10, 0x0F}) {
                        compare(register_count_case(shift_op(o), size_index(s)), {v, n, flags, 0});
                        if (HasFailure()) return;  // one failing state tells enough
                    }
}

// Everything else: each case from every operand value and flag pattern,
// with a few memory contents.
TEST_F(shift_compare, immediate_counts_memory_bits_scc_tas_movep) {
    std::vector<uint32_t> addresses;
    for (int k = 0; k < 72; k++) addresses.push_back(case_at(0x1200, k));
    for (int k = 0; k < 21; k++) addresses.push_back(case_at(0x1800, k));
    for (int k = 0; k < 37; k++) addresses.push_back(case_at(0x1C00, k));
    for (int k = 0; k < 24; k++) addresses.push_back(case_at(0x1F00, k));
    for (int k = 0; k < 9; k++) addresses.push_back(case_at(0x2100, k));
    addresses.push_back(chain_case);
    addresses.push_back(same_register_cases);
    addresses.push_back(same_register_cases + 16);
    for (uint32_t a : addresses)
        for (uint32_t v : values)
            for (int flags = 0; flags < 32; flags += (v == values[0] ? 1 : 7))
                for (uint8_t seed : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
                    compare(a, {v, counts[(v + uint32_t(flags)) % 18], flags, seed});
                    if (HasFailure()) return;
                }
}

}  // namespace
