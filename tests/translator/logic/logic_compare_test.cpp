// Every case of logic_cases.s against the interpreter: from the same state,
// with flags all clear and all set, as many interpreted instructions as the
// routine call ran must give the same registers, flags, work RAM, device
// reads and writes in the same order, and the same clocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "case_fixture.h"
#include "compare_harness.h"
#include "flow_descriptor.h"
#include "logic_cases.h"
#include "logic_doubles.h"
#include "logic_state.h"
#include "m68k/interp/interp.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {


struct end_state {
    cpu_state_record cpu;
    uint8_t ram[compare_ram_size];
    std::vector<bus_event> accesses;
};

void save(end_state& out) {
    out.cpu = cpu_state;
    std::memcpy(out.ram, logic_ram(), sizeof out.ram);
    out.accesses = bus_events;
}

class logic_compare : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_LOGIC_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }
};

TEST_F(logic_compare, routines_and_interpreter_agree) {
    static end_state native, interpreted;
    for (const logic_case& c : logic_cases) {
        for (bool flags_set : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.text << (flags_set ? ", flags set" : ", flags clear"));
            logic_start_state(c.address, flags_set);
            bus_events.clear();
            run_target_clock = INT64_MAX;
            recompiled_routine* routine = find_routine(c.address);
            ASSERT_NE(routine, nullptr);
            routine();
            save(native);

            logic_start_state(c.address, flags_set);
            bus_events.clear();
            compare_interpret(native.cpu.native_instr_count);
            save(interpreted);

            EXPECT_GE(native.cpu.native_instr_count, 2u);
            compare_expect_registers(native.cpu, interpreted.cpu, compare_pc);
            EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock);
            compare_expect_ram(native.ram, interpreted.ram);
            ASSERT_EQ(native.accesses.size(), interpreted.accesses.size());
            for (size_t k = 0; k < native.accesses.size(); k++) {
                EXPECT_EQ(native.accesses[k].write, interpreted.accesses[k].write) << "access " << k;
                EXPECT_EQ(native.accesses[k].address, interpreted.accesses[k].address) << "access " << k;
                EXPECT_EQ(native.accesses[k].value, interpreted.accesses[k].value) << "access " << k;
            }
        }
    }
}

}  // namespace
