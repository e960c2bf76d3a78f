// Every entry of the arithmetic cases against the interpreter: from the
// same state, as many interpreted instructions as the routine call ran
// must give the same registers, flags, work RAM, device writes and clocks.
// The operands come from a table of start states chosen for the edges:
// zero and overflowing divisions, the most negative values, decimal
// carries and borrows, X and Z set and clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "arith_descriptor.h"
#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;
constexpr uint32_t ram_base = 0x108000;

using end_state = compare_end;

// D0 (destination) and D1 (source) of the register forms; memory operands
// around A0, A1, A6 and A7 are filled from them too.
struct seed {
    uint32_t d0, d1;
};
const seed seeds[] = {
    {0x00000064, 0x00000007}, {0xFFFFFFF9, 0x00000002}, {0x80000000, 0x0000FFFF}, {0x00010000, 0x00000001},
    {0x12345678, 0x00000000}, {0x00000045, 0x00000038}, {0x00000099, 0x00000001}, {0x00000000, 0x00000001},
    {0x000000FF, 0x00000000}, {0x00000080, 0x00000005}, {0x00008000, 0x00008000}, {0x7FFFFFFF, 0x00000001},
    {0xFFFFFFFF, 0xFFFFFFFF}, {0x00000000, 0x00000000}, {0x7FFE8001, 0x00007FFF}, {0xFFFF8000, 0x0000FFFF},
};
// X N Z V C as they are before the case.
const char* const flag_states[] = {"00000", "11111", "10000", "00100"};

// The interpreter charges multiplications by the source's bits, the
// routines a fixed cost; these cases have such sources.
bool clocks_differ(uint32_t address) { return address >= 0x3000 && address < 0x3100; }

constexpr uint32_t divide_handler = 0xC00100;

// A zero divide costs the routines the whole division plus the 34 of the
// exception, the interpreter the published exception time: the routines'
// totals for it are checked in arith_values_test.cpp.
bool took_zero_divide(const end_state& native) { return native.cpu.cpu_pc == divide_handler; }

class arith_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_ARITH_ROM_DIR, arith_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    static void put_long(uint32_t a, uint32_t v) {
        mem_write16(a, v >> 16);
        mem_write16(a + 2, v & 0xFFFF);
    }

    static void start_state(uint32_t pc, const seed& s, const char* flags) {
        compare_start_registers();
        cpu_d[0] = s.d0;
        cpu_d[1] = s.d1;
        cpu_d[2] = 0x10;  // the index of the indexed forms
        cpu_d[3] = 0;     // the multiplier of the cases whose clocks both count alike
        cpu_a[7] = stack_top - 6;
        uint8_t* f[5] = {&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c};
        for (int k = 0; k < 5; k++) *f[k] = flags[k] == '1';
        cpu_pc = pc;
        compare_fill_ram();
        // Memory operands: the seed's values below and above each pointer.
        for (uint32_t base : {ram_base, ram_base + 0x100, ram_base + 0x600, stack_top - 6}) {
            for (int k = -12; k < 16; k += 8) {
                put_long(base + uint32_t(k), s.d1);
                put_long(base + uint32_t(k) + 4, s.d0);
            }
        }
        video_writes.clear();
    }

    static void save(end_state& out) { compare_save(out); }
};

TEST_F(arith_compare, routines_and_interpreter_agree) {
    ASSERT_GT(entry_count, 100u);
    for (uint32_t e = 0; e < entry_count; e++) {
        uint32_t address = entry_point_table[e].address;
        if (address < 0x1000 || address >= 0x10000) continue;  // the system ROM's reset code
        for (const seed& s : seeds) {
            for (const char* flags : flag_states) {
                SCOPED_TRACE(::testing::Message() << std::hex << "case $" << address << ", D0 $" << s.d0 << ", D1 $"
                                                  << s.d1 << ", flags " << flags);
                start_state(address, s, flags);
                run_target_clock = INT64_MAX;
                entry_point_table[e].routine();
                static end_state native, interpreted;
                save(native);

                start_state(address, s, flags);
                compare_interpret(native.cpu.native_instr_count);
                save(interpreted);

                bool same = compare_expect_registers(native.cpu, interpreted.cpu, compare_pc | compare_s);
                compare_expect_ram(native.ram, interpreted.ram);
                if (!compare_expect_writes(native.writes, interpreted.writes)) return;
                if (!clocks_differ(address) && !took_zero_divide(native)) {
                    EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock);
                }
                if (!same || ::testing::Test::HasFailure()) return;  // one case's report is enough
            }
        }
    }
}

}  // namespace
