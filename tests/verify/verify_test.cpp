// Verified calls: a routine of the routine form runs with its accesses
// logged, and a scripted interpreter re-runs the block against the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "m68k/interp/interp.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"
#include "runtime/verify.h"

namespace {

// The block under test, entered at $001000 with A0 = $100000 and A1 = $100100:
//   001000  MOVE.W (A0),D0
//   001002  ADDQ.W #1,D0
//   001004  MOVE.W D0,(A1)
//   001006  MOVE.L D0,4(A1)
// and on to $00100A.
void copy_block() {
    instruction(8);
    // A word move replaces just the low half of D0, so the AAAA put there beforehand must survive.
    cpu_d[0] = (cpu_d[0] & 0xFFFF0000) | mem_read16(cpu_a[0]);
    native_move_flags(cpu_d[0], 0x8000);
    instruction(4);
    cpu_d[0] = (cpu_d[0] & 0xFFFF0000) | ((cpu_d[0] + 1) & 0xFFFF);
    native_move_flags(cpu_d[0], 0x8000);
    // ADDQ copies its carry to X. 0x1234 + 1 does not carry, which is also why clearing V and C
    // through native_move_flags is right for this operand.
    cpu_x = 0;
    instruction(8);
    mem_write16(cpu_a[1], cpu_d[0]);
    native_move_flags(cpu_d[0], 0x8000);
    instruction(20);
    // The long goes out as two words, high one first: AAAA to $100104, then 1235 to $100106. The
    // script's interp_write32 has to be matched against exactly these two records.
    mem_write16(cpu_a[1] + 4, cpu_d[0] >> 16);
    mem_write16(cpu_a[1] + 6, cpu_d[0]);
    // The flags now come from the whole long. AAAA1235 is negative, so N is set and the block ends
    // with SR 2708.
    native_move_flags(cpu_d[0], 0x80000000);
    cpu_pc = 0x100A;
}

// How the interpreter's run of the same block departs from the native one.
struct copy_variant {
    uint32_t read_offset = 0;     // reads (A0) at this distance
    uint32_t written_delta = 0;   // adds this to the word MOVE.W D0,(A1) writes
    bool skip_low_word = false;   // leaves out the long's second word
    bool extra_read = false;      // reads $100200 after the long
    bool other_registers = false; // ends with D5, A3, C, the other SP and PC its own
};

// The steps run after this function has returned, so they capture v by value. With a default
// variant they reproduce copy_block access for access and flag for flag.
std::vector<std::function<void()>> copy_script(copy_variant v) {
    return {
        [v] {
            interp.d[0] = (interp.d[0] & 0xFFFF0000) | interp_read16(interp.a[0] + v.read_offset);
            interp_move_flags(interp.d[0], 0x8000);
            interp.pc = 0x1002;
        },
        [] {
            interp.d[0] = (interp.d[0] & 0xFFFF0000) | ((interp.d[0] + 1) & 0xFFFF);
            // The true clears X, as cpu_x = 0 does in the native routine.
            interp_move_flags(interp.d[0], 0x8000, true);
            interp.pc = 0x1004;
        },
        [v] {
            interp_write16(interp.a[1], interp.d[0] + v.written_delta);
            interp_move_flags(interp.d[0], 0x8000);
            interp.pc = 0x1006;
        },
        [v] {
            // Writing the high word alone leaves the re-run one access short, three against four,
            // without any single access being wrong.
            if (v.skip_low_word)
                interp_write16(interp.a[1] + 4, interp.d[0] >> 16);
            else
                interp_write32(interp.a[1] + 4, interp.d[0]);
            interp_move_flags(interp.d[0], 0x80000000);
            interp.pc = 0x100A;
            // Comes after the long's two words, so it is the fifth access, where the native log
            // has no record left to compare with.
            if (v.extra_read) interp_read16(0x100200);
            // These touch registers alone and make no access, so the report gets register lines
            // but no bus section.
            if (v.other_registers) {
                interp.d[5] = 7;
                interp.a[3] = 0x200;
                interp.sr |= 1;
                interp.other_sp = 0x10E100;
                interp.pc = 0x100C;
            }
        },
    };
}

// Call it after SetUp, which clears the registers, and before verify, so that these writes are not
// part of the logged block. The upper half AAAA in D0 reveals a word operation that wrongly alters
// it.
void start_copy_block() {
    cpu_d[0] = 0xAAAA0000;
    cpu_a[0] = 0x100000;
    cpu_a[1] = 0x100100;
    cpu_a[7] = 0x10F000;
    cpu_other_sp = 0x10E000;
    mem_write16(0x100000, 0x1234);
    for (uint32_t a = 0x100100; a < 0x100108; a += 2) mem_write16(a, 0);
}

// A mismatch report ends with the instructions the re-run executed, and these four are the same
// for all variants of the script.
const char* const copy_block_lines =
    "    001000  op_001000\n"
    "    001002  op_001002\n"
    "    001004  op_001004\n"
    "    001006  op_001006\n";

struct copy_case {
    const char* name;
    copy_variant variant;
    std::string report;  // empty: the block matches
};

TEST_F(verify_test, each_kind_of_difference_is_reported_and_the_native_results_stand) {
    // In the interpreter's column reads show =0 even where they matched. The read still delivered
    // 1234, as the written 1235 or 1236 proves, so the 0 is just what its record holds. A read
    // that fails to match does deliver 0, which the last case follows into D0 and the two low
    // words.
    const copy_case cases[] = {
        {"matching", {}, ""},
        {"registers",
         {.other_registers = true},
         std::string("[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
                     "  A3 native 00000000 interp 00000200\n"
                     "  D5 native 00000000 interp 00000007\n"
                     "  PC native 00100A interp 00100C\n"
                     "  other SP native 0010E000 interp 0010E100\n"
                     "  SR native 2708 interp 2709 (XNZVC)\n") +
             copy_block_lines},
        {"write value",
         {.written_delta = 1},
         std::string("[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
                     "  bus: interpreter write16 $100100=1236 where native did write16 $100100=1235\n"
                     "    native R16 $100000=1234         interp R16 $100000=0\n"
                     "    native W16 $100100=1235         interp W16 $100100=1236\n"
                     "    native W16 $100104=AAAA         interp W16 $100104=AAAA\n"
                     "    native W16 $100106=1235         interp W16 $100106=1235\n") +
             copy_block_lines},
        {"extra access",
         {.extra_read = true},
         std::string("[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
                     "  bus: interpreter read16 $100200 after native's last access\n"
                     "    native R16 $100000=1234         interp R16 $100000=0\n"
                     "    native W16 $100100=1235         interp W16 $100100=1235\n"
                     "    native W16 $100104=AAAA         interp W16 $100104=AAAA\n"
                     "    native W16 $100106=1235         interp W16 $100106=1235\n"
                     "    native                          interp R16 $100200=0\n") +
             copy_block_lines},
        {"missing access",
         {.skip_low_word = true},
         std::string("[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
                     "  bus: interpreter made 3 accesses, native 4\n"
                     "    native R16 $100000=1234         interp R16 $100000=0\n"
                     "    native W16 $100100=1235         interp W16 $100100=1235\n"
                     "    native W16 $100104=AAAA         interp W16 $100104=AAAA\n"
                     "    native W16 $100106=1235         interp \n") +
             copy_block_lines},
        // The read gets 0, so D0 and the words written follow from that.
        {"read address",
         {.read_offset = 0x10},
         std::string("[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
                     "  bus: interpreter read16 $100010 where native did read16 $100000\n"
                     "    native R16 $100000=1234         interp R16 $100010=0\n"
                     "    native W16 $100100=1235         interp W16 $100100=1\n"
                     "    native W16 $100104=AAAA         interp W16 $100104=AAAA\n"
                     "    native W16 $100106=1235         interp W16 $100106=1\n"
                     "  D0 native AAAA1235 interp AAAA0001\n") +
             copy_block_lines},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per case, so it is called again to clear
        // counters, memory map and registers. The script has to be assigned afterwards because
        // SetUp also resets interp.
        SetUp();
        start_copy_block();
        interp.steps = copy_script(c.variant);
        std::string report = verify(copy_block, 0x1000);

        EXPECT_EQ(report, c.report);
        EXPECT_EQ(verify_block_count, 1u);
        // One block counts as one mismatch however many registers or accesses differ in it.
        EXPECT_EQ(verify_mismatch_count, c.report.empty() ? 0u : 1u);
        // The machine goes on from the routine's end state and memory.
        EXPECT_EQ(cpu_d[0], 0xAAAA1235u);
        // The registers case leaves 7 in the interpreter's D5 and 200 in its A3. Zero here shows
        // that nothing of the re-run's end state is copied back.
        EXPECT_EQ(cpu_d[5], 0u);
        EXPECT_EQ(cpu_a[3], 0u);
        EXPECT_EQ(cpu_other_sp, 0x10E000u);
        EXPECT_EQ(cpu_pc, 0x100Au);
        EXPECT_EQ(compose_sr(), 0x2708);
        // In the write value case the re-run writes 1236 to this address. Finding 1235 shows that
        // its writes are compared but do not reach memory.
        EXPECT_EQ(mem_read16(0x100100), 0x1235);
        EXPECT_EQ(mem_read16(0x100104), 0xAAAA);
        EXPECT_EQ(mem_read16(0x100106), 0x1235);
        // The routine's own clocks add up to 8 + 4 + 8 + 20 = 40. The 1000 that interp_execute
        // returns per step must not appear here.
        EXPECT_EQ(cpu_clock, 5000 + 40);
        EXPECT_EQ(native_instr_count, 4u);
    }
}

// A one-instruction block without accesses; the interpreter's end state is
// then changed in one field.
void one_instruction() {
    instruction(4);
    cpu_pc = 0x1002;
}

// Each case starts from a matching end state and flips one field, so the outcome depends on that
// field alone. T, the stopped state and PC bits 24 to 31 are left out of the comparison; the other
// twelve fields count.
TEST_F(verify_test, only_the_compared_fields_make_a_mismatch) {
    struct field_case {
        const char* name;
        void (*change)();
        bool mismatch;
    };
    const field_case cases[] = {
        {"T", [] { interp.sr |= 0x8000; }, false},
        {"stopped", [] { interp.stopped = true; }, false},
        {"pc bits 24-31", [] { interp.pc |= 0xFF000000; }, false},
        {"pc bit 1", [] { interp.pc ^= 2; }, true},
        {"D7", [] { interp.d[7] ^= 0x80000000; }, true},
        {"A0", [] { interp.a[0] ^= 1; }, true},
        {"A7", [] { interp.a[7] ^= 0x10; }, true},
        {"other SP", [] { interp.other_sp ^= 0x10; }, true},
        {"X", [] { interp.sr ^= 0x10; }, true},
        {"N", [] { interp.sr ^= 0x08; }, true},
        {"Z", [] { interp.sr ^= 0x04; }, true},
        {"V", [] { interp.sr ^= 0x02; }, true},
        {"C", [] { interp.sr ^= 0x01; }, true},
        {"S", [] { interp.sr ^= 0x2000; }, true},
        {"mask", [] { interp.sr ^= 0x0100; }, true},
    };
    for (const field_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cpu_a[7] = 0x10F000;
        cpu_other_sp = 0x10E000;
        // Copied to a local so the step captures the function pointer itself rather than the
        // loop's reference.
        void (*change)() = c.change;
        interp.steps = {[change] {
            // The matching PC goes in first, because the two PC cases modify it.
            interp.pc = 0x1002;
            change();
        }};
        std::string report = verify(one_instruction, 0x1000);
        EXPECT_EQ(verify_mismatch_count, c.mismatch ? 1u : 0u);
        EXPECT_EQ(report.empty(), !c.mismatch) << report;
        EXPECT_EQ(verify_block_count, 1u);
        EXPECT_EQ(cpu_pc, 0x1002u);
        // Holds for the stopped case too: the interpreter's stop does not carry over to the CPU
        // state.
        EXPECT_EQ(cpu_stopped, 0);
    }
}

TEST_F(verify_test, a_t_difference_shows_in_the_sr_line_of_a_block_that_mismatches) {
    cpu_a[7] = 0x10F000;
    // T by itself is no mismatch, so the PC has to differ in its low 24 bits, 001004 against
    // 001002, to get a report at all. The SR line then shows the full values, 2700 and A700, and
    // the PC line prints the interpreter's upper bits as well.
    interp.steps = {[] {
        interp.pc = 0x01001004;  // differs below bit 24 as well
        interp.sr |= 0x8000;
    }};
    EXPECT_EQ(verify(one_instruction, 0x1000),
              "[verify] MISMATCH in block entered at $001000 (1 instructions)\n"
              "  PC native 001002 interp 1001004\n"
              "  SR native 2700 interp A700 (XNZVC)\n"
              "    001000  op_001000\n");
}

// Through run_until: a block that reads an I/O word, writes a video
// register and stops. The devices see each access once, and the re-run
// takes no interrupt although one is pending.
void io_block() {
    instruction(16);  // 002000  MOVE.W $300010,D1
    // A word read of the I/O area reaches the device as two byte reads, $300010 then $300011. The
    // double answers 10 and 11, so D1 becomes 1011.
    cpu_d[1] = (cpu_d[1] & 0xFFFF0000) | mem_read16(0x300010);
    native_move_flags(cpu_d[1], 0x8000);
    instruction(16);  // 002006  MOVE.W D1,$3C0002
    mem_write16(0x3C0002, cpu_d[1]);
    instruction(4);  // 00200C  STOP #$2700
    // The stop leaves the block with cpu_stopped set, and the script's last step stops the
    // interpreter at the same PC, 2010.
    cpu_stopped = 1;
    cpu_pc = 0x2010;
}

const entry_point io_table[] = {{0x002000, io_block}};

TEST_F(verify_test, run_until_verifies_each_routine_call) {
    // This test goes through the scheduler's lookup instead of calling verified_call itself, so
    // the routine has to be registered under its entry address and verify mode switched on.
    register_entry_table(io_table, 1, 0);
    set_verify_mode(1);
    // Runs a second time so that the counters and CPU state checked below start fresh after the
    // registration and the mode change.
    SetUp();
    cpu_pc = 0x2000;
    pending_irq = 4;  // level 3, masked by the routine's mask 7 but not by the re-run's wish
    interp.steps = {
        [] {
            interp.d[1] = (interp.d[1] & 0xFFFF0000) | interp_read16(0x300010);
            interp_move_flags(interp.d[1], 0x8000);
            interp.pc = 0x2006;
        },
        [] {
            interp_write16(0x3C0002, interp.d[1]);
            interp.pc = 0x200C;
        },
        [] {
            interp.stopped = true;
            interp.pc = 0x2010;
        },
    };
    // Copies of the page tables as they are before the block. Verification swaps them while it
    // works, and comparing afterwards shows that every entry came back.
    uint8_t* live_read[256];
    uint8_t* live_write[256];
    std::memcpy(live_read, read_page_table, sizeof live_read);
    std::memcpy(live_write, write_page_table, sizeof live_write);

    ::testing::internal::CaptureStderr();
    run_until(90000);
    std::string report = ::testing::internal::GetCapturedStderr();
    // The mode is global and would otherwise stay on for the tests that follow.
    set_verify_mode(0);

    EXPECT_EQ(report, "");
    EXPECT_EQ(verify_block_count, 1u);
    EXPECT_EQ(verify_mismatch_count, 0u);
    EXPECT_EQ(native_block_count, 1u);
    // Three calls, not six: the re-run gets its reads from the log and its writes are only
    // compared. A second round on the devices would repeat side effects.
    const std::vector<device_call> expected = {
        {io_read, 0x300010, 0x10}, {io_read, 0x300011, 0x11}, {video_write, 0x3C0002, 0x1011}};
    EXPECT_EQ(device_calls, expected);
    EXPECT_EQ(cpu_d[1], 0x1011u);
    EXPECT_EQ(cpu_pc, 0x2010u);
    EXPECT_EQ(cpu_stopped, 1);
    EXPECT_EQ(cpu_clock, 90000);  // the stopped CPU waits out the target
    EXPECT_EQ(native_instr_count, 3u);
    // A budget of 1 per call makes the interpreter run one instruction at a time, three calls for
    // three instructions.
    EXPECT_EQ(interp.budgets, (std::vector<int32_t>{1, 1, 1}));
    // The level is 0 at each step although an interrupt is pending, so none can be taken in the
    // middle of the re-run.
    EXPECT_EQ(interp.irq_at_execute, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(interp_owns_cpu, 0);
    EXPECT_EQ(access_logging, 0);
    EXPECT_EQ(verify_replay_active, 0);
    EXPECT_EQ(std::memcmp(live_read, read_page_table, sizeof live_read), 0);
    EXPECT_EQ(std::memcmp(live_write, write_page_table, sizeof live_write), 0);
    // Text is produced for reports alone, so a matching block asks for no disassembly.
    EXPECT_EQ(disassembler_capacities, std::vector<size_t>{});
}

// A block that registers differ in, for counting.
void d2_block() {
    instruction(4);
    cpu_d[2] = 1;
    cpu_pc = 0x1002;
}

TEST_F(verify_test, only_the_first_twenty_mismatches_are_reported_but_all_are_counted) {
    std::string all;
    for (int block = 0; block < 25; block++) {
        // SetUp is left out on purpose: it would zero the counters, and the limit of twenty is
        // about a run of blocks. The interpreter alone needs a reset, to start its script from the
        // first step.
        reset_interp();
        interp.steps = {[] {
            interp.d[2] = 2;
            interp.pc = 0x1002;
        }};
        all += verify(d2_block, 0x1000);
    }
    const std::string one =
        "[verify] MISMATCH in block entered at $001000 (1 instructions)\n"
        "  D2 native 00000001 interp 00000002\n"
        "    001000  op_001000\n";
    std::string twenty;
    // Blocks 21 to 25 add nothing to the captured text, yet both counters below reach 25.
    for (int i = 0; i < 20; i++) twenty += one;
    EXPECT_EQ(all, twenty);
    EXPECT_EQ(verify_block_count, 25u);
    EXPECT_EQ(verify_mismatch_count, 25u);

    // The mode is on while the statistics are printed, since the line looked for belongs to
    // verification.
    set_verify_mode(1);
    ::testing::internal::CaptureStderr();
    print_run_statistics();
    std::string statistics = ::testing::internal::GetCapturedStderr();
    set_verify_mode(0);
    // rfind with start 0 can match at the very beginning only, so the line must come first, and
    // whatever follows it is left open.
    EXPECT_EQ(statistics.rfind("[verify] 25 blocks checked, 25 mismatches\n", 0), 0u) << statistics;
}

// Counts D1 up once per instruction over block_length instructions.
int block_length;
void counting_block() {
    // The routine takes no parameters, so the length comes from the global, which a test must set
    // before calling verify.
    for (int i = 0; i < block_length; i++) {
        instruction(4);
        cpu_d[1]++;
    }
    // Two bytes per instruction: four of them end at 1008, fifty at 1064.
    cpu_pc = 0x1000 + 2 * uint32_t(block_length);
}

// The steps advance the PC relatively, so they rely on the re-run starting at the block's entry.
// With stop_after_last the final step stops the interpreter and thereby ends the re-run early.
std::vector<std::function<void()>> counting_script(int length, bool stop_after_last) {
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < length; i++)
        steps.push_back([i, length, stop_after_last] {
            interp.d[1]++;
            interp.pc += 2;
            if (stop_after_last && i == length - 1) interp.stopped = true;
        });
    return steps;
}

TEST_F(verify_test, a_stop_ends_the_rerun_and_the_report_lists_what_ran) {
    block_length = 4;
    // Two steps against four native instructions. The heading still gives the native count of 4,
    // while the listing has just the two addresses the re-run went through.
    interp.steps = counting_script(2, true);
    cpu_pc = 0x1000;
    EXPECT_EQ(verify(counting_block, 0x1000),
              "[verify] MISMATCH in block entered at $001000 (4 instructions)\n"
              "  D1 native 00000004 interp 00000002\n"
              "  PC native 001008 interp 001004\n"
              "    001000  op_001000\n"
              "    001002  op_001002\n");
    // No further call follows the stop, even though two native instructions have no counterpart
    // yet.
    EXPECT_EQ(interp.budgets.size(), 2u);
    EXPECT_EQ(cpu_stopped, 0);  // the native end state stands
}

TEST_F(verify_test, a_long_block_lists_its_last_48_instructions) {
    block_length = 50;
    interp.steps = counting_script(50, false);
    // Replacing the last step keeps the first 49 identical and puts the difference at the end: 49
    // + 2 = 51, hex 33, against the native 50, hex 32.
    interp.steps.back() = [] {
        interp.d[1] += 2;
        interp.pc += 2;
    };
    std::string expected =
        "[verify] MISMATCH in block entered at $001000 (50 instructions)\n"
        "  D1 native 00000032 interp 00000033\n";
    char line[32];
    // Fifty instructions run from 1000 to 1062. Dropping the two oldest, 1000 and 1002, leaves 48
    // lines starting at 1004.
    for (uint32_t pc = 0x1004; pc <= 0x1062; pc += 2) {
        std::snprintf(line, sizeof line, "    %06X  op_%06X\n", unsigned(pc), unsigned(pc));
        expected += line;
    }
    EXPECT_EQ(verify(counting_block, 0x1000), expected);
    // The first 48 is the number of disassembler calls, one per listed line, and the second the
    // buffer capacity passed in each. Instructions that drop off the list are not disassembled.
    EXPECT_EQ(disassembler_capacities, std::vector<size_t>(48, 48));
}

// 70 word reads at ascending addresses; the re-run's first read is elsewhere.
void seventy_reads() {
    // One instruction makes the 70 reads, which keeps the number of accesses independent of the
    // number of instructions.
    instruction(4);
    for (uint32_t i = 0; i < 70; i++) mem_read16(0x100000 + 2 * i);
    cpu_pc = 0x1002;
}

TEST_F(verify_test, the_bus_rows_show_the_first_64_accesses_and_all_are_counted) {
    // Distinct values let a row be traced to its index: word i holds 4000 + i.
    for (uint32_t i = 0; i < 70; i++) mem_write16(0x100000 + 2 * i, 0x4000 + i);
    interp.steps = {[] {
        interp_read16(0x100800);
        // The remaining 69 reads use the native addresses, yet the replay stays where the first
        // one failed. They are still recorded, which gives the count of 70 below.
        for (uint32_t i = 1; i < 70; i++) interp_read16(0x100000 + 2 * i);
        interp.pc = 0x1002;
    }};
    std::string report = verify(seventy_reads, 0x1000);
    EXPECT_EQ(verify_interp_count, 70u);
    EXPECT_EQ(verify_replay_index, 0u);  // a failed match does not advance
    std::vector<std::string> rows;
    size_t at = 0;
    // Four spaces before the word native occur in the access rows but not in the bus or register
    // lines, so this picks out the rows alone. Continuing from the row's end keeps the search
    // moving forward.
    while ((at = report.find("    native ", at)) != std::string::npos) {
        size_t end = report.find('\n', at);
        rows.push_back(report.substr(at, end - at));
        at = end;
    }
    ASSERT_EQ(rows.size(), 64u) << report;
    EXPECT_EQ(rows[0], "    native R16 $100000=4000         interp R16 $100800=0");
    // The last row is index 63: address $100000 + 126 = $10007E with value 4000 + 3F = 403F. The
    // six accesses after it are left out.
    EXPECT_EQ(rows[63], "    native R16 $10007E=403F         interp R16 $10007E=0");
    EXPECT_NE(report.find("  bus: interpreter read16 $100800 where native did read16 $100000\n"), std::string::npos);
}

// The system latches and the bank register written during a logged block
// change the moved-aside tables: the block's own later accesses see them at
// once, the live tables after the block, and the re-run's fetches from the
// point where it makes the same write.
uint8_t* live_page_0_in_block;
void latch_block() {
    // Has to be sampled inside the routine, because the live tables are filled again by the time
    // the test can look.
    live_page_0_in_block = read_page_table[0x10];
    instruction(20);  // MOVE.B D0,$3A0013: the game's own vectors
    mem_write8(0x3A0013, cpu_d[0]);
    instruction(20);  // MOVE.B D0,$3A001D: backup RAM writable
    mem_write8(0x3A001D, cpu_d[0]);
    instruction(16);  // MOVE.W $000000,D1
    // Read after the vector latch changed, so it must yield the program's word at 0 and no longer
    // the system ROM's.
    cpu_d[1] = mem_read16(0x000000);
    instruction(16);  // MOVE.W D1,$D00010
    // The write lands only because the backup RAM latch was opened two instructions earlier.
    mem_write16(0xD00010, cpu_d[1]);
    instruction(20);  // MOVE.B D0,$2FFFF0 with D0 = 1: bank 1
    mem_write8(0x2FFFF0, cpu_d[0]);
    instruction(16);  // MOVE.W $200000,D2
    // With bank 1 selected the window at $200000 shows the image from offset 0x200000; before the
    // switch it showed offset 0x100000.
    cpu_d[2] = mem_read16(0x200000);
    cpu_pc = 0x1024;
}

TEST_F(verify_test, latches_and_bank_switches_reach_the_rerun_as_they_happen_and_the_live_tables_after_the_block) {
    const uint16_t vector_word = image_word(system_rom(), 0);
    const uint16_t program_word = image_word(program_region(), 0);
    const uint16_t bank0_word = image_word(program_region(), 0x100000);
    const uint16_t bank1_word = image_word(program_region(), 0x200000);
    // If these words happened to be equal, the checks below could not tell the old mapping from
    // the new one.
    ASSERT_NE(program_word, vector_word);
    ASSERT_NE(bank1_word, bank0_word);
    cpu_d[0] = 1;
    // What the re-run fetches at 0 and at the window's start before each of
    // its six instructions' accesses.
    struct fetched {
        uint32_t page_0, window;
    };
    std::vector<fetched> fetches;
    // Braces evaluate left to right, so page 0 is fetched before the window. The shift keeps the
    // first word of the long, the one to compare with the bank words.
    auto fetch = [&fetches] { fetches.push_back({interp_fetch16(0x000000), interp_fetch32(0x200000) >> 16}); };
    const std::vector<std::function<void()>> accesses = {
        [] { interp_write8(0x3A0013, interp.d[0]); },
        [] { interp_write8(0x3A001D, interp.d[0]); },
        [] { interp.d[1] = interp_read16(0x000000); },
        [] { interp_write16(0xD00010, interp.d[1]); },
        [] { interp_write8(0x2FFFF0, interp.d[0]); },
        [] {
            interp.d[2] = interp_read16(0x200000);
            interp.pc = 0x1024;
        },
    };
    // Wraps each access so that the fetches come first and show the mapping left by the preceding
    // instructions. The access is copied into the step, while fetch is taken by reference and
    // outlives the verify call.
    for (const auto& access : accesses)
        interp.steps.push_back([&fetch, access] {
            fetch();
            access();
        });
    std::string report = verify(latch_block, 0x1000);
    EXPECT_EQ(report, "");
    EXPECT_EQ(live_page_0_in_block, nullptr);  // the block ran on empty tables
    EXPECT_EQ(cpu_d[1], program_word);
    EXPECT_EQ(cpu_d[2], bank1_word);
    // A switch shows up one row after the instruction that makes it. The first write changes page
    // 0 from row 1 on, and the bank write, the fifth instruction, changes the window in the last
    // row.
    const fetched expected_fetches[] = {{vector_word, bank0_word},  {program_word, bank0_word},
                                        {program_word, bank0_word}, {program_word, bank0_word},
                                        {program_word, bank0_word}, {program_word, bank1_word}};
    ASSERT_EQ(fetches.size(), 6u);
    for (size_t k = 0; k < fetches.size(); k++) {
        EXPECT_EQ(fetches[k].page_0, expected_fetches[k].page_0) << "instruction " << k;
        EXPECT_EQ(fetches[k].window, expected_fetches[k].window) << "instruction " << k;
    }
    // From here on the live tables are read, which must have taken over the changes made during
    // the block.
    EXPECT_EQ(mem_read16(0x000000), program_word);
    EXPECT_EQ(mem_read16(0x200000), bank1_word);
    EXPECT_EQ(mem_read16(0xD00010), program_word);  // the write reached backup RAM
    mem_write16(0xD00020, 0x5A5A);
    EXPECT_EQ(mem_read16(0xD00020), 0x5A5A);  // and it stays unlocked
    EXPECT_EQ(get_program_bank(), 0x100000u);
    // The two latch writes reach the device once each, without a repeat from the re-run. The bank
    // register write is not among the device calls.
    const std::vector<device_call> expected = {{io_write, 0x3A0013, 1}, {io_write, 0x3A001D, 1}};
    EXPECT_EQ(device_calls, expected);
}

// Long accesses as the routines make them, each against the interpreter's
// way of making the same access.
enum long_form { high_first, move_to_predecrement, wrapped_read };
long_form routine_form;
void long_block() {
    instruction(12);
    // Taken before A1 changes, since the predecrement case updates the register and then addresses
    // both words from the old value.
    uint32_t a = cpu_a[1];
    switch (routine_form) {
    case high_first:  // MOVE.L D0,(A1)
        mem_write16(a, cpu_d[0] >> 16);
        mem_write16(a + 2, cpu_d[0]);
        break;
    case move_to_predecrement:  // MOVE.L D0,-(A1): low word first
        cpu_a[1] = a - 4;
        // With A1 at $100100 this writes 4321 to $1000FE first and 8765 to $1000FC second.
        mem_write16(a - 2, cpu_d[0]);
        mem_write16(a - 4, cpu_d[0] >> 16);
        break;
    case wrapped_read:  // MOVE.L $FFFFFE,D2
        cpu_d[2] = uint32_t(mem_read16(0xFFFFFE)) << 16;
        // The sum is $1000000, one past the 24-bit address space, and the log is expected to show
        // it as $000000.
        cpu_d[2] |= mem_read16(0xFFFFFE + 2);
        break;
    }
    cpu_pc = 0x1002;
}

struct long_case {
    const char* name;
    long_form native;
    void (*interp_step)();
    std::vector<access_record> log;
    const char* bus;  // null: matches
};

TEST_F(verify_test, long_accesses_are_logged_as_two_words_in_the_order_made) {
    const uint16_t vector_word = image_word(system_rom(), 0);
    // The logs list write flag, size in bytes, address and value in the order made. The third case
    // writes the same two words to the same places as the second but high word first, and the
    // order alone makes it a mismatch.
    const long_case cases[] = {
        {"MOVE.L to (A1)", high_first, [] { interp_write32(interp.a[1], interp.d[0]); },
         {{1, 2, {0, 0}, 0x100100, 0x8765}, {1, 2, {0, 0}, 0x100102, 0x4321}}, nullptr},
        {"MOVE.L to -(A1)", move_to_predecrement,
         [] {
             interp.a[1] -= 4;
             interp_write16(interp.a[1] + 2, interp.d[0]);
             interp_write16(interp.a[1], interp.d[0] >> 16);
         },
         {{1, 2, {0, 0}, 0x1000FE, 0x4321}, {1, 2, {0, 0}, 0x1000FC, 0x8765}}, nullptr},
        {"MOVE.L to -(A1) against a high-first write", move_to_predecrement,
         [] {
             interp.a[1] -= 4;
             interp_write32(interp.a[1], interp.d[0]);
         },
         {{1, 2, {0, 0}, 0x1000FE, 0x4321}, {1, 2, {0, 0}, 0x1000FC, 0x8765}},
         "  bus: interpreter write16 $1000FC=8765 where native did write16 $1000FE=4321\n"},
        {"long read across the top of the address space", wrapped_read,
         [] { interp.d[2] = interp_read32_pcrel(0xFFFFFE); },
         {{0, 2, {0, 0}, 0xFFFFFE, 0xFFFF}, {0, 2, {0, 0}, 0x000000, vector_word}}, nullptr},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also brings page 0 back to the system ROM, which the wrapped read counts on for its
        // second word.
        SetUp();
        routine_form = c.native;
        cpu_d[0] = 0x87654321;
        cpu_a[1] = 0x100100;
        void (*step)() = c.interp_step;
        interp.steps = {[step] {
            step();
            interp.pc = 0x1002;
        }};
        std::string report = verify(long_block, 0x1000);
        // Has to stop the test on failure, since the loop below indexes the log by the expected
        // size.
        ASSERT_EQ(access_log_count, c.log.size());
        for (size_t i = 0; i < c.log.size(); i++) {
            EXPECT_EQ(access_log[i].is_write, c.log[i].is_write) << i;
            EXPECT_EQ(access_log[i].size, c.log[i].size) << i;
            EXPECT_EQ(access_log[i].address, c.log[i].address) << i;
            EXPECT_EQ(access_log[i].value, c.log[i].value) << i;
        }
        if (c.bus)
            EXPECT_NE(report.find(c.bus), std::string::npos) << report;
        else
            EXPECT_EQ(report, "");
    }
    // Looks at the state left by the final case, so the wrapped read has to stay last in the
    // table.
    EXPECT_EQ(cpu_d[2], 0xFFFF0000u | vector_word);
}

// MOVE.W (A0),D0, MOVE.L D0,(A1), MOVE.B D0,4(A1) and MOVE.W 2(A0),D1 with A0
// and A1 odd: the routines clear bit 0 of each word's address, the
// interpreter hands over the odd address, and the bus sees the same words.
void odd_block() {
    instruction(8);
    cpu_d[0] = (cpu_d[0] & 0xFFFF0000) | mem_read16(cpu_a[0]);
    instruction(12);
    mem_write16(cpu_a[1], cpu_d[0] >> 16);
    mem_write16(cpu_a[1] + 2, cpu_d[0]);
    instruction(12);
    // A byte access keeps its odd address: $10F203 + 4 = $10F207 receives 34, the low byte of D0.
    mem_write8(cpu_a[1] + 4, cpu_d[0]);
    instruction(12);
    cpu_d[1] = (cpu_d[1] & 0xFFFF0000) | mem_read16(cpu_a[0] + 2);
    cpu_pc = 0x100C;
}

TEST_F(verify_test, word_accesses_at_odd_addresses_match_the_even_words_the_bus_saw) {
    cpu_d[0] = 0x55550000;
    // Both are odd: $10F101 makes the first read land on $10F100, and $10F203 puts the long's
    // words at $10F202 and $10F204.
    cpu_a[0] = 0x10F101;
    cpu_a[1] = 0x10F203;
    mem_write16(0x10F100, 0x1234);
    mem_write16(0x10F102, 0x5678);
    interp.steps = {
        [] {
            interp.d[0] = (interp.d[0] & 0xFFFF0000) | interp_read16(interp.a[0]);
            interp.pc = 0x1002;
        },
        [] {
            interp_write32(interp.a[1], interp.d[0]);
            interp.pc = 0x1004;
        },
        [] {
            // The interpreter's side passes the byte already masked, whereas the routine hands
            // over D0 whole. The two still have to compare equal.
            interp_write8(interp.a[1] + 4, interp.d[0] & 0xFF);
            interp.pc = 0x1008;
        },
        [] {
            interp.d[1] = (interp.d[1] & 0xFFFF0000) | interp_read16(interp.a[0] + 2);
            interp.pc = 0x100C;
        },
    };
    EXPECT_EQ(verify(odd_block, 0x1000), "");
    EXPECT_EQ(verify_mismatch_count, 0u);
    EXPECT_EQ(cpu_d[1], 0x5678u);
    EXPECT_EQ(mem_read16(0x10F202), 0x5555u);
    EXPECT_EQ(mem_read16(0x10F204), 0x1234u);
    EXPECT_EQ(mem_read8(0x10F207), 0x34u);
    // The re-run's own records hold the even word addresses as well, although its steps passed odd
    // ones. The byte write at $10F207 is the exception.
    const uint32_t bus_saw[] = {0x10F100, 0x10F202, 0x10F204, 0x10F207, 0x10F102};
    ASSERT_EQ(verify_interp_count, 5u);
    for (int k = 0; k < 5; k++) EXPECT_EQ(verify_interp_log[k].address, bus_saw[k]) << k;
}

// 5,000 word copies in work RAM: 10,000 records, past two doublings.
void long_copy() {
    for (uint32_t i = 0; i < 5000; i++) {
        instruction(12);
        // The read is an argument and so happens before the write, which makes even records reads
        // and odd ones writes. Source and target are 0x8000 apart and 10,000 bytes long, so they
        // do not overlap.
        mem_write16(0x108000 + 2 * i, mem_read16(0x100000 + 2 * i));
    }
    cpu_pc = 0x1002;
}

TEST_F(verify_test, the_log_doubles_past_4096_records_and_keeps_them_all) {
    for (uint32_t i = 0; i < 5000; i++) mem_write16(0x100000 + 2 * i, 0x3000 + i);
    for (uint32_t i = 0; i < 5000; i++)
        interp.steps.push_back([i] {
            interp_write16(0x108000 + 2 * i, interp_read16(0x100000 + 2 * i));
            interp.pc = 0x1002;
        });
    EXPECT_EQ(verify(long_copy, 0x1000), "");
    EXPECT_EQ(access_log_count, 10000u);
    // 4096 doubles to 8192, which is still short of 10,000, and then to 16384.
    EXPECT_EQ(access_log_capacity, 16384u);
    // Every record was matched in turn, including those made after the log had grown.
    EXPECT_EQ(verify_replay_index, 10000u);
    EXPECT_EQ(access_log[0].address, 0x100000u);
    // Record 4095 is odd and so the write of copy 2047, the last one to fit before the first
    // doubling. Finding it intact shows that growing preserves the old records.
    EXPECT_EQ(access_log[4095].value, 0x3000u + 2047);
    EXPECT_EQ(access_log[9999].address, 0x108000u + 2 * 4999);
    EXPECT_EQ(mem_read16(0x108000 + 2 * 4999), 0x3000 + 4999);

    // A smaller block reuses the log as it is.
    interp = scripted_interp{};
    // SetUp is not repeated, so the log that the big block enlarged is still in place.
    start_copy_block();
    interp.steps = copy_script({});
    EXPECT_EQ(verify(copy_block, 0x1000), "");
    // The count starts again at zero for a new block, while the capacity stays at its grown size.
    EXPECT_EQ(access_log_count, 4u);
    EXPECT_EQ(access_log_capacity, 16384u);
}

}  // namespace
