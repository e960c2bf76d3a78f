#include <gtest/gtest.h>

#include <cstring>

#include "interp_double.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"

namespace {

uint8_t page0[65536];
uint8_t stack_page[65536];  // 0x100000-0x10FFFF

void put16(uint8_t* page, uint32_t offset, uint16_t v) {
    page[offset] = uint8_t(v >> 8);
    page[offset + 1] = uint8_t(v);
}
uint16_t get16(const uint8_t* page, uint32_t offset) { return uint16_t(page[offset] << 8 | page[offset + 1]); }

int routine_calls;
uint32_t routine_seen_pc;
void routine_a() {
    routine_calls++;
    routine_seen_pc = cpu_pc;
    cpu_clock += 100;
    cpu_pc = 0x1000;  // back into code without a routine
}
void idle_routine() {
    // An idle loop of the routine form: a taken backward branch with the
    // deadline check.
    for (;;) {
        cpu_clock += 10;
        native_instr_count++;
        if (cpu_clock >= run_target_clock) {
            cpu_pc = 0x2000;
            return;
        }
    }
}
void lowering_routine() {
    cpu_clock += 20;
    bus_write16(0x3C000A, 0x0100);  // the program arms the video timer
    for (;;) {
        cpu_clock += 10;
        if (cpu_clock >= run_target_clock) {
            cpu_pc = 0x3000;
            return;
        }
    }
}

const entry_point table[] = {
    {0x000400, routine_a},   {0x002000, idle_routine}, {0x003000, lowering_routine},
    {0x200100, routine_a},   {0xC000B8, routine_a},    {0xC1FFFE, routine_a},
    {0x400000, routine_a},  // outside every region: ignored
};

struct scheduler_test : ::testing::Test {
    static void SetUpTestSuite() {
        register_entry_table(table, sizeof table / sizeof table[0], 0);
        registered_cpu_type = interp_double.cpu_type;
        registered_init_calls = interp_double.init_calls;
    }
    static inline uint32_t registered_cpu_type;
    static inline int registered_init_calls;
    void SetUp() override {
        push_state_to_interp();  // the scheduler forgets what the double held
        pull_state_from_interp();
        interp_double_reset();
        memset(&cpu_state, 0, sizeof cpu_state);
        memset(page0, 0, sizeof page0);
        memset(stack_page, 0, sizeof stack_page);
        for (auto& p : read_page_table) p = nullptr;
        for (auto& p : write_page_table) p = nullptr;
        read_page_table[0] = write_page_table[0] = page0;
        read_page_table[0x10] = write_page_table[0x10] = stack_page;
        for (int level = 1; level <= 7; level++) {
            put16(page0, 0x60 + 4 * level, 0);
            put16(page0, 0x62 + 4 * level, uint16_t(0x0500 + level * 0x10));
        }
        pending_irq = 0;
        interp_only = 0;
        verify_mode = 0;
        routine_calls = 0;
        program_bank_offset = 0;
        memset(miss_bitmap, 0, miss_bitmap_bytes);
        miss_count = 0;
        memset(profile_table, 0, sizeof profile_table);
        native_block_count = interp_instr_count = 0;
        cpu_s = 1;
        cpu_int_mask = 7;
        cpu_a[7] = 0x108000;
    }
};

TEST_F(scheduler_test, find_routine_follows_the_dispatch_rule) {
    struct { uint32_t pc; uint32_t bank; bool found; } cases[] = {
        {0x000400, 0, true},   {0x000401, 0, false},  {0x000402, 0, false},
        {0x200100, 0, true},   {0x200100, 0x100000, false},
        {0xC000B8, 0, true},   {0xC200B8, 0, false},  // mirror of the system ROM
        {0xC1FFFE, 0, true},   {0x01000400, 0, false}, {0xFF000400, 0, false},
        {0x400000, 0, false},
    };
    for (auto& c : cases) {
        program_bank_offset = c.bank;
        EXPECT_EQ(find_routine(c.pc) != nullptr, c.found) << std::hex << c.pc;
    }
    program_bank_offset = 0;
    EXPECT_EQ(registered_cpu_type, 1u);
    EXPECT_EQ(registered_init_calls, 1);
}

TEST_F(scheduler_test, target_at_or_below_the_clock_does_nothing) {
    cpu_clock = 500;
    cpu_int_mask = 0;
    pending_irq = 4;
    cpu_pc = 0x400;
    run_until(500);
    EXPECT_EQ(run_target_clock, 500);
    EXPECT_EQ(cpu_clock, 500);
    EXPECT_EQ(cpu_int_mask, 0);
    EXPECT_EQ(routine_calls, 0);
}

TEST_F(scheduler_test, interrupt_entry_against_the_mask) {
    struct { uint8_t pending; uint8_t mask; int taken; } cases[] = {
        {4, 2, 3}, {4, 3, 0}, {3, 0, 2}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0},
    };
    for (auto& c : cases) {
        SetUp();
        cpu_pc = 0x002000;  // idle routine: runs to the target
        cpu_int_mask = c.mask;
        cpu_s = 0;
        cpu_a[7] = 0x100800;      // user stack
        cpu_other_sp = 0x108000;  // supervisor stack
        cpu_z = 1;
        pending_irq = c.pending;
        run_until(1);
        if (c.taken) {
            EXPECT_EQ(cpu_int_mask, c.taken);
            EXPECT_EQ(cpu_s, 1);
            EXPECT_EQ(cpu_a[7], 0x108000u - 6);
            EXPECT_EQ(cpu_other_sp, 0x100800u);
            // frame: old SR, then the return address, high word first
            EXPECT_EQ(get16(stack_page, 0x8000 - 6), uint16_t(c.mask << 8 | 0x04));
            EXPECT_EQ(get16(stack_page, 0x8000 - 4), 0x0000);
            EXPECT_EQ(get16(stack_page, 0x8000 - 2), 0x2000);
            // the handler has no routine: the interpreter got it
            EXPECT_EQ(interp_double.regs[interp_reg_pc], uint32_t(0x0500 + c.taken * 0x10));
            EXPECT_EQ(cpu_clock, 44);  // the miss path ran nothing past the target
            EXPECT_EQ(pending_irq, c.pending);  // no acknowledge cycle
        } else {
            EXPECT_EQ(cpu_int_mask, c.mask);
            EXPECT_EQ(cpu_a[7], 0x100800u);
            EXPECT_GE(cpu_clock, 1);
        }
    }
}

TEST_F(scheduler_test, stopped_cpu) {
    cpu_stopped = 1;
    cpu_int_mask = 3;
    pending_irq = 4;  // level 3, not above the mask
    cpu_pc = 0x002000;
    run_until(1000);
    EXPECT_EQ(cpu_clock, 1000);
    EXPECT_EQ(cpu_stopped, 1);

    cpu_int_mask = 2;  // now it is taken, the stop ends and the handler runs
    put16(page0, 0x6E, 0x2000);  // level 3 handler: the idle routine
    run_until(2000);
    EXPECT_EQ(cpu_stopped, 0);
    EXPECT_EQ(cpu_int_mask, 3);
    EXPECT_GE(cpu_clock, 2000);
    EXPECT_EQ(cpu_pc, 0x2000u);
    EXPECT_EQ(native_block_count, 1u);
}

TEST_F(scheduler_test, routine_called_with_its_entry_address) {
    cpu_pc = 0x400;
    interp_double.pcs = {0x1002, 0x1004, 0x2000};  // then the idle routine takes over
    interp_double.clocks_per_call = 4;
    run_until(400);
    EXPECT_EQ(routine_calls, 1);
    EXPECT_EQ(routine_seen_pc, 0x400u);
    EXPECT_EQ(native_block_count, 2u);
    EXPECT_EQ(interp_instr_count, 3u);
    ASSERT_EQ(miss_count, 1u);
    EXPECT_EQ(miss_list[0], 0x1000u);
    EXPECT_GE(cpu_clock, 400);
}

TEST_F(scheduler_test, lowered_target_ends_the_run_early) {
    cpu_pc = 0x3000;
    run_until(10000);
    EXPECT_EQ(run_target_clock, 50);
    EXPECT_EQ(cpu_clock, 50);
    // a later clock changes nothing
    run_target_clock = 100;
    lower_run_target(200);
    EXPECT_EQ(run_target_clock, 100);
    EXPECT_EQ(interp_double.end_slice_calls, 0);
}

TEST_F(scheduler_test, miss_path_records_non_sequential_steps) {
    struct {
        std::vector<uint32_t> pcs;
        std::vector<uint32_t> recorded;
    } cases[] = {
        {{0x1002, 0x100A}, {0x1000}},
        {{0x100C}, {0x1000, 0x100C}},
        {{0x0FFE}, {0x1000, 0x0FFE}},
        {{0x1003, 0x1005, 0xC200B8}, {0x1000, 0xC200B8}},  // odd ones are not listed
    };
    for (auto& c : cases) {
        SetUp();
        cpu_pc = 0x1000;
        interp_double.pcs = c.pcs;
        interp_double.clocks_per_call = 4;
        run_until(int64_t(4 * c.pcs.size()));
        ASSERT_EQ(miss_count, c.recorded.size());
        for (size_t i = 0; i < c.recorded.size(); i++) EXPECT_EQ(miss_list[i], c.recorded[i]);
        for (int32_t b : interp_double.budgets) EXPECT_EQ(b, 1);
        EXPECT_EQ(interp_instr_count, c.pcs.size());
    }
}

TEST_F(scheduler_test, odd_and_other_bank_addresses_run_unrecorded) {
    program_bank_offset = 0x100000;
    cpu_pc = 0x200100;
    interp_double.pcs = {0x200102};
    interp_double.clocks_per_call = 4;
    run_until(4);
    EXPECT_EQ(routine_calls, 0);
    EXPECT_EQ(miss_count, 0u);

    SetUp();
    cpu_pc = 0x1001;
    interp_double.pcs = {0x1003};
    interp_double.clocks_per_call = 4;
    run_until(4);
    EXPECT_EQ(miss_count, 0u);
}

TEST_F(scheduler_test, interpreter_only_runs_slices) {
    interp_only = 1;
    cpu_pc = 0x400;  // has a routine, but it is never called
    run_until(250000);
    EXPECT_EQ(interp_double.budgets, (std::vector<int32_t>{100000, 100000, 50000}));
    EXPECT_EQ(routine_calls, 0);
    EXPECT_EQ(miss_count, 0u);
    EXPECT_EQ(interp_instr_count, 0u);
}

TEST_F(scheduler_test, hand_over_moves_the_whole_state) {
    cpu_s = 1;
    cpu_int_mask = 5;
    cpu_x = cpu_c = 1;
    for (int i = 0; i < 8; i++) cpu_d[i] = 0x100 + i, cpu_a[i] = 0x200 + i;
    cpu_other_sp = 0x7777;
    cpu_pc = 0x1234;
    cpu_stopped = 1;
    pending_irq = 2;
    push_state_to_interp();
    EXPECT_EQ(interp_double.set_reg_order.front(), interp_reg_sr);  // mode first
    EXPECT_EQ(interp_double.regs[interp_reg_sr], 0x2511u);
    EXPECT_EQ(interp_double.regs[interp_reg_usp], 0x7777u);
    EXPECT_EQ(interp_double.stopped, 1);
    EXPECT_EQ(interp_double.irq, 2);
    EXPECT_EQ(interp_owns_cpu, 1);

    lower_run_target(run_target_clock - 1);
    EXPECT_EQ(interp_double.end_slice_calls, 1);
    pending_irq = 4;
    refresh_interp_irq();
    EXPECT_EQ(interp_double.irq, 3);

    interp_double.regs[interp_reg_sr] = 0x0004;  // user mode, Z
    interp_double.regs[interp_reg_isp] = 0x9999;
    interp_double.regs[interp_reg_pc] = 0x4444;
    interp_double.stopped = 0;
    pull_state_from_interp();
    EXPECT_EQ(interp_owns_cpu, 0);
    EXPECT_EQ(cpu_s, 0);
    EXPECT_EQ(cpu_z, 1);
    EXPECT_EQ(cpu_x, 0);
    EXPECT_EQ(cpu_other_sp, 0x9999u);
    EXPECT_EQ(cpu_pc, 0x4444u);
    EXPECT_EQ(cpu_stopped, 0);
    EXPECT_EQ(cpu_d[7], 0x107u);

    pending_irq = 1;
    refresh_interp_irq();  // the interpreter no longer holds the state
    EXPECT_EQ(interp_double.irq, 3);
}

// Between misses the interpreter keeps the registers it handed back; a miss
// reloads them only when cpu_state has changed since, or when something else
// (a verification re-run) has run the interpreter in between. The stopped
// state and the interrupt level are handed over every time.
TEST_F(scheduler_test, miss_path_reloads_registers_only_when_they_changed) {
    interp_only = 1;
    cpu_int_mask = 2;
    cpu_pc = 0x1000;
    cpu_d[3] = 0x33;
    auto miss = [](int64_t target, int level) {
        interp_double.set_reg_order.clear();
        pending_irq = uint8_t(level ? 1 << (level - 1) : 0);
        run_until(target);
    };
    miss(100, 0);
    EXPECT_EQ(interp_double.set_reg_order.size(), 19u);  // SR, D0-A7, other SP, PC
    EXPECT_EQ(interp_double.regs[3], 0x33u);

    interp_double.stopped = 1;
    miss(200, 2);  // nothing changed: no register is loaded, the rest is
    EXPECT_TRUE(interp_double.set_reg_order.empty());
    EXPECT_EQ(interp_double.stopped, 0);
    EXPECT_EQ(interp_double.irq_calls.back(), 2);

    cpu_d[3] = 0x34;  // a routine or the frame loop changed a register
    miss(300, 0);
    EXPECT_EQ(interp_double.set_reg_order.size(), 19u);
    EXPECT_EQ(interp_double.regs[3], 0x34u);

    miss(400, 3);  // an interrupt entry moves PC, SR and A7
    EXPECT_EQ(interp_double.set_reg_order.size(), 19u);
    EXPECT_EQ(interp_double.regs[interp_reg_pc], 0x0530u);
    EXPECT_EQ(interp_double.regs[interp_reg_sr], 0x2300u);

    // A re-run that diverges, then the state put back as it was: the
    // interpreter no longer holds it.
    {
        uint32_t d3 = cpu_d[3];
        push_state_to_interp();
        interp_double.regs[3] = 0xDEAD;
        pull_state_from_interp();
        cpu_d[3] = d3;
    }
    miss(500, 0);
    EXPECT_EQ(interp_double.set_reg_order.size(), 19u);
    EXPECT_EQ(interp_double.regs[3], 0x34u);
}

}  // namespace
