// The routines of flow_cases.s and sys_cases.s against the interpreter:
// from the same state, as many interpreted instructions as a routine call
// ran must give the same registers, flags, work RAM and device writes,
// and the same clocks wherever both count them alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;

using end_state = compare_end;

// One routine entry to compare. An address may appear more than once with different budgets, as
// 0x1100 does, to end the same loop by its counter or by the deadline.
struct compare_case {
    uint32_t address;
    int64_t budget;  // run_target_clock above the start; 0 for none
    // False where the two sides charge differently; registers, RAM and device writes are still
    // compared.
    bool same_clocks;
    const char* text;
};

const compare_case cases[] = {
    {0x1000, 35, true, "idle loop to its deadline"},
    {0x1100, 0, true, "MOVEQ and DBRA loop"},
    {0x1100, 25, true, "DBRA loop to its deadline"},
    {0x1200, 0, true, "JSR (xxx).L"},
    {0x1300, 0, true, "MOVEQ, RTS"},
    {0x1410, 40, true, "branch back into another routine's loop"},
    {0x1500, 0, true, "branch to an odd address"},
    {0x1600, 0, true, "BEQ.B"},
    {0x1700, 0, true, "BNE.W"},
    {0x1800, 0, true, "DBRA, counter 0"},
    {0x1A00, 0, true, "MOVE.L Dn,-(An) to a device"},
    {0x1B40, 0, true, "PEA"},
    {0x1C00, 0, true, "MOVEQ, JSR"},
    {0x1D02, 0, true, "BRA back to a JMP"},
    {0x2000, 0, true, "MOVE.W (d16,An),Dn"},
    {0x2020, 0, true, "MOVE.W Dn,(d16,An)"},
    {0x2040, 0, true, "MOVE.W (d8,PC,Dn.W),Dn"},
    {0x2060, 0, true, "MOVE.L (d16,An),(d16,An)"},
    {0x2080, 0, true, "MOVE.L #imm,(An)+"},
    {0x20A0, 0, true, "MOVEA.L (d16,An),An"},
    {0x20C0, 0, true, "TST.B (d8,An,Dn.W)"},
    {0x20E0, 0, true, "ADDQ.W #1,An"},
    {0x2100, 0, true, "ADDQ.W #1,(d16,An)"},
    {0x2120, 0, true, "LEA (d16,An),An"},
    {0x2140, 0, true, "LEA (d16,PC),An"},
    {0x2160, 0, true, "CMP.L Dn,Dn"},
    {0x2180, 0, true, "CMP.W (An),Dn"},
    {0x21A0, 0, true, "SUBQ.L #1,Dn"},
    {0x21C0, 0, true, "NOP"},
    {0x21E0, 0, true, "MOVEQ #-1"},
    {0x2200, 0, true, "MOVE.L -(An),Dn"},
    {0x2220, 0, true, "CMPA.W Dn,An"},
    {0x2240, 0, true, "MOVE.B (A7)+,Dn"},
    {0x2260, 0, true, "LINK"},
    {0x2280, 0, true, "UNLK"},
    {0x2400, 0, true, "JMP (An)"},
    {0x2420, 0, true, "JMP (d8,PC,Dn.W)"},
    {0x2440, 0, true, "JSR alone"},
    {0x2460, 0, true, "BSR.W"},
    {0x2480, 0, true, "RTS"},
    {0x24A0, 0, true, "RTE"},
    {0x2520, 0, true, "RTR"},
    // The routines charge exceptions their own way.
    {0x24C0, 0, false, "ILLEGAL"},
    {0x24E0, 0, false, "line A"},
    {0x2500, 0, false, "line F"},
    {0x2600, 0, true, "MOVEQ before an instruction left to the interpreter"},
    {0xC00100, 0, true, "JSR into the system ROM's mirror"},
    {0xC00200, 0, true, "BRA.W out of the system ROM"},
};

class interp_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_FLOW_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    // A state with every register distinct, the flags all clear or all set.
    static void start_state(uint32_t pc, bool flags_set) {
        // Sets every register first, so the values below must come after it.
        compare_start_registers();
        cpu_d[0] = 6;
        cpu_d[1] = 0x8001;
        cpu_a[1] = 0x3C0010;
        cpu_a[2] = 0x0ABCDE;
        cpu_a[4] = 0x00123456;
        // Leaves room for the six-byte frame written below. RTE and RTR take the word and then
        // 0x00001300; a plain RTS takes the first four bytes, so it returns to 0x20150000 on both
        // sides.
        cpu_a[7] = stack_top - 6;
        // Running from both settings shows a flag that one side changes and the other leaves
        // alone, which a single setting could hide.
        cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = flags_set ? 1 : 0;
        cpu_pc = pc;
        // Must come before the frame is written, or the fill would overwrite it.
        compare_fill_ram();
        // A frame for RTE and RTR: a status word, then a return address.
        mem_write16(stack_top - 6, 0x2015);
        mem_write16(stack_top - 4, 0x0000);
        mem_write16(stack_top - 2, 0x1300);
        // Cleared last, so that each run's log holds only the writes made by the code under test.
        video_writes.clear();
    }

    static void save(end_state& out) { compare_save(out); }
};

TEST_F(interp_compare, routines_and_interpreter_agree) {
    for (const compare_case& c : cases) {
        for (bool flags_set : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.text << (flags_set ? ", flags set" : ", flags clear"));
            start_state(c.address, flags_set);
            // The budget is used directly as the target clock, so it counts from a start clock of
            // zero. A budget of 0 becomes the largest value, which lets the routine run to its own
            // end.
            run_target_clock = c.budget ? c.budget : INT64_MAX;
            recompiled_routine* routine = find_routine(c.address);
            ASSERT_NE(routine, nullptr);
            routine();
            // Static because each holds a whole RAM image, which is large for the stack; save
            // refills them for every run.
            static end_state native, interpreted;
            save(native);

            // The routine has changed registers, RAM and the write log, so all of them are set up
            // again before the interpreter runs.
            start_state(c.address, flags_set);
            run_target_clock = INT64_MAX;
            // The routine's own count decides where the interpreter stops. If a deadline ends a
            // loop early, the interpreter needs no deadline of its own: it executes the same
            // number of instructions and should arrive at the same PC.
            compare_interpret(native.cpu.native_instr_count);
            save(interpreted);

            // The mask adds the PC, the other stack pointer, the supervisor bit and the interrupt
            // mask to the comparison; RTE can change all of these.
            compare_expect_registers(native.cpu, interpreted.cpu,
                                     compare_pc | compare_other_sp | compare_s | compare_int_mask);
            compare_expect_ram(native.ram, interpreted.ram);
            // A difference in the device writes ends the whole test here, so later cases do not
            // run.
            if (!compare_expect_writes(native.writes, interpreted.writes)) return;
            if (c.same_clocks) {
                EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock);
            }
        }
    }
}

}  // namespace
