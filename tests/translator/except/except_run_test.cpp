// The exception and status-register routines of except_cases.s, one
// instruction at a time: frames, vectors, flags, stack pointers, the exits
// and the exact clock and instruction totals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "case_fixture.h"
#include "device_doubles.h"
#include "except_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;
constexpr uint32_t user_stack = 0x10E000;

uint32_t read_long(uint32_t a) { return case_read_long(a); }

class except_run : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_EXCEPT_ROM_DIR, except_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    void SetUp() override {
        cpu_state = cpu_state_record{};
        cpu_s = 1;
        cpu_int_mask = 7;
        cpu_a[7] = stack_top;
        cpu_other_sp = user_stack;
        run_target_clock = INT64_MAX;
        pending_irq = 0;
        interp_runs = 0;
    }
    void TearDown() override { pending_irq = 0; }

    using totals = case_totals;
    static totals call_at(uint32_t address) { return case_call(address); }
    static void set_flags(int x, int n, int z, int v, int c) {
        cpu_x = uint8_t(x), cpu_n = uint8_t(n), cpu_z = uint8_t(z), cpu_v = uint8_t(v), cpu_c = uint8_t(c);
    }
    static int flags() { return cpu_x << 4 | cpu_n << 3 | cpu_z << 2 | cpu_v << 1 | cpu_c; }
};

TEST_F(except_run, trap_15_stacks_the_next_address_and_enters_vector_47) {
    cpu_s = 0;
    cpu_t = 1;
    cpu_int_mask = 0;
    cpu_a[7] = user_stack;
    cpu_other_sp = stack_top;
    set_flags(1, 0, 1, 0, 1);
    totals t = call_at(0x2000);
    EXPECT_EQ(t.clocks, 4 + 34);
    EXPECT_EQ(t.instructions, 1u);
    EXPECT_EQ(cpu_pc, read_long(47 * 4));
    EXPECT_EQ(cpu_pc, 0x440u);
    EXPECT_EQ(cpu_s, 1);
    EXPECT_EQ(cpu_t, 0);
    EXPECT_EQ(cpu_int_mask, 0);
    EXPECT_EQ(cpu_a[7], stack_top - 6);
    EXPECT_EQ(cpu_other_sp, user_stack);
    EXPECT_EQ(mem_read16(stack_top - 6), 0x8015u);  // T kept, S clear, flags
    EXPECT_EQ(read_long(stack_top - 4), 0x2002u);
}

TEST_F(except_run, chk_against_a_constant_bound) {
    struct chk_case {
        uint32_t value;
        bool traps;
        int n_before, n_after, z_after;
    } cases[] = {
        {8, true, 1, 0, 0},       // above the bound: N cleared
        {0xFFFF, true, 0, 1, 0},  // negative: N set
        {0, false, 1, 1, 1},      // in range: N as it was, Z set
        {0, false, 0, 0, 1},
        {7, false, 1, 1, 0},
        {0x12340007, false, 0, 0, 0},  // only the low word counts
    };
    for (const chk_case& k : cases) {
        SCOPED_TRACE(k.value);
        SetUp();
        cpu_d[7] = k.value;
        set_flags(1, k.n_before, 0, 1, 1);
        totals t = call_at(0x2010);
        EXPECT_EQ(cpu_v, 0);
        EXPECT_EQ(cpu_c, 0);
        EXPECT_EQ(cpu_x, 1);
        EXPECT_EQ(cpu_n, k.n_after);
        EXPECT_EQ(cpu_z, k.z_after);
        EXPECT_EQ(cpu_d[7], k.value);
        if (k.traps) {
            EXPECT_EQ(t.clocks, 14 + 34);
            EXPECT_EQ(t.instructions, 1u);
            EXPECT_EQ(cpu_pc, 0x480u);  // vector 6 from the system ROM's table
            EXPECT_EQ(read_long(stack_top - 4), 0x2014u);
            EXPECT_EQ(mem_read16(stack_top - 6) & 0x1F, flags());
        } else {
            EXPECT_EQ(t.clocks, 14 + 16);  // then the RTS
            EXPECT_EQ(t.instructions, 2u);
            EXPECT_EQ(cpu_a[7], stack_top + 4);
        }
    }
}

TEST_F(except_run, trapv_traps_only_with_v_set) {
    cpu_v = 0;
    cpu_a[7] = stack_top - 4;
    mem_write16(stack_top - 4, 0);
    mem_write16(stack_top - 2, 0x1234);
    totals t = call_at(0x20D0);
    EXPECT_EQ(t.clocks, 4 + 16);
    EXPECT_EQ(cpu_pc, 0x1234u);
    SetUp();
    cpu_v = 1;
    t = call_at(0x20D0);
    EXPECT_EQ(t.clocks, 34);
    EXPECT_EQ(t.instructions, 1u);
    EXPECT_EQ(cpu_pc, 0x4A0u);
    EXPECT_EQ(read_long(stack_top - 4), 0x20D2u);
}

TEST_F(except_run, status_register_writes_end_the_routine_at_the_next_instruction) {
    struct sr_case {
        uint32_t address, next;
        int s_before;
        int clocks;
        int mask_after;
    } cases[] = {
        {0x2020, 0x2024, 1, 16, 0},  // MOVE #$2000,SR
        {0x2030, 0x2034, 1, 20, 7},  // ORI #$0700,SR
    };
    for (const sr_case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.address << " S=" << k.s_before);
        SetUp();
        cpu_int_mask = 3;
        cpu_s = uint8_t(k.s_before);
        if (!k.s_before) std::swap(cpu_a[7], cpu_other_sp);
        totals t = call_at(k.address);
        EXPECT_EQ(cpu_pc, k.next);
        EXPECT_EQ(t.clocks, k.clocks);
        EXPECT_EQ(t.instructions, 1u);
        EXPECT_EQ(cpu_int_mask, k.mask_after);
        EXPECT_EQ(cpu_s, 1);
        EXPECT_EQ(cpu_a[7], stack_top);  // the supervisor stack is active
        EXPECT_EQ(cpu_other_sp, user_stack);
        EXPECT_EQ(cpu_stopped, 0);
        EXPECT_NE(find_routine(k.next), nullptr);  // a resume point
    }
}

// A privileged instruction in user mode takes the privilege violation as
// the interpreter does: vector 8, its own address stacked, 34 clocks.
TEST_F(except_run, privileged_instructions_in_user_mode_take_the_privilege_violation) {
    for (uint32_t address : {0x2020u, 0x2030u, 0x2050u, 0x2060u}) {  // MOVE to SR, ORI to SR, MOVE USP both ways
        SCOPED_TRACE(::testing::Message() << std::hex << address);
        SetUp();
        cpu_int_mask = 3;
        cpu_s = 0;
        std::swap(cpu_a[7], cpu_other_sp);
        cpu_a[0] = 0x10A000;
        totals t = call_at(address);
        EXPECT_EQ(cpu_pc, 0x400u);
        EXPECT_EQ(t.clocks, 34);
        EXPECT_EQ(t.instructions, 1u);
        EXPECT_EQ(cpu_s, 1);
        EXPECT_EQ(cpu_int_mask, 3);
        EXPECT_EQ(cpu_a[7], stack_top - 6);
        EXPECT_EQ(read_long(stack_top - 4), address);
        EXPECT_EQ(cpu_other_sp, user_stack);
        EXPECT_EQ(cpu_a[0], 0x10A000u);
    }
}

TEST_F(except_run, interrupt_is_taken_before_the_instruction_after_the_mask_is_lowered) {
    pending_irq = 1;
    cpu_a[6] = 0x10C000;
    cpu_pc = 0x2020;
    run_until(16);  // the MOVE to SR alone
    EXPECT_EQ(cpu_pc, 0x2024u);
    EXPECT_EQ(cpu_clock, 16);
    EXPECT_EQ(cpu_int_mask, 0);
    // The next step enters the interrupt first; its handler logs the frame
    // and returns to the resume point with the mask raised.
    run_until(17);
    EXPECT_EQ(mem_read16(0x10BFFE), 0x2000u);
    EXPECT_EQ(read_long(0x10BFFA), 0x2024u);
    EXPECT_EQ(cpu_pc, 0x2024u);
    EXPECT_EQ(cpu_int_mask, 7);
    EXPECT_EQ(cpu_a[7], stack_top);
    EXPECT_EQ(native_instr_count, 1u + 4u);
}

TEST_F(except_run, stop_sets_the_mask_stops_and_resumes_after_itself) {
    cpu_int_mask = 0;
    totals t = call_at(0x2040);
    EXPECT_EQ(t.clocks, 4);
    EXPECT_EQ(t.instructions, 1u);
    EXPECT_EQ(cpu_stopped, 1);
    EXPECT_EQ(cpu_int_mask, 7);
    EXPECT_EQ(cpu_pc, 0x2044u);
    EXPECT_NE(find_routine(0x2044), nullptr);
    // Stopped: the scheduler lets the clock run to the target.
    run_until(1000);
    EXPECT_EQ(cpu_clock, 1000);
    EXPECT_EQ(cpu_pc, 0x2044u);
}

TEST_F(except_run, move_usp_in_either_mode) {
    struct usp_case {
        uint32_t address;
        int s;
        uint32_t a0_after, a7_after, other_after;
    } cases[] = {
        {0x2050, 1, user_stack, stack_top, user_stack},  // MOVE USP,A0
        {0x2060, 1, 0x10A000, stack_top, 0x10A000},      // MOVE A0,USP
    };
    for (const usp_case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.address << " S=" << k.s);
        SetUp();
        cpu_s = uint8_t(k.s);
        cpu_a[0] = k.address == 0x2060 ? 0x10A000 : 0;
        // The RTS pops from the active stack: give both stacks a return.
        mem_write16(stack_top, 0);
        mem_write16(stack_top + 2, 0x3000);
        mem_write16(0x10A000, 0);
        mem_write16(0x10A002, 0x3000);
        totals t = call_at(k.address);
        EXPECT_EQ(t.clocks, 4 + 16);
        EXPECT_EQ(cpu_pc, 0x3000u);
        EXPECT_EQ(cpu_a[0], k.a0_after);
        EXPECT_EQ(cpu_a[7], k.a7_after + 4);
        EXPECT_EQ(cpu_other_sp, k.other_after);
        EXPECT_EQ(cpu_s, k.s);
    }
}

TEST_F(except_run, condition_code_writes_keep_the_routine_going) {
    struct ccr_case {
        uint32_t address;
        int before, after;
        int clocks;
    } cases[] = {
        {0x2070, 0x0A, 0x0B, 20},  // ORI #$01: C set, the rest written back
        {0x2070, 0x1F, 0x1F, 20},
        {0x2080, 0x1F, 0x00, 20},  // ANDI #$E0: all clear
        {0x2090, 0x15, 0x11, 20},  // EORI #$04: Z inverted
        {0x2090, 0x0A, 0x0E, 20},
        {0x20B0, 0x00, 0x15, 12},  // MOVE D6,CCR: bits 4-0 of D6
    };
    for (const ccr_case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << k.address << " " << k.before);
        SetUp();
        cpu_t = 1;
        cpu_int_mask = 5;
        cpu_d[6] = 0xFFFF3FF5;
        set_flags(k.before >> 4 & 1, k.before >> 3 & 1, k.before >> 2 & 1, k.before >> 1 & 1, k.before & 1);
        mem_write16(stack_top, 0);
        mem_write16(stack_top + 2, 0x3000);
        totals t = call_at(k.address);
        EXPECT_EQ(flags(), k.after);
        EXPECT_EQ(t.clocks, k.clocks + 16);  // no exit before the RTS
        EXPECT_EQ(t.instructions, 2u);
        EXPECT_EQ(cpu_pc, 0x3000u);
        EXPECT_EQ(cpu_t, 1);
        EXPECT_EQ(cpu_s, 1);
        EXPECT_EQ(cpu_int_mask, 5);
    }
}

TEST_F(except_run, move_from_sr_keeps_the_upper_word_and_clears_the_unused_bits) {
    cpu_d[0] = 0xABCD1234;
    cpu_t = 1;
    cpu_int_mask = 5;
    set_flags(1, 1, 1, 1, 1);
    mem_write16(stack_top, 0);
    mem_write16(stack_top + 2, 0x3000);
    totals t = call_at(0x20A0);
    EXPECT_EQ(cpu_d[0], 0xABCDA51Fu);
    EXPECT_EQ(t.clocks, 6 + 16);
}

TEST_F(except_run, move_pop_to_sr_steps_a7_before_the_write) {
    mem_write16(stack_top, 0x0013);  // user mode, mask 0
    totals t = call_at(0x20C0);
    EXPECT_EQ(t.clocks, 16);
    EXPECT_EQ(cpu_pc, 0x20C2u);
    EXPECT_EQ(cpu_s, 0);
    EXPECT_EQ(cpu_int_mask, 0);
    EXPECT_EQ(flags(), 0x13);
    // The popped stack pointer went to the inactive slot.
    EXPECT_EQ(cpu_other_sp, stack_top + 2);
    EXPECT_EQ(cpu_a[7], user_stack);
}

TEST_F(except_run, reset_only_takes_its_time) {
    cpu_d[3] = 77;
    mem_write16(stack_top, 0);
    mem_write16(stack_top + 2, 0x3000);
    totals t = call_at(0x20E0);
    EXPECT_EQ(t.clocks, 132 + 16);
    EXPECT_EQ(t.instructions, 2u);
    EXPECT_EQ(cpu_d[3], 77u);
    EXPECT_EQ(cpu_s, 1);
    EXPECT_EQ(cpu_int_mask, 7);
}

}  // namespace
