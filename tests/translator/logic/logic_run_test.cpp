// The routines of logic_cases.s with exact expected values: clocks,
// results and flags at the edges, and the order of the word accesses that
// reach a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "case_fixture.h"
#include "flow_descriptor.h"
#include "logic_cases.h"
#include "logic_doubles.h"
#include "logic_state.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr int64_t rts_clocks = 16;

uint32_t case_address(const char* text) {
    for (const logic_case& c : logic_cases)
        if (!std::strcmp(c.text, text)) return c.address;
    ADD_FAILURE() << "no case " << text;
    return 0;
}

uint32_t read_long(uint32_t a) { return case_read_long(a); }

class logic_run : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_LOGIC_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    uint32_t address = 0;
    void start(const char* text, bool flags_set = false) {
        address = case_address(text);
        logic_start_state(address, flags_set);
        bus_events.clear();
        run_target_clock = INT64_MAX;
    }
    // Runs the case's routine: its one instruction and the RTS.
    void run() {
        recompiled_routine* routine = find_routine(address);
        ASSERT_NE(routine, nullptr);
        routine();
        EXPECT_EQ(native_instr_count, 2u);
        EXPECT_EQ(cpu_pc, read_long(cpu_a[7] - 4));
    }
    int64_t instruction_clocks() const { return cpu_clock - rts_clocks; }
};

TEST_F(logic_run, clocks_of_the_published_table) {
    const struct {
        const char* text;
        int64_t clocks;
    } cases[] = {
        {"CLR.B Dn", 4},
        {"CLR.L Dn", 6},
        {"CLR.W (An)", 12},
        {"CLR.L (An)+", 20},
        {"CLR.L (d16,An)", 24},
        {"CLR.B -(A7)", 14},
        {"CLR.L (xxx).L", 28},
        {"NOT.L Dn", 6},
        {"NOT.L -(An)", 22},
        {"OR.L Dn,Dn", 6},
        {"AND.L Dn,Dn", 6},
        {"EOR.L Dn,Dn", 8},
        {"OR.L #imm,Dn", 16},
        {"AND.L #imm,Dn", 16},
        {"OR.W (An),Dn", 8},
        {"OR.L Dn,(d16,An)", 24},
        {"AND.W (d8,An,Dn.L),Dn", 14},
        {"EOR.L Dn,(xxx).W", 24},
        {"ORI.B #imm,Dn", 8},
        {"ORI.L #imm,Dn", 16},
        {"ANDI.L #imm,Dn", 14},
        {"EORI.W #imm,Dn", 8},
        {"ORI.B #imm,(d16,An)", 20},
        {"ORI.L #imm,-(An)", 30},
        {"EORI.L #imm,(xxx).L", 36},
        {"EXG Dn,An", 6},
        {"SWAP", 4},
        {"EXT.L negative", 4},
        {"TST.L -(An)", 14},
        {"MOVEM.L (A7)+,four registers", 44},
        {"MOVEM.L four registers,-(A7)", 40},
        {"MOVEM.W (A7)+,one register", 16},
        {"MOVEM.L (A7)+,fifteen registers", 132},
        {"MOVEM.L (A7)+,all sixteen", 140},
        {"MOVEM.L fifteen registers,-(A7)", 128},
        {"MOVEM.W list,-(A7)", 24},
        {"MOVEM.W list,(d16,An)", 32},
        {"MOVEM.L list,(d8,An,Dn.W)", 30},
        {"MOVEM.L list,(xxx).L", 32},
        {"MOVEM.W (xxx).W,list", 24},
        {"MOVEM.L (d16,PC),list", 32},
        {"MOVEM.W (d8,PC,Dn.W),list", 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.text);
        run();
        EXPECT_EQ(instruction_clocks(), c.clocks);
    }
}

TEST_F(logic_run, results_and_flags_at_the_edges) {
    struct expected {
        const char* text;
        int reg;  // 0-7 Dn, 8-15 An
        uint32_t value;
        int n, z;  // -1: as before (the instruction defines no flag)
    };
    const expected cases[] = {
        {"CLR.B Dn", 2, 0x12345600, 0, 1},
        {"NOT.W Dn of 0", 6, 0x0000FFFF, 1, 0},
        {"OR.W #0,Dn of 0", 6, 0, 0, 1},
        {"ORI.L #imm,Dn", 6, 1, 0, 0},
        {"AND.W Dn,Dn to 0", 1, 0x00000000, 0, 1},
        {"ANDI.W #imm,Dn", 3, 0xFFFF8000, 1, 0},
        {"EOR.W Dn,Dn itself", 3, 0xFFFF0000, 0, 1},
        {"EORI.L #imm,Dn to 0", 5, 0, 0, 1},
        {"EORI.B #imm,Dn", 4, 0x80, 1, 0},
        {"SWAP", 2, 0x56781234, 0, 0},
        {"SWAP of 0", 6, 0, 0, 1},
        {"SWAP to negative", 3, 0x8000FFFF, 1, 0},
        {"EXT.W positive", 4, 0x7F, 0, 0},
        {"EXT.W negative", 7, 0xFF00FF80, 1, 0},
        {"EXT.L negative", 3, 0xFFFF8000, 1, 0},
        {"EXT.L positive", 2, 0x00005678, 0, 0},
        {"EXG Dn,An", 2, 0x10FFFE, -1, -1},
        {"EXG Dn,An", 11, 0x12345678, -1, -1},
        {"EXG Dn,Dn", 1, 6, -1, -1},
        {"EXG An,An", 8, 0x3C0010, -1, -1},
    };
    for (const expected& c : cases) {
        for (bool flags_set : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.text << (flags_set ? ", flags set" : ", flags clear"));
            start(c.text, flags_set);
            run();
            EXPECT_EQ(c.reg < 8 ? cpu_d[c.reg] : cpu_a[c.reg - 8], c.value);
            int before = flags_set ? 1 : 0;
            EXPECT_EQ(cpu_n, c.n < 0 ? before : c.n);
            EXPECT_EQ(cpu_z, c.z < 0 ? before : c.z);
            EXPECT_EQ(cpu_v, c.n < 0 ? before : 0);
            EXPECT_EQ(cpu_c, c.n < 0 ? before : 0);
            EXPECT_EQ(cpu_x, before);  // no logic instruction touches X
        }
    }
}

TEST_F(logic_run, memory_operands) {
    // A word at an odd address is the word at the address below.
    start("OR.W (An),Dn at an odd address");
    uint32_t word = mem_read16(0x108200);
    run();
    EXPECT_EQ(cpu_d[2], 0x12340000u | (0x5678u | word));

    // A long at the last word of a page takes its low word from the next.
    start("NOT.L at a page end");
    uint32_t high = mem_read16(0x10FFFE), low = mem_read16(0x110000);
    run();
    EXPECT_EQ(mem_read16(0x10FFFE), ~high & 0xFFFFu);
    EXPECT_EQ(mem_read16(0x110000), ~low & 0xFFFFu);

    // Bits 24-31 of An are kept and ignored by the access.
    start("MOVE.L -(An),Dn at a page start");
    uint32_t expected = uint32_t(mem_read16(0x11FFFE)) << 16 | mem_read16(0x120000);
    run();
    EXPECT_EQ(cpu_a[4], 0x0111FFFEu);
    EXPECT_EQ(cpu_d[2], expected);

    // CLR writes memory without reading it and keeps X.
    start("CLR.L (d16,An)", true);
    run();
    EXPECT_EQ(read_long(0x108008), 0u);
    EXPECT_EQ(cpu_x, 1);
    EXPECT_EQ(cpu_z, 1);
    EXPECT_EQ(cpu_n, 0);
}

TEST_F(logic_run, movem_to_registers) {
    start("MOVEM.L (A7)+,four registers");
    cpu_a[7] = 0x108100;
    for (uint32_t k = 0; k < 4; k++) mem_write16(0x108100 + 4 * k + 2, 0x1000 + k);
    for (uint32_t k = 0; k < 4; k++) mem_write16(0x108100 + 4 * k, 0x8000 + k);
    mem_write16(0x108110, 0);
    mem_write16(0x108112, 0x2000);  // the RTS after it
    run();
    EXPECT_EQ(cpu_d[0], 0x80001000u);
    EXPECT_EQ(cpu_d[6], 0x80011001u);
    EXPECT_EQ(cpu_a[0], 0x80021002u);
    EXPECT_EQ(cpu_a[6], 0x80031003u);
    EXPECT_EQ(cpu_a[7], 0x108114u);
    EXPECT_EQ(cpu_pc, 0x2000u);

    // Words are sign-extended into data registers too.
    start("MOVEM.W (A7)+,one register");
    cpu_a[7] = 0x108100;
    mem_write16(0x108100, 0x8000);
    run();
    EXPECT_EQ(cpu_d[7], 0xFFFF8000u);
    EXPECT_EQ(cpu_a[7], 0x108106u);

    // (An)+ with An in the list ends as An + 4n, not the loaded value.
    start("MOVEM.L (An)+,list with An");
    uint32_t d0 = read_long(0x108000);
    run();
    EXPECT_EQ(cpu_d[0], d0);
    EXPECT_EQ(cpu_a[0], 0x108008u);

    // A control mode with An in the list: the address is formed first.
    start("MOVEM.L (An),list with An");
    uint32_t a0 = read_long(0x108020), a6 = read_long(0x108038);
    run();
    EXPECT_EQ(cpu_a[0], a0);
    EXPECT_EQ(cpu_a[6], a6);
    EXPECT_EQ(cpu_a[7], logic_stack_top);
}

TEST_F(logic_run, movem_to_memory) {
    // An in the list of a -(An) store goes out with its value before it.
    start("MOVEM.L with An itself,-(An)");
    run();
    EXPECT_EQ(read_long(0x107FFC), 0x108000u);
    EXPECT_EQ(read_long(0x107FF8), 6u);
    EXPECT_EQ(cpu_a[0], 0x107FF8u);

    start("MOVEM.W list,(d16,An)");
    run();
    const uint16_t words[5] = {6, 0x8001, 0x5678, 0x8000, 0x8000};
    for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(mem_read16(0x108008 + 2 * k), words[k]) << k;
    EXPECT_EQ(cpu_a[0], 0x108000u);
}

// Word accesses that reach a device, in order, each seeing the
// instruction's whole cost already in the clock.
TEST_F(logic_run, device_access_order) {
    const uint16_t w10 = device_word(0x3C0010), w12 = device_word(0x3C0012);
    const uint16_t w0c = device_word(0x3C000C), w0e = device_word(0x3C000E);
    const struct {
        const char* text;
        uint32_t a7;  // 0: as in the start state
        int64_t clocks;
        std::vector<bus_event> accesses;  // a clock of 0 stands for the case's clocks
        int reg;
        uint32_t value;  // that register afterwards
    } cases[] = {
        {"MOVEM.L Dn/An,-(An) to a device", 0, 24,
         {{true, 0x3C000E, 0x8000, 0}, {true, 0x3C000C, 0x0010, 0}, {true, 0x3C000A, 0x8000, 0},
          {true, 0x3C0008, 0xFFFF, 0}},
         9, 0x3C0008},
        {"MOVEM.L Dn/An,-(A7)", 0x3C0020, 24,
         {{true, 0x3C001E, 0x8000, 0}, {true, 0x3C001C, 0x0010, 0}, {true, 0x3C001A, 0x8000, 0},
          {true, 0x3C0018, 0xFFFF, 0},
          // the RTS after it, with its own 16 clocks too
          {false, 0x3C0018, device_word(0x3C0018), 40}, {false, 0x3C001A, device_word(0x3C001A), 40}},
         15, 0x3C001C},
        {"MOVEM.W Dn/An,-(An) to a device", 0, 16, {{true, 0x3C000E, 0x8000, 0}, {true, 0x3C000C, 0x8001, 0}}, 9,
         0x3C000C},
        {"MOVEM.L Dn/An,(An) to a device", 0, 24,
         {{true, 0x3C0010, 0xFFFF, 0}, {true, 0x3C0012, 0x8000, 0}, {true, 0x3C0014, 0x0010, 0},
          {true, 0x3C0016, 0x8000, 0}},
         9, 0x3C0010},
        {"MOVEM.L (An)+ from a device", 0, 28,
         {{false, 0x3C0010, w10, 0}, {false, 0x3C0012, w12, 0}, {false, 0x3C0014, device_word(0x3C0014), 0},
          {false, 0x3C0016, device_word(0x3C0016), 0}},
         0, uint32_t(w10) << 16 | w12},
        {"MOVEM.W (An) from a device", 0, 20, {{false, 0x3C0010, w10, 0}, {false, 0x3C0012, w12, 0}}, 3,
         uint32_t(int32_t(int16_t(w10)))},
        // CLR writes without reading; its long to -(An) goes high word first.
        {"CLR.L -(An) to a device", 0, 22, {{true, 0x3C000C, 0, 0}, {true, 0x3C000E, 0, 0}}, 9, 0x3C000C},
        {"CLR.B (An) to a device", 0, 12, {{true, 0x3C0010, 0, 0}}, 9, 0x3C0010},
        // Read-modify-write: one read, one write of each word, high word
        // first also through -(An).
        {"OR.W Dn,(An) to a device", 0, 12, {{false, 0x3C0010, w10, 0}, {true, 0x3C0010, w10 | 0x5678u, 0}}, 9,
         0x3C0010},
        {"ORI.W #imm,(An) to a device", 0, 16, {{false, 0x3C0010, w10, 0}, {true, 0x3C0010, w10 | 0x0F00u, 0}}, 9,
         0x3C0010},
        {"NOT.L (An) on a device", 0, 20,
         {{false, 0x3C0010, w10, 0}, {false, 0x3C0012, w12, 0}, {true, 0x3C0010, uint16_t(~w10), 0},
          {true, 0x3C0012, uint16_t(~w12), 0}},
         9, 0x3C0010},
        {"EOR.L Dn,-(An) on a device", 0, 22,
         {{false, 0x3C000C, w0c, 0}, {false, 0x3C000E, w0e, 0}, {true, 0x3C000C, w0c ^ 0x1234u, 0},
          {true, 0x3C000E, w0e ^ 0x5678u, 0}},
         9, 0x3C000C},
        {"AND.L -(An),Dn from a device", 0, 16, {{false, 0x3C000C, w0c, 0}, {false, 0x3C000E, w0e, 0}}, 2,
         (uint32_t(w0c) << 16 | w0e) & 0x12345678u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.text);
        if (c.a7) cpu_a[7] = c.a7;
        recompiled_routine* routine = find_routine(address);
        ASSERT_NE(routine, nullptr);
        routine();
        ASSERT_EQ(bus_events.size(), c.accesses.size());
        for (size_t k = 0; k < c.accesses.size(); k++) {
            EXPECT_EQ(bus_events[k].write, c.accesses[k].write) << k;
            EXPECT_EQ(bus_events[k].address, c.accesses[k].address) << k;
            EXPECT_EQ(bus_events[k].value, c.accesses[k].value) << k;
            EXPECT_EQ(bus_events[k].clock, c.accesses[k].clock ? c.accesses[k].clock : c.clocks) << k;
        }
        EXPECT_EQ(c.reg < 8 ? cpu_d[c.reg] : cpu_a[c.reg - 8], c.value);
        EXPECT_EQ(native_instr_count, 2u);
    }
}

}  // namespace
