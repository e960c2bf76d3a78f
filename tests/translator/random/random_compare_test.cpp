// Random snippets (gen_snippets.py), each run to its STOP twice from the
// same start: routine by routine under verification, where every routine
// call is re-run in the interpreter and must match it, and then in the
// interpreter alone, whose end state must be the routines'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "random_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"
#include "runtime/verify.h"

namespace {

struct snippet_case {
    uint32_t entry;
    uint32_t seed;
    uint32_t d[8];
    uint32_t a[7];  // A0-A3 point into work RAM, A4-A6 hold anything
    uint32_t sp;
    uint8_t ccr;    // X N Z V C in bits 4 to 0
    int32_t step;   // the clocks of each run_until; 0 for one long run
    const char* families;
};

const snippet_case snippet_cases[] = {
#include "snippets.inc"
};

constexpr uint32_t user_stack = 0x10E800;
// A snippet needs a few thousand clocks; one that runs away is given up
// after this many, so that a failure stays quick.
constexpr int64_t clock_limit = 2000000;

void start(const snippet_case& c) {
    cpu_state = cpu_state_record{};
    for (int k = 0; k < 8; k++) cpu_d[k] = c.d[k];
    for (int k = 0; k < 7; k++) cpu_a[k] = c.a[k];
    cpu_a[7] = c.sp;
    cpu_other_sp = user_stack;
    cpu_s = 1;
    cpu_int_mask = 7;
    uint8_t* flags[5] = {&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c};
    for (int k = 0; k < 5; k++) *flags[k] = (c.ccr >> (4 - k)) & 1;
    cpu_pc = c.entry;
    pending_irq = 0;
    compare_fill_ram();
    video_writes.clear();
}

// Runs until a STOP in steps of that many clocks (0: one long run); false
// if it never got there.
bool run_to_stop(int32_t step) {
    const int64_t end = cpu_clock + clock_limit;
    while (!cpu_stopped && cpu_clock < end) run_until(step ? std::min(cpu_clock + step, end) : end);
    return cpu_stopped != 0;
}

std::string describe(const snippet_case& c) {
    char text[200];
    std::snprintf(text, sizeof text, "snippet at $%06X, seed %u (%s); its source: python3 %s show %u",
                  unsigned(c.entry), unsigned(c.seed), c.families, VX_RANDOM_GENERATOR, unsigned(c.seed));
    return text;
}

uint16_t sr_of(const cpu_state_record& r) {
    return uint16_t(r.cpu_t << 15 | r.cpu_s << 13 | r.cpu_int_mask << 8 | r.cpu_x << 4 | r.cpu_n << 3 |
                    r.cpu_z << 2 | r.cpu_v << 1 | r.cpu_c);
}

// What differs between the routines' end and the interpreter's, one line each.
std::string differences(const compare_end& native, const compare_end& interpreted) {
    std::string out;
    char line[96];
    auto differ = [&](const char* name, uint32_t a, uint32_t b) {
        if (a == b) return;
        std::snprintf(line, sizeof line, "  %s routines %08X interpreter %08X\n", name, unsigned(a), unsigned(b));
        out += line;
    };
    const char* const names[16] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                   "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};
    for (int k = 0; k < 8; k++) {
        differ(names[k], native.cpu.cpu_d[k], interpreted.cpu.cpu_d[k]);
        differ(names[8 + k], native.cpu.cpu_a[k], interpreted.cpu.cpu_a[k]);
    }
    differ("other SP", native.cpu.cpu_other_sp, interpreted.cpu.cpu_other_sp);
    differ("PC", native.cpu.cpu_pc, interpreted.cpu.cpu_pc);
    differ("SR", sr_of(native.cpu), sr_of(interpreted.cpu));
    for (uint32_t k = 0; k < compare_ram_size; k++) {
        if (native.ram[k] != interpreted.ram[k]) {
            std::snprintf(line, sizeof line, "  work RAM differs first at $%06X\n", unsigned(0x100000 + k));
            out += line;
            break;
        }
    }
    bool same_writes = native.writes.size() == interpreted.writes.size();
    for (size_t k = 0; same_writes && k < native.writes.size(); k++)
        same_writes = native.writes[k].address == interpreted.writes[k].address &&
                      native.writes[k].value == interpreted.writes[k].value;
    if (!same_writes) out += "  the device writes differ\n";
    return out;
}

class random_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_RANDOM_ROM_DIR, random_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }
};

TEST_F(random_compare, every_snippet_verifies_clean_and_ends_as_in_the_interpreter) {
    const size_t count = sizeof snippet_cases / sizeof snippet_cases[0];
    ASSERT_GE(count, 100u);
    int failed = 0;
    uint64_t blocks = 0;
    for (const snippet_case& c : snippet_cases) {
        std::string problems;
        start(c);
        interp_only = 0;
        set_verify_mode(1);
        uint64_t blocks_before = verify_block_count;
        uint64_t mismatches_before = verify_mismatch_count;
        uint64_t interpreted_before = interp_instr_count;
        ::testing::internal::CaptureStderr();
        bool stopped = run_to_stop(c.step);
        std::string report = ::testing::internal::GetCapturedStderr();
        set_verify_mode(0);
        static compare_end native, interpreted;
        compare_save(native);
        if (!stopped) problems += "  the routines never reached the STOP\n";
        if (verify_mismatch_count != mismatches_before)
            problems += "  " + std::to_string(verify_mismatch_count - mismatches_before) + " mismatches:\n" + report;
        if (verify_block_count == blocks_before) problems += "  no routine ran\n";
        // A root for every place a snippet resumes at: nothing is left to
        // the interpreter, so verification saw every instruction.
        if (interp_instr_count != interpreted_before)
            problems += "  " + std::to_string(interp_instr_count - interpreted_before) +
                        " instructions ran without a routine\n";
        blocks += verify_block_count - blocks_before;

        start(c);
        interp_only = 1;
        if (!run_to_stop(c.step)) problems += "  the interpreter never reached the STOP\n";
        interp_only = 0;
        compare_save(interpreted);
        problems += differences(native, interpreted);

        if (!problems.empty()) {
            ADD_FAILURE() << describe(c) << "\n" << problems;
            if (++failed == 5) return;  // enough to go on
        }
    }
    std::printf("%zu snippets, %llu verified routine calls\n", count, static_cast<unsigned long long>(blocks));
}

// The routine at $200000 (banked.s) selects bank 1, which ends it; its
// re-run must fetch bank 0's instructions, the ones it was made from, and
// the interpreter then runs on in bank 1.
TEST_F(random_compare, a_routine_that_selects_another_bank_verifies_clean) {
    reset_memory_map();
    cpu_state = cpu_state_record{};
    cpu_s = 1;
    cpu_int_mask = 7;
    cpu_a[7] = 0x10F000;
    cpu_pc = 0x200000;
    pending_irq = 0;
    uint64_t mismatches_before = verify_mismatch_count;
    uint64_t blocks_before = verify_block_count;
    set_verify_mode(1);
    ::testing::internal::CaptureStderr();
    bool stopped = run_to_stop(0);
    std::string report = ::testing::internal::GetCapturedStderr();
    set_verify_mode(0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(verify_mismatch_count - mismatches_before, 0u) << report;
    EXPECT_EQ(verify_block_count - blocks_before, 1u);
    EXPECT_EQ(cpu_d[0], 5u);
    EXPECT_EQ(cpu_d[1], 9u);  // bank 1's code after the switch
    EXPECT_EQ(cpu_pc, 0x200010u);
    EXPECT_EQ(get_program_bank(), 0x100000u);
    reset_memory_map();
}

}  // namespace
