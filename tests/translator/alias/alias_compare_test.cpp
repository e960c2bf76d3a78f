// Every case of alias_cases.s against the interpreter: the stack pointer
// as a destination, and one address register stepped twice by one
// instruction. From the same state, as many interpreted instructions as the
// routine call ran must give the same registers, flags, work RAM, device
// writes and clocks.
#include <gtest/gtest.h>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/scheduler.h"

namespace {

// X N Z V C as they are before the case: the extended and decimal forms
// read X and keep Z.
const char* const flag_states[] = {"00000", "10100"};

class alias_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_ALIAS_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    static void start_state(uint32_t pc, const char* flags) {
        compare_start_registers();
        uint8_t* f[5] = {&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c};
        for (int k = 0; k < 5; k++) *f[k] = flags[k] == '1';
        cpu_pc = pc;
        compare_fill_ram();
        // Around every address register, longs that point into work RAM, so
        // that a register loaded from memory and the RTS that ends each case
        // land somewhere distinct.
        for (uint32_t k = 0; k < 8; k++) {
            for (int32_t d = -16; d < 16; d += 4) {
                uint32_t a = cpu_a[k] + uint32_t(d);
                case_write_long(a, 0x10C000u + (a & 0xFFFu) * 2);
            }
        }
        video_writes.clear();
    }
};

TEST_F(alias_compare, routines_and_interpreter_agree) {
    ASSERT_GT(entry_count, 90u);
    for (uint32_t e = 0; e < entry_count; e++) {
        uint32_t address = entry_point_table[e].address;
        if (address < 0x1000 || address >= 0x10000) continue;  // the system ROM's code
        for (const char* flags : flag_states) {
            SCOPED_TRACE(::testing::Message() << std::hex << "case $" << address << ", flags " << flags);
            static compare_end native, interpreted;
            start_state(address, flags);
            run_target_clock = INT64_MAX;
            entry_point_table[e].routine();
            compare_save(native);

            start_state(address, flags);
            compare_interpret(native.cpu.native_instr_count);
            compare_save(interpreted);

            EXPECT_GE(native.cpu.native_instr_count, 1u);
            compare_expect_registers(native.cpu, interpreted.cpu, compare_pc | compare_other_sp | compare_s);
            compare_expect_ram(native.ram, interpreted.ram);
            compare_expect_writes(native.writes, interpreted.writes);
            EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock);
        }
    }
}

}  // namespace
