// A verified block re-run in the interpreter itself: its instruction words
// come from the map the block found, not from the one it left behind.
#include <gtest/gtest.h>

#include <cstring>

#include "case_fixture.h"
#include "flow_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/verify.h"

namespace {

// MOVEQ #n,D0; MOVE.B D0,$3A0013 (the latch that puts the program's own
// page 0 in place of the vector page) at 0x40.
void put_code(uint8_t moveq_data) {
    const uint8_t code[] = {0x70, moveq_data, 0x13, 0xC0, 0x00, 0x3A, 0x00, 0x13};
    std::memcpy(read_page_table[0] + 0x40, code, sizeof code);
}

// The block as a routine runs it from the vector page.
void latch_block() {
    cpu_d[0] = 2;
    cpu_n = cpu_z = cpu_v = cpu_c = 0;
    cpu_clock += 4;
    native_instr_count++;
    cpu_clock += 16;
    native_instr_count++;
    bus_write8(0x3A0013, cpu_d[0]);
    select_vector_page(0);  // what the I/O port does for that write
    cpu_pc = 0x48;
}

TEST(verify_rerun, fetches_from_the_page_the_block_ran_on_before_its_latch_write) {
    ASSERT_NO_FATAL_FAILURE(case_map_open(VX_FLOW_ROM_DIR, flow_descriptor, 0));
    select_vector_page(0);
    put_code(1);  // the program's own page 0: what the block leaves mapped
    select_vector_page(1);
    put_code(2);  // the vector page: what the block runs on
    cpu_state = cpu_state_record{};
    cpu_s = 1;
    cpu_int_mask = 7;
    cpu_a[7] = 0x10F000;
    cpu_pc = 0x40;
    uint64_t mismatches = verify_mismatch_count;
    verified_call(latch_block);
    EXPECT_EQ(verify_mismatch_count, mismatches);
    EXPECT_EQ(cpu_d[0], 2u);
    EXPECT_EQ(mem_read16(0x40), 0x7001u);  // the latch took effect after the block
    case_map_close();
}

}  // namespace
