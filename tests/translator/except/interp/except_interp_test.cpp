// The exception cases through the scheduler, once with the translated
// routines and once in the interpreter alone: the scheduler takes the
// interrupts between routines, the exceptions go through their handlers,
// and both runs must end in the same state. The clocks differ only by the
// exception costs that the routines charge their own way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "except_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;
constexpr uint32_t final_stop = 0x414;  // after the STOP of TRAP #1's handler

struct scheduler_case {
    uint32_t address;
    uint8_t irq_at_start;      // pending_irq bits from the start
    uint8_t irq_when_stopped;  // raised once the CPU has stopped short of the end
    int64_t extra_clocks;      // routines' clocks minus the interpreter's
    const char* text;
};

// Every case ends with TRAP #1. A TRAP and a line-A word cost the routines
// 4 clocks more than the interpreter; a CHK that traps 4 more plus its
// bound's addressing time, which the interpreter does not charge then.
const scheduler_case cases[] = {
    {0x1000, 0, 0, 4 * 4, "TRAP #15, #0, #3 in supervisor mode"},
    {0x1040, 0, 0, 2 * 4, "TRAP from user mode"},
    {0x1080, 0, 0, 4 + 2 * (4 + 4), "CHK #imm: above, negative, zero, at the bound"},
    {0x1100, 0, 0, 4 + (4 + 0) + (4 + 8) + (4 + 8), "CHK with register, memory, PC-relative and absolute bounds"},
    {0x1180, 0, 0, 4, "TRAPV with V set and clear"},
    {0x1200, 0, 0, 2 * 4, "illegal word, line A, line F"},
    {0x1240, 1, 0, 4, "status-register writes with level 1 pending"},
    {0x1300, 0, 2, 4, "STOP, then level 2"},
    {0x1340, 0, 0, 4, "MOVE USP in supervisor mode, then user mode"},
    {0x1380, 0, 0, 4, "condition-code writes and MOVE from SR"},
    {0x1400, 0, 0, 4, "RESET"},
};

struct end_state {
    cpu_state_record cpu;
    uint8_t ram[compare_ram_size];
};

class except_interp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_EXCEPT_ROM_DIR, except_descriptor); }
    static void TearDownTestSuite() {
        interp_only = 0;
        case_map_close();
    }

    static void start_state(const scheduler_case& c, bool flags_set) {
        compare_start_registers();
        cpu_d[1] = 0x0202;
        cpu_d[7] = 0;
        cpu_a[0] = 0x10C800;
        cpu_a[6] = 0x10C000;  // the handlers' log grows down from here
        cpu_a[7] = stack_top;
        cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = flags_set ? 1 : 0;
        cpu_pc = c.address;
        pending_irq = c.irq_at_start;
        compare_fill_ram();
    }

    // Steps the scheduler one routine (or one interpreted instruction) at a
    // time until the final STOP.
    static void run(const scheduler_case& c, bool interp_mode, bool flags_set, end_state& out) {
        interp_only = interp_mode ? 1 : 0;  // the interpreter-only mode of the scheduler
        start_state(c, flags_set);
        uint64_t interpreted = interp_instr_count;
        bool raised = false;
        for (int steps = 0; steps < 10000; steps++) {
            if (cpu_stopped) {
                if (!c.irq_when_stopped || raised) break;
                pending_irq |= c.irq_when_stopped;
                raised = true;
            }
            run_until(cpu_clock + 1);
        }
        EXPECT_EQ(cpu_stopped, 1);
        EXPECT_EQ(cpu_pc, final_stop);
        if (!interp_mode) {
            EXPECT_EQ(interp_instr_count, interpreted) << "an instruction was left to the interpreter";
            EXPECT_GT(native_instr_count, 0u);
        }
        out.cpu = cpu_state;
        std::memcpy(out.ram, compare_ram(), sizeof out.ram);
        pending_irq = 0;
    }
};

TEST_F(except_interp, routines_and_interpreter_agree_through_the_scheduler) {
    for (const scheduler_case& c : cases) {
        for (bool flags_set : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.text << (flags_set ? ", flags set" : ", flags clear"));
            static end_state native, interpreted;
            run(c, false, flags_set, native);
            run(c, true, flags_set, interpreted);
            compare_expect_registers(native.cpu, interpreted.cpu,
                                     compare_other_sp | compare_s | compare_t | compare_int_mask);
            compare_expect_ram(native.ram, interpreted.ram);
            EXPECT_EQ(native.cpu.cpu_clock - interpreted.cpu.cpu_clock, c.extra_clocks);
        }
    }
}

}  // namespace
