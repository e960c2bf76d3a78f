// The routines translated from flow_cases.s, run on a small memory map:
// ownership, exits, deadline exits and clock and instruction totals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "case_fixture.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

// The return marker lies in the long just below this address, so a routine that leaves through a
// balanced RTS ends with A7 equal to it.
constexpr uint32_t stack_top = 0x10F000;
// A PC equal to this value shows that the routine got as far as its RTS.
constexpr uint32_t return_marker = 0x00ABCD00;

// The ROMs are mapped once for the whole suite, while the CPU state starts anew for each test.
// Tests that run several cases call SetUp again in between, because an RTS has popped the marker
// by then.
class routine_run : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_FLOW_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    // Clears the CPU state first, since the registers set afterwards are part of it. Of work RAM
    // only the marker's long is written, so a test must store whatever else it reads back.
    void SetUp() override {
        cpu_state = cpu_state_record{};
        cpu_s = 1;
        cpu_int_mask = 7;
        cpu_a[7] = stack_top - 4;
        write_long(stack_top - 4, return_marker);
        // With no deadline in reach, loops run to their own end unless the test lowers the target
        // after this.
        run_target_clock = INT64_MAX;
        video_writes.clear();
        video_write_lowers_target = false;
        interp_runs = 0;
    }

    static void write_long(uint32_t a, uint32_t v) { case_write_long(a, v); }
    static uint32_t read_long(uint32_t a) { return case_read_long(a); }

    using totals = case_totals;
    // The totals cover this call alone: tests that call twice without SetUp expect the second
    // call's clocks without the first's.
    static totals call_at(uint32_t address) { return case_call(address); }
};

TEST_F(routine_run, idle_loop_returns_at_the_target_with_its_own_address) {
    cpu_pc = 0x1000;
    run_until(1000);
    EXPECT_EQ(cpu_pc, 0x1000u);
    EXPECT_EQ(cpu_clock, 1000);
    // One pass of the loop is a single branch of 10 clocks, so 1000 clocks hold 100 instructions.
    EXPECT_EQ(native_instr_count, 100u);
    // A target that is no multiple of 10 is passed by one iteration at most.
    run_until(1005);
    EXPECT_EQ(cpu_clock, 1010);
    EXPECT_EQ(interp_runs, 0);
}

TEST_F(routine_run, moveq_and_dbra_loop_own_both_addresses) {
    // The loop head must be an entry of the same routine, because a deadline exit leaves the PC
    // there and the run resumes from it.
    EXPECT_EQ(find_routine(0x1100), find_routine(0x1102));
    totals t = call_at(0x1100);
    // MOVEQ 4, four ADDQ.L 8, three DBRA loops 10, the expiry 14, RTS 16.
    EXPECT_EQ(t.clocks, 4 + 4 * 8 + 3 * 10 + 14 + 16);
    // One MOVEQ, four ADDQ, four DBRA and one RTS.
    EXPECT_EQ(t.instructions, 10u);
    EXPECT_EQ(cpu_d[1], 4u);
    // DBRA stops when the counter word goes from 0 to -1; the upper word is still the zero that
    // MOVEQ left.
    EXPECT_EQ(cpu_d[0], 0xFFFFu);
    EXPECT_EQ(cpu_pc, return_marker);
}

TEST_F(routine_run, dbra_loop_deadline_exits_to_the_loop_head_and_resumes_there) {
    // MOVEQ's 4 clocks already pass this target, but the deadline is looked at only on the
    // backward branch, so one full pass still runs: 4 + 8 + 10 = 22.
    run_target_clock = 1;
    totals t = call_at(0x1100);
    EXPECT_EQ(cpu_pc, 0x1102u);
    EXPECT_EQ(t.clocks, 4 + 8 + 10);
    EXPECT_EQ(t.instructions, 3u);
    EXPECT_EQ(cpu_d[0] & 0xFFFF, 2u);
    run_target_clock = INT64_MAX;
    t = call_at(0x1102);
    // Three passes are left, of which the last ends in the expiry, so DBRA branches back only
    // twice. D1 reaches 4 from one pass before the exit and three after it.
    EXPECT_EQ(t.clocks, 3 * 8 + 2 * 10 + 14 + 16);
    EXPECT_EQ(cpu_d[1], 4u);
    EXPECT_EQ(cpu_pc, return_marker);
}

TEST_F(routine_run, jsr_pushes_an_owned_return_address) {
    totals t = call_at(0x1200);
    EXPECT_EQ(t.clocks, 20);
    EXPECT_EQ(t.instructions, 1u);
    EXPECT_EQ(cpu_pc, 0x1300u);
    EXPECT_EQ(cpu_a[7], stack_top - 8);
    // The JSR is six bytes long, so the pushed address is 0x1200 + 6. The same routine owns that
    // address, which lets the return enter it again.
    EXPECT_EQ(read_long(stack_top - 8), 0x1206u);
    EXPECT_EQ(find_routine(0x1206), find_routine(0x1200));
    // The subroutine returns there through the scheduler.
    cpu_pc = 0x1300;
    run_until(cpu_clock + 40);
    EXPECT_EQ(cpu_d[2], 7u);
    // Two returns have popped their longs, the subroutine's and the one at 0x1206, taking A7 from
    // stack_top - 8 to stack_top.
    EXPECT_EQ(cpu_a[7], stack_top + 0u);
    EXPECT_GT(interp_runs, 0);  // the return marker has no routine
}

TEST_F(routine_run, return_address_that_is_a_root_belongs_to_its_own_routine) {
    // A root starts a routine of its own even where it is also a return address, so the caller's
    // routine ends before it. The pushed address is the same either way.
    EXPECT_NE(find_routine(0x1C08), find_routine(0x1C00));
    EXPECT_EQ(find_routine(0x1C10), find_routine(0x1C08));
    call_at(0x1C00);
    EXPECT_EQ(read_long(cpu_a[7]), 0x1C08u);
}

TEST_F(routine_run, backward_branch_into_another_routine_runs_its_own_copy) {
    ASSERT_NE(find_routine(0x1410), find_routine(0x1400));
    // The sum is 33, one clock past the end of the loop's first pass at 32. The check there lets a
    // second pass run, and the exit comes at 50.
    run_target_clock = 4 + 10 + 8 + 10 + 1;
    totals t = call_at(0x1410);
    // MOVEQ, BRA.W back, then the copy of the loop until the deadline.
    EXPECT_EQ(cpu_pc, 0x1400u);
    EXPECT_EQ(t.clocks, 4 + 10 + 2 * (8 + 10));
    EXPECT_EQ(cpu_d[1], 7u);
}

TEST_F(routine_run, backward_branch_to_a_jmp_checks_the_deadline_first) {
    cpu_a[2] = 0x0ABCDE;
    // The branch's 10 clocks are past a target of 0, so the routine must leave with the PC on the
    // JMP and not yet follow A2. The second call, without a deadline, does both instructions.
    run_target_clock = 0;
    totals t = call_at(0x1D02);
    EXPECT_EQ(cpu_pc, 0x1D00u);
    EXPECT_EQ(t.clocks, 10);
    run_target_clock = INT64_MAX;
    t = call_at(0x1D02);
    EXPECT_EQ(cpu_pc, 0x0ABCDEu);
    EXPECT_EQ(t.clocks, 10 + 8);
    EXPECT_EQ(t.instructions, 2u);
}

TEST_F(routine_run, code_without_backward_branches_runs_past_the_deadline_to_its_exit) {
    // The target is reached before the first instruction, yet both instructions run: a forward
    // branch makes no deadline check.
    run_target_clock = 0;
    cpu_z = 1;
    totals t = call_at(0x1600);
    EXPECT_EQ(cpu_pc, return_marker);
    EXPECT_EQ(t.instructions, 2u);
}

TEST_F(routine_run, branch_to_an_odd_address_exits_with_it_unmasked) {
    cpu_z = 1;
    totals t = call_at(0x1500);
    // The PC keeps bit 0; 0x1502 here would mean that the exit had rounded the address down.
    EXPECT_EQ(cpu_pc, 0x1503u);
    EXPECT_EQ(t.clocks, 10);
    // The first call popped nothing, so the marker is still on the stack for this RTS.
    cpu_z = 0;
    t = call_at(0x1500);
    EXPECT_EQ(cpu_pc, return_marker);
    EXPECT_EQ(t.clocks, 8 + 16);
}

TEST_F(routine_run, branch_clocks_taken_and_not_taken) {
    struct branch_case {
        uint32_t address;
        uint8_t z;
        int64_t clocks;  // with the RTS that follows
    };
    const branch_case cases[] = {
        {0x1600, 1, 10 + 16},  // BEQ.B taken
        {0x1600, 0, 8 + 16},   // BEQ.B not taken
        {0x1700, 0, 10 + 16},  // BNE.W taken
        {0x1700, 1, 12 + 16},  // BNE.W not taken
    };
    for (const branch_case& b : cases) {
        // Puts A7 back on the marker that the previous case's RTS popped.
        SetUp();
        cpu_z = b.z;
        totals t = call_at(b.address);
        EXPECT_EQ(t.clocks, b.clocks) << std::hex << b.address << " z=" << int(b.z);
        EXPECT_EQ(t.instructions, 2u);
        EXPECT_EQ(cpu_pc, return_marker);
    }
}

TEST_F(routine_run, dbra_with_counter_zero_falls_through_and_keeps_the_upper_word) {
    cpu_d[0] = 0x12340000;
    totals t = call_at(0x1800);
    EXPECT_EQ(t.clocks, 14 + 16);
    EXPECT_EQ(cpu_d[0], 0x1234FFFFu);
    SetUp();
    // The DBRA branches to itself: a counter of 1 gives one taken branch of 10 clocks and then the
    // expiry of 14.
    cpu_d[0] = 1;
    t = call_at(0x1800);
    EXPECT_EQ(t.clocks, 10 + 14 + 16);
    EXPECT_EQ(cpu_d[0], 0xFFFFu);
}

TEST_F(routine_run, long_to_predecrement_writes_low_word_first_with_the_whole_cost) {
    cpu_d[0] = 0x11112222;
    // Pointing A1 at the video registers makes the double record each word's address, value and
    // clock in the order written: 0x3C000E first, then 0x3C000C.
    cpu_a[1] = 0x3C0010;
    call_at(0x1A00);
    ASSERT_EQ(video_writes.size(), 2u);
    EXPECT_EQ(video_writes[0].address, 0x3C000Eu);
    EXPECT_EQ(video_writes[0].value, 0x2222u);
    EXPECT_EQ(video_writes[1].address, 0x3C000Cu);
    EXPECT_EQ(video_writes[1].value, 0x1111u);
    // Both words see the clock with MOVE.L Dn,-(An)'s 12 already added.
    EXPECT_EQ(video_writes[0].clock, 12);
    EXPECT_EQ(video_writes[1].clock, 12);
    EXPECT_EQ(cpu_a[1], 0x3C000Cu);
}

TEST_F(routine_run, devices_see_both_totals_of_every_instruction_begun) {
    cpu_a[1] = 0x3C0000;
    totals t = call_at(0x1B80);
    // MOVEQ 4, MOVE.W Dn,(An) 8, SUBQ.W 4, BNE 10 taken and 8 not, RTS 16.
    ASSERT_EQ(video_writes.size(), 2u);
    EXPECT_EQ(video_writes[0].value, 2u);
    EXPECT_EQ(video_writes[0].clock, 4 + 8);
    EXPECT_EQ(video_writes[0].instructions, 2u);
    EXPECT_EQ(video_writes[1].value, 1u);
    // The second store comes after MOVEQ, the first store, SUBQ and a taken BNE, and counts its
    // own 8 clocks: 34 in all, as the fifth instruction.
    EXPECT_EQ(video_writes[1].clock, 4 + 8 + 4 + 10 + 8);
    EXPECT_EQ(video_writes[1].instructions, 5u);
    EXPECT_EQ(t.clocks, 4 + 2 * (8 + 4) + 10 + 8 + 16);
    EXPECT_EQ(t.instructions, 8u);
}

TEST_F(routine_run, pea_pushes_high_word_first) {
    cpu_a[4] = 0x12345678;
    // A7 itself points at the video registers, so the push is recorded. Its word order is the
    // reverse of MOVE.L to -(An): 0x3C000C comes before 0x3C000E. Where the RTS then goes is not
    // checked.
    cpu_a[7] = 0x3C0010;
    call_at(0x1B40);
    ASSERT_GE(video_writes.size(), 2u);
    EXPECT_EQ(video_writes[0].address, 0x3C000Cu);
    EXPECT_EQ(video_writes[0].value, 0x1234u);
    EXPECT_EQ(video_writes[1].address, 0x3C000Eu);
    EXPECT_EQ(video_writes[1].value, 0x5678u);
    EXPECT_EQ(video_writes[0].clock, 12);
    EXPECT_EQ(video_writes[1].clock, 12);
}

TEST_F(routine_run, link_and_unlk_build_and_drop_a_frame) {
    cpu_a[6] = 0x11223344;
    cpu_a[7] = stack_top - 8;
    // The RTS after LINK A6,#-8 pops from the new frame; only LINK's own
    // work is checked.
    totals t = call_at(0x2260);
    EXPECT_EQ(t.clocks, 16 + 16);
    EXPECT_EQ(read_long(stack_top - 12), 0x11223344u);
    EXPECT_EQ(cpu_a[6], stack_top - 12);
    // LINK pushes A6 at stack_top - 12 and takes 8 more bytes, to stack_top - 20; the RTS leaves
    // A7 at stack_top - 16.
    EXPECT_EQ(cpu_a[7], stack_top - 12 - 8 + 4);  // the frame, less the RTS's pop

    SetUp();
    // UNLK takes A7 from A6, so the saved A6 has to lie at stack_top - 8, directly below the
    // marker.
    cpu_a[6] = stack_top - 8;
    write_long(stack_top - 8, 0x55667788);
    t = call_at(0x2280);
    EXPECT_EQ(t.clocks, 12 + 16);
    EXPECT_EQ(cpu_a[6], 0x55667788u);
    EXPECT_EQ(cpu_a[7], stack_top);  // UNLK left A7 at the marker, RTS popped it
    EXPECT_EQ(cpu_pc, return_marker);
}

TEST_F(routine_run, device_write_that_lowers_the_target_ends_the_loop) {
    cpu_a[1] = 0x3C0000;
    // The target starts at INT64_MAX and drops during the write, so the loop ends only if the
    // routine reads the target again at its backward branch instead of keeping a copy from its
    // entry.
    video_write_lowers_target = true;
    totals t = call_at(0x1B00);
    EXPECT_EQ(cpu_pc, 0x1B00u);
    EXPECT_EQ(t.clocks, 8 + 10);
    EXPECT_EQ(video_writes.size(), 1u);
}

TEST_F(routine_run, instruction_clocks) {
    struct clock_case {
        uint32_t address;
        int clocks;
        const char* text;
    };
    const clock_case cases[] = {
        {0x2000, 12, "MOVE.W (d16,An),Dn"},   {0x2020, 12, "MOVE.W Dn,(d16,An)"},
        {0x2040, 14, "MOVE.W (d8,PC,Dn.W),Dn"}, {0x2060, 28, "MOVE.L (d16,An),(d16,An)"},
        {0x2080, 20, "MOVE.L #imm,(An)+"},    {0x20A0, 16, "MOVEA.L (d16,An),An"},
        {0x20C0, 14, "TST.B (d8,An,Dn.W)"},   {0x20E0, 8, "ADDQ.W #1,An"},
        {0x2100, 16, "ADDQ.W #1,(d16,An)"},   {0x2120, 8, "LEA (d16,An),An"},
        {0x2140, 8, "LEA (d16,PC),An"},       {0x2160, 6, "CMP.L Dn,Dn"},
        {0x2180, 8, "CMP.W (An),Dn"},         {0x21A0, 8, "SUBQ.L #1,Dn"},
        {0x21C0, 4, "NOP"},                   {0x21E0, 4, "MOVEQ"},
        {0x2200, 14, "MOVE.L -(An),Dn"},      {0x2220, 6, "CMPA.W Dn,An"},
        {0x2240, 8, "MOVE.B (A7)+,Dn"},
    };
    for (const clock_case& c : cases) {
        SetUp();
        cpu_a[0] = 0x108000;
        // MOVE.B (A7)+ steps A7 by 2 before the RTS pops.
        if (c.address == 0x2240) cpu_a[7] = stack_top - 6;
        totals t = call_at(c.address);
        // Each case is one instruction and an RTS, whose 16 clocks are added here so that the
        // table holds the instruction's cost alone.
        EXPECT_EQ(t.clocks, c.clocks + 16) << c.text;
        EXPECT_EQ(t.instructions, 2u) << c.text;
        EXPECT_EQ(cpu_pc, return_marker) << c.text;
    }
}

TEST_F(routine_run, exit_clocks_and_targets) {
    struct exit_case {
        uint32_t address;
        int64_t clocks;  // including take_exception's 34 for the exceptions
        uint32_t pc;
        const char* text;
    };
    const exit_case cases[] = {
        {0x2400, 8, 0x0ABCDEu, "JMP (An)"},
        {0x2420, 14, 0x2424u + 6, "JMP (d8,PC,Dn.W)"},
        {0x2440, 20, 0x1300u, "JSR (xxx).L"},
        {0x2460, 18, 0x1300u, "BSR.W"},
        {0x2480, 16, return_marker, "RTS"},
        {0x24C0, 0 + 34, 0, "ILLEGAL"},
        {0x24E0, 4 + 34, 0, "line A"},
        {0x2500, 0 + 34, 0, "line F"},
    };
    for (const exit_case& c : cases) {
        SetUp();
        cpu_a[2] = 0x0ABCDE;
        // The index for the PC-relative JMP: its base 0x2424 plus 6 gives 0x242A.
        cpu_d[0] = 6;
        totals t = call_at(c.address);
        EXPECT_EQ(t.clocks, c.clocks) << c.text;
        // The exit instruction is the last one counted; nothing at the target runs within the
        // call.
        EXPECT_EQ(t.instructions, 1u) << c.text;
        EXPECT_EQ(cpu_pc, c.pc) << c.text;
    }
}

TEST_F(routine_run, exception_exits_stack_the_words_own_address) {
    call_at(0x24E0);
    EXPECT_EQ(cpu_a[7], stack_top - 4 - 6);
    // The frame is a status word with the PC's long 2 bytes above it. The PC is that of the line A
    // word itself, not 0x24E2 after it.
    EXPECT_EQ(read_long(cpu_a[7] + 2), 0x24E0u);
}

TEST_F(routine_run, rte_and_rtr_pop_six_bytes) {
    // Frame: status word, then the return address.
    cpu_a[7] = stack_top - 6;
    // A status word of 0 clears S, so RTE also swaps the stacks: A7 becomes the user stack
    // 0x10E000, and the supervisor pointer, six bytes higher at stack_top, goes to cpu_other_sp.
    mem_write16(stack_top - 6, 0x0000);
    write_long(stack_top - 4, 0x3000);
    cpu_other_sp = 0x10E000;
    totals t = call_at(0x24A0);
    EXPECT_EQ(t.clocks, 20);
    EXPECT_EQ(cpu_pc, 0x3000u);
    EXPECT_EQ(cpu_s, 0);
    EXPECT_EQ(cpu_a[7], 0x10E000u);
    EXPECT_EQ(cpu_other_sp, stack_top);

    SetUp();
    cpu_a[7] = stack_top - 6;
    // A mask other than SetUp's 7 is needed here, because the stacked high byte 0xFF would also
    // give 7 if RTR loaded it.
    cpu_int_mask = 5;
    mem_write16(stack_top - 6, 0xFF15);  // only X and C of the low byte
    write_long(stack_top - 4, 0x3002);
    t = call_at(0x2520);
    EXPECT_EQ(t.clocks, 20);
    EXPECT_EQ(cpu_pc, 0x3002u);
    EXPECT_EQ(cpu_a[7], stack_top);
    EXPECT_EQ(cpu_x, 1);
    EXPECT_EQ(cpu_n, 0);
    EXPECT_EQ(cpu_z, 1);
    EXPECT_EQ(cpu_v, 0);
    EXPECT_EQ(cpu_c, 1);
    // RTR takes the condition codes from the low byte and leaves the system byte alone, so S and
    // the mask keep their values.
    EXPECT_EQ(cpu_s, 1);
    EXPECT_EQ(cpu_int_mask, 5);
}

TEST_F(routine_run, vector_tables_and_constant_call_targets_give_routines) {
    // Neither address is in the roots file.
    EXPECT_NE(find_routine(0x1E00), nullptr);    // the game's own bus-error vector
    EXPECT_NE(find_routine(0xC00200), nullptr);  // the system ROM's reset vector
    // A JSR into the system ROM's mirror exits with the mirror address; the
    // target's routine is made at the ROM's own address.
    totals t = call_at(0xC00100);
    EXPECT_EQ(cpu_pc, 0xC20180u);
    EXPECT_EQ(t.clocks, 20);
    EXPECT_EQ(find_routine(0xC20180), nullptr);
    // The JSR left its own return address on top of the stack; without a fresh start the next RTS
    // would pop that and not the marker.
    SetUp();
    t = call_at(0xC00180);
    EXPECT_EQ(cpu_d[0], 9u);
    EXPECT_EQ(cpu_pc, return_marker);
}

TEST_F(routine_run, branch_out_of_the_system_rom_is_a_constant_exit) {
    totals t = call_at(0xC00200);
    // The branch's base 0xC00204 less 0x8000, the farthest a word displacement reaches back, lies
    // below the ROM's start at 0xC00000.
    EXPECT_EQ(cpu_pc, 0xBF8204u);
    EXPECT_EQ(t.clocks, 4 + 10);
    EXPECT_EQ(cpu_d[0], 1u);
}

TEST_F(routine_run, every_instruction_of_a_sequence_runs_natively) {
    // MOVEQ, RESET and RTS: 4 + 132 + 16 clocks, nothing left to the
    // interpreter on the way.
    totals t = call_at(0x2600);
    EXPECT_EQ(cpu_pc, return_marker);
    EXPECT_EQ(t.clocks, 152);
    // RESET does not end the routine: one call counts all three instructions and reaches the
    // marker.
    EXPECT_EQ(t.instructions, 3u);
    EXPECT_EQ(cpu_d[0], 1u);
}

TEST_F(routine_run, entry_table_is_ascending_even_and_inside_the_regions) {
    ASSERT_GT(entry_count, 0u);
    for (uint64_t k = 0; k < entry_count; k++) {
        uint32_t a = entry_point_table[k].address;
        EXPECT_EQ(a & 1, 0u) << std::hex << a;
        // The ranges are the low program region from 0x80 up, the banked window and the system ROM
        // without its mirror from 0xC20000.
        bool inside = (a >= 0x80 && a <= 0x0FFFFF) || (a >= 0x200000 && a <= 0x2FFFFF) ||
                      (a >= 0xC00000 && a <= 0xC1FFFF);
        EXPECT_TRUE(inside) << std::hex << a;
        if (k > 0) {
            // Strictly less, so an address cannot appear twice.
            EXPECT_LT(entry_point_table[k - 1].address, a);
        }
    }
}

using routine_run_death = routine_run;

TEST_F(routine_run_death, entry_at_an_address_it_does_not_own_is_fatal) {
    recompiled_routine* routine = find_routine(0x1100);
    ASSERT_NE(routine, nullptr);
    // The low 24 bits equal a valid entry, so the routine must compare all 32 bits of the PC.
    // EXPECT_DEATH runs the call in a child process, which leaves this process free to go on.
    cpu_pc = 0x1100 + 0x1000000;
    EXPECT_DEATH(routine(), "fatal: recompiled routine entered at \\$1001100, which it does not contain");
    // This is the loop's DBRA, inside the routine's code but not one of its entries.
    cpu_pc = 0x1104;
    EXPECT_DEATH(routine(), "fatal: recompiled routine entered at \\$001104, which it does not contain");
    // A routine with a single entry has to make the check as well.
    recompiled_routine* single = find_routine(0x1000);
    cpu_pc = 0x1000 + 0x1000000;
    EXPECT_DEATH(single(), "fatal: recompiled routine entered at \\$1001000");
}

}  // namespace
