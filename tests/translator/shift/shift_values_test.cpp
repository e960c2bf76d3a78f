// The routines of shift_cases.s on their own: exact results, flags and
// clocks for the cases whose values are known in advance.
#include <gtest/gtest.h>

#include <cstdlib>

#include "case_fixture.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"
#include "shift_cases.h"

namespace {

// Top of the test stack. SetUp leaves A7 four bytes below it with the return address in between,
// so an ordinary RTS brings A7 back to this value.
constexpr uint32_t stack_top = 0x10F000;
// The address that a routine's RTS should load into the PC. Its top byte is 0, so a case that
// overwrites that byte on the stack shows up in the PC as that byte above an otherwise unchanged
// marker.
constexpr uint32_t return_marker = 0x00ABCD00;
constexpr uint32_t data = 0x108000;  // A0
// The clocks of the RTS that ends a routine. call and run subtract it, so the clocks in the tables
// belong to the tested instruction alone.
constexpr int rts_clocks = 16;

// Flags as 0bXNZVC.
constexpr int X = 16, N = 8, Z = 4, V = 2, C = 1;

// The masks bind tighter than the conditional, so each flag becomes exactly 0 or 1. get_flags
// depends on that.
void set_flags(int f) {
    cpu_x = f & X ? 1 : 0;
    cpu_n = f & N ? 1 : 0;
    cpu_z = f & Z ? 1 : 0;
    cpu_v = f & V ? 1 : 0;
    cpu_c = f & C ? 1 : 0;
}
// The inverse of set_flags as long as each flag holds 0 or 1. A Z stored as 2 would add 8 and read
// as N.
int get_flags() { return cpu_x * X + cpu_n * N + cpu_z * Z + cpu_v * V + cpu_c * C; }

// Turns flags into letters so that a failed comparison can be read directly: X | Z | C is 21,
// binary 10101, and gives "X-Z-C". Bit 4 comes first because it is X.
std::string flag_text(int f) {
    std::string s;
    for (int bit = 4; bit >= 0; bit--) s += (f >> bit & 1) ? "XNZVC"[4 - bit] : '-';
    return s;
}

// The memory map is opened once for the suite, while SetUp runs before each test and is called
// again by hand between cases. SetUp rewrites registers, the return address and the write log, but
// not the words at data, so memory from an earlier case stays until a test overwrites it.
class shift_values : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_SHIFT_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    void SetUp() override {
        // The whole record is replaced first, and the registers a case depends on are filled in
        // afterwards.
        cpu_state = cpu_state_record{};
        cpu_s = 1;
        cpu_int_mask = 7;
        // A0 to A6 point 0x100 bytes apart, so A2 is data + 0x200 and A5 is data + 0x500. A -(A5)
        // case therefore works on the word at data + 0x500 - 2.
        for (int k = 0; k < 7; k++) cpu_a[k] = data + 0x100u * uint32_t(k);
        cpu_a[7] = stack_top - 4;
        // The return address is a big-endian long: 0x00AB goes to 0x10EFFC, where A7 points, and
        // 0xCD00 to 0x10EFFE.
        mem_write16(stack_top - 4, return_marker >> 16);
        mem_write16(stack_top - 2, return_marker & 0xFFFF);
        run_target_clock = INT64_MAX;
        // The log is shared by the tests, so writes left from an earlier case would upset the
        // count checked in memory_words.
        video_writes.clear();
    }

    // One call of the case's routine: its clocks without the RTS.
    static int64_t call(uint32_t address) { return case_call(address).clocks - rts_clocks; }
    // Like call, but also checks that the RTS came back to the marker and that two instructions
    // ran, the tested one and the RTS. Cases that damage the return address on purpose must use
    // call.
    static int64_t run(uint32_t address) {
        case_totals t = case_call(address);
        EXPECT_EQ(cpu_pc, return_marker);
        EXPECT_EQ(t.instructions, 2u);
        return t.clocks - rts_clocks;
    }
};

// One row: D0, D1 and flags before, D0 and flags after, and the clocks without the RTS. d1 is the
// count or bit number where the routine takes it from D1; rows that don't use D1 leave it 0.
struct register_case {
    uint32_t address;
    uint32_t d0, d1;
    int flags_in;
    uint32_t d0_out;
    int flags_out;
    int clocks;
    const char* text;
};

uint32_t reg(shift_op o, size_index s) { return register_count_case(o, s); }
// Immediate cases are addressed by their place in immediate_counts, so the count is looked up
// there first.
uint32_t imm(shift_op o, size_index s, int count) {
    for (int k = 0; k < 3; k++)
        if (immediate_counts[k] == count) return immediate_count_case(o, s, k);
    // A count missing from immediate_counts gives address 0 instead of a routine, so new rows must
    // use a count from that list.
    return 0;
}

// In ASL.B #3 of 0x10 the byte goes 0x20, 0x40, 0x80: the sign changes on the last step, so V is
// set, and the last bit out is 0, so X and C are clear. ROXL and ROXR turn through X, which makes
// the loop one bit longer than the operand. ROXL.B by 63 is seven full turns of 9 bits and changes
// nothing, while ROXR.W by 63 leaves 63 - 3 * 17 = 12 steps and moves bit 0 to bit 5.
const register_case register_cases[] = {
    {imm(op_asl, size_w, 1), 0xAAAA4000, 0, X | Z | C, 0xAAAA8000, N | V, 8, "ASL.W #1 of 0x4000"},
    {imm(op_asl, size_b, 3), 0x12345610, 0, X | C, 0x12345680, N | V, 12, "ASL.B #3 of 0x10"},
    {imm(op_asl, size_b, 3), 0x12345608, 0, X | C | V, 0x12345640, 0, 12, "ASL.B #3 of 0x08"},
    {reg(op_asl, size_b), 0x000000FF, 7, 0, 0x00000080, X | N | C, 20, "ASL.B #7 of 0xFF"},
    {imm(op_asl, size_b, 8), 0x000000FF, 0, 0, 0x00000000, X | Z | V | C, 22, "ASL.B #8 of 0xFF"},
    {reg(op_asl, size_l), 1, 32, 0, 0, X | Z | V | C, 72, "ASL.L by 32 of 1"},
    {reg(op_asl, size_l), 0xFFFFFFFF, 33, X | C, 0, Z | V, 74, "ASL.L by 33 of all ones"},
    {reg(op_asr, size_w), 0x55558000, 20, 0, 0x5555FFFF, X | N | C, 46, "ASR.W by 20 of 0x8000"},
    {imm(op_asr, size_b, 8), 0x1234567F, 0, X | C, 0x12345600, Z, 22, "ASR.B #8 of 0x7F"},
    {imm(op_asr, size_b, 8), 0x12345680, 0, 0, 0x123456FF, X | N | C, 22, "ASR.B #8 of 0x80"},
    {imm(op_asr, size_l, 8), 0x80000000, 0, 0, 0xFF800000, N, 24, "ASR.L #8"},
    {imm(op_lsr, size_w, 8), 0xFFFF8001, 0, 0, 0xFFFF0080, 0, 22, "LSR.W #8"},
    {reg(op_lsr, size_w), 0x00008001, 16, 0, 0, X | Z | C, 38, "LSR.W by 16 of 0x8001"},
    {reg(op_lsr, size_w), 0x00008001, 17, X | C, 0, Z, 40, "LSR.W by 17 of 0x8001"},
    {reg(op_lsl, size_l), 1, 32, 0, 0, X | Z | C, 72, "LSL.L by 32 of 1"},
    {reg(op_lsl, size_l), 1, 33, X | C, 0, Z, 74, "LSL.L by 33 of 1"},
    {reg(op_lsl, size_w), 0x00010001, 63, 0, 0x00010000, Z, 132, "LSL.W by 63"},
    {reg(op_lsl, size_w), 0x00010001, 65, 0, 0x00010002, 0, 8, "LSL.W by 65 is by 1"},
    {reg(op_rol, size_w), 0x00000001, 16, X, 0x00000001, X | C, 38, "ROL.W by 16 of 1"},
    {imm(op_rol, size_w, 1), 0x00008001, 0, 0, 0x00000003, C, 8, "ROL.W #1 of 0x8001"},
    {reg(op_ror, size_l), 0x80000000, 32, 0, 0x80000000, N | C, 72, "ROR.L by 32 of 0x80000000"},
    {imm(op_ror, size_w, 1), 0x00000001, 0, 0, 0x00008000, N | C, 8, "ROR.W #1 of 1"},
    {reg(op_roxl, size_b), 0x000000A5, 9, X, 0x000000A5, X | N | C, 24, "ROXL.B by 9, X set"},
    {reg(op_roxl, size_b), 0x000000A5, 63, 0, 0x000000A5, N, 132, "ROXL.B by 63"},
    {imm(op_roxr, size_w, 1), 0x00000001, 0, X, 0x00008000, X | N | C, 8, "ROXR.W #1 of 1, X set"},
    {reg(op_roxr, size_b), 0x00000002, 2, 0, 0x00000000, X | Z | C, 10, "ROXR.B by 2 of 2"},
    {reg(op_roxl, size_l), 0x12345678, 33, X, 0x12345678, X | C, 74, "ROXL.L by 33, X set"},
    {reg(op_roxl, size_l), 0x12345678, 33, 0, 0x12345678, 0, 74, "ROXL.L by 33, X clear"},
    {imm(op_roxl, size_l, 1), 0x80000000, 0, 0, 0, X | Z | C, 10, "ROXL.L #1 of 0x80000000"},
    {reg(op_roxr, size_w), 0x00000001, 63, 0, 0x00000020, 0, 132, "ROXR.W by 63 is by 12 through X"},
    {reg(op_roxr, size_l), 0x00000001, 34, X, 0x80000000, X | N | C, 76, "ROXR.L by 34 is by 1"},
    {same_register_cases, 0x00008004, 0, X | C, 0x0000F800, N, 14, "ASR.W D0,D0 by the old D0"},
    {same_register_cases + 16, 0x80000021, 0, X, 0x00000043, X | C, 74, "ROL.L D0,D0 by 33"},
    // Bit numbers: mod 32 on a register, read before the register changes.
    {bit_case(op_btst, on_dreg_dynamic), 0x00000002, 33, N | V | C, 0x00000002, N | V | C, 6, "BTST bit 33 of D0"},
    {bit_case(op_btst, on_dreg_dynamic), 0x00000002, 32, X, 0x00000002, X | Z, 6, "BTST bit 32 of D0"},
    {bit_case(op_btst, on_dreg_static), 0x00000020, 0, Z, 0x00000020, 0, 10, "BTST #37,D0"},
    {bit_case(op_bchg, on_dreg_static), 0x00000000, 0, 0, 0x00000020, Z, 12, "BCHG #37,D0"},
    {bit_case(op_bchg, on_dreg_dynamic), 0x80000000, 31, X | N | V | C, 0, X | N | V | C, 8, "BCHG bit 31"},
    {bit_case(op_bclr, on_dreg_dynamic), 0x0000FFFF, 0x40, 0, 0x0000FFFE, 0, 10, "BCLR bit 64 of D0"},
    {bit_case(op_bset, on_dreg_dynamic), 0x00000000, 0x3F, 0, 0x80000000, Z, 8, "BSET bit 63 of D0"},
    {bit_case(op_bclr, on_dreg_static), 0xFFFFFFFF, 0, Z, 0xFFFFFFDF, 0, 14, "BCLR #37,D0"},
    {bit_case(op_bset, on_dreg_static), 0x00000000, 0, 0, 0x00000020, Z, 12, "BSET #37,D0"},
    {bclr_d0_d0_case, 0x00000025, 0, Z, 0x00000005, 0, 10, "BCLR D0,D0 of 0x25"},
    {bclr_d0_d0_case, 0x00000021, 0, 0, 0x00000021, Z, 10, "BCLR D0,D0 of 0x21"},
    {btst_immediate_case, 0, 11, Z, 0, 0, 8, "BTST bit 11 of #0x5A"},
    {btst_immediate_case, 0, 8, 0, 0, Z, 8, "BTST bit 8 of #0x5A"},
    // Scc: only the low byte, no flag, the same clocks either way.
    {scc_register_case(7), 0x12345600, 0, Z, 0x123456FF, Z, 4, "SEQ with Z set"},
    {scc_register_case(7), 0x123456FF, 0, X | N | V | C, 0x12345600, X | N | V | C, 4, "SEQ with Z clear"},
    {scc_register_case(0), 0x00000000, 0, 0, 0x000000FF, 0, 4, "ST"},
    {scc_register_case(1), 0xFFFFFFFF, 0, 0, 0xFFFFFF00, 0, 4, "SF"},
    {scc_register_case(2), 0x00000000, 0, X | N | V, 0x000000FF, X | N | V, 4, "SHI"},
    {scc_register_case(14), 0x00000000, 0, N | V, 0x000000FF, N | V, 4, "SGT, N = V"},
    {scc_register_case(15), 0x00000000, 0, N, 0x000000FF, N, 4, "SLE, N != V"},
    {tas_case(4), 0x12345600, 0, X | N | V | C, 0x12345680, X | Z, 4, "TAS D0 of 0"},
    {tas_case(4), 0x123456C1, 0, Z, 0x123456C1, N, 4, "TAS D0 of 0xC1"},
};

TEST_F(shift_values, register_operands) {
    for (const register_case& k : register_cases) {
        SCOPED_TRACE(k.text);
        // GoogleTest calls SetUp once for the whole test, so it is repeated here to keep one row's
        // registers and flags out of the next.
        SetUp();
        cpu_d[0] = k.d0;
        cpu_d[1] = k.d1;
        set_flags(k.flags_in);
        int64_t clocks = run(k.address);
        // All 32 bits are compared, so a byte or word operation that disturbs the upper part of D0
        // fails too.
        EXPECT_EQ(cpu_d[0], k.d0_out) << std::hex << cpu_d[0];
        EXPECT_EQ(flag_text(get_flags()), flag_text(k.flags_out));
        // The shift rows follow 6 + 2n clocks for byte and word and 8 + 2n for long, where n is
        // the count mod 64. ASL.L by 33 takes 8 + 66 = 74, and LSL.W by 65 counts as 1 and takes
        // 8.
        EXPECT_EQ(clocks, k.clocks);
    }
}

// ASL.B #3 sets V exactly for 16 <= v <= 239; every byte against a step-by-
// step shift, and a zero count (64, 128, 0) for every operation and size.
TEST_F(shift_values, asl_overflow_and_zero_counts) {
    for (uint32_t v = 0; v < 256; v++) {
        SetUp();
        cpu_d[0] = 0xABCDEF00 | v;
        run(imm(op_asl, size_b, 3));
        // V records a sign change at any of the three steps, so it stays clear only when bits 7 to
        // 4 are all alike. That holds for 0 to 15 and 240 to 255, which leaves 16 to 239.
        EXPECT_EQ(cpu_v, v >= 16 && v <= 239 ? 1 : 0) << v;
        // The third step pushes out what was bit 5, so 0x20 sets C and 0x40 does not.
        EXPECT_EQ(cpu_c, v >> 5 & 1) << v;
    }
    // A count in a register is taken mod 64, so 64 and 128 must behave just like 0.
    for (uint32_t count : {0u, 64u, 128u}) {
        for (int s = 0; s < size_count; s++) {
            for (int o = 0; o < shift_op_count; o++) {
                for (int x = 0; x < 2; x++) {
                    SCOPED_TRACE(::testing::Message()
                                 << "op " << o << " size " << s << " count " << count << " X " << x);
                    SetUp();
                    // The top bit is set whether this is read as a byte (0x80), a word (0x8080) or
                    // a long, so N is expected at each size.
                    cpu_d[0] = 0x80008080;
                    cpu_d[1] = count;
                    // Z, V and C start set and N clear, so an operation that skips its flag update
                    // on a zero count is caught.
                    set_flags((x ? X : 0) | Z | V | C);
                    int64_t clocks = run(reg(shift_op(o), size_index(s)));
                    EXPECT_EQ(cpu_d[0], 0x80008080u);
                    bool rox = o == op_roxl || o == op_roxr;
                    // A zero count keeps X, sets N and Z from the operand and clears V. C is
                    // cleared as well, except that ROXL and ROXR copy X into it.
                    EXPECT_EQ(flag_text(get_flags()), flag_text((x ? X : 0) | N | (rox && x ? C : 0)));
                    EXPECT_EQ(clocks, s == size_l ? 8 : 6);
                }
            }
        }
    }
}

// Memory shifts move a word by one bit. ASL of 0xC000 keeps the sign and leaves V clear, while
// 0x4000 becomes 0x8000 and sets it. The ROR row starts with X set and ends with it set though the
// bit shifted out is 0, because plain rotates leave X alone.
TEST_F(shift_values, memory_words) {
    struct memory_case_row {
        uint32_t address;
        uint32_t operand;  // where the word is
        uint16_t before;
        int flags_in;
        uint16_t after;
        int flags_out;
        int clocks;
        const char* text;
    };
    const memory_case_row rows[] = {
        {memory_case(op_asl, false), data, 0xC000, 0, 0x8000, X | N | C, 12, "ASL.W (A0) of 0xC000"},
        {memory_case(op_asl, false), data, 0x4000, X | C, 0x8000, N | V, 12, "ASL.W (A0) of 0x4000"},
        {memory_case(op_roxr, true), data + 0x500 - 2, 0x0001, N, 0x0000, X | Z | C, 14, "ROXR.W -(A5) of 1"},
        {memory_case(op_roxl, false), data, 0x8000, X, 0x0001, X | C, 12, "ROXL.W (A0), X set"},
        {memory_case(op_asr, true), data + 0x500 - 2, 0x8001, 0, 0xC000, X | N | C, 14, "ASR.W -(A5)"},
        {memory_case(op_lsr, false), data, 0x8001, 0, 0x4000, X | C, 12, "LSR.W (A0)"},
        {memory_case(op_rol, false), data, 0x8001, 0, 0x0003, C, 12, "ROL.W (A0)"},
        {memory_case(op_ror, true), data + 0x500 - 2, 0x0002, X | C, 0x0001, X, 14, "ROR.W -(A5)"},
        {memory_case(op_lsl, false), data, 0x7FFF, X | C, 0xFFFE, N, 12, "LSL.W (A0)"},
        {memory_mode_cases + 16, data + 4, 0x0003, 0, 0x0001, X | C, 16, "ROXR.W 4(A0)"},
    };
    for (const memory_case_row& k : rows) {
        SCOPED_TRACE(k.text);
        SetUp();
        mem_write16(k.operand, k.before);
        // A guard word behind the operand: a write that is too wide or lands one word too far
        // would change it.
        mem_write16(k.operand + 2, 0x5A5A);
        set_flags(k.flags_in);
        int64_t clocks = run(k.address);
        EXPECT_EQ(mem_read16(k.operand), k.after);
        EXPECT_EQ(mem_read16(k.operand + 2), 0x5A5A);
        EXPECT_EQ(flag_text(get_flags()), flag_text(k.flags_out));
        EXPECT_EQ(clocks, k.clocks);
    }
    SetUp();
    // Only the address register matters here: the predecrement must leave A5 two bytes lower.
    run(memory_case(op_asl, true));
    EXPECT_EQ(cpu_a[5], data + 0x500 - 2);
    // A device word: read through the slow path (the double reads 0), the
    // result written back there.
    SetUp();
    // Rotating the 0 read from the device gives Z set and C clear. X starts set to show that ROL
    // keeps it.
    set_flags(X);
    run(memory_mode_cases + 48);
    // An assertion that stops the test, since the lines below index the first entry.
    ASSERT_EQ(video_writes.size(), 1u);
    EXPECT_EQ(video_writes[0].address, 0x3C0010u);
    EXPECT_EQ(video_writes[0].value, 0u);
    EXPECT_EQ(video_writes[0].clock, 20);  // the whole ROL.W (xxx).L, before the RTS
    EXPECT_EQ(flag_text(get_flags()), flag_text(X | Z));
}

TEST_F(shift_values, bits_on_memory) {
    // BSET D1,(A0) with D1 = 9 sets bit 1 and takes Z from its old value.
    SetUp();
    mem_write8(data, 0x80);
    cpu_d[1] = 9;
    // N and V start set to show that a bit instruction changes no flag but Z.
    set_flags(N | V);
    EXPECT_EQ(run(bit_case(op_bset, on_ind)), 12);
    EXPECT_EQ(mem_read8(data), 0x82);
    EXPECT_EQ(flag_text(get_flags()), flag_text(N | V | Z));
    // BSET #6 on a bit that is already 1: Z = 0, byte unchanged.
    SetUp();
    mem_write8(data + 4, 0x40);
    set_flags(Z);
    EXPECT_EQ(run(bit_case(op_bset, on_disp)), 20);
    EXPECT_EQ(mem_read8(data + 4), 0x40);
    EXPECT_EQ(get_flags(), 0);
    // BCLR #6,4(A0) 20 clocks, BTST #6,4(A0) 16.
    SetUp();
    // Bits 6 and 0 are set, so clearing bit 6 must leave 0x01.
    mem_write8(data + 4, 0x41);
    EXPECT_EQ(run(bit_case(op_bclr, on_disp)), 20);
    EXPECT_EQ(mem_read8(data + 4), 0x01);
    SetUp();
    // This reads the 0x01 that the BCLR above left in memory, which SetUp does not clear. Bit 6 is
    // 0, hence Z = 1.
    EXPECT_EQ(run(bit_case(op_btst, on_disp)), 16);
    EXPECT_EQ(cpu_z, 1);
    // (A0)+ steps by 1, -(A7) by 2, and the bit number is mod 8.
    SetUp();
    mem_write8(data, 0x00);
    EXPECT_EQ(run(bit_case(op_bchg, on_postinc)), 16);
    EXPECT_EQ(cpu_a[0], data + 1);
    EXPECT_EQ(mem_read8(data), 0x08);
    EXPECT_EQ(cpu_z, 1);
    SetUp();
    // A byte through A7 steps it by 2: the bit lands in the top byte of the
    // return address that the RTS then takes.
    cpu_a[7] = stack_top - 2;
    // 15 mod 8 is bit 7, so the 0x00 on top of the return address becomes 0x80.
    cpu_d[1] = 0x0F;
    call(bit_case(op_bset, on_predec_a7));
    EXPECT_EQ(mem_read16(stack_top - 4), 0x80ABu);
    // The PC keeps all 32 bits of the popped address, including the altered top byte.
    EXPECT_EQ(cpu_pc, 0x80000000u | return_marker);
    SetUp();
    // An odd address is valid for a byte access, and the postincrement on A3 is 1.
    cpu_a[3] = data + 0x301;
    mem_write8(data + 0x301, 0x00);
    cpu_d[1] = 0;
    run(bset_postinc_a3_case);
    EXPECT_EQ(cpu_a[3], data + 0x302);
    EXPECT_EQ(mem_read8(data + 0x301), 0x01);
}

TEST_F(shift_values, scc_tas_and_movep_on_memory) {
    // SNE (A2) and SGE (A7) each write one byte.
    SetUp();
    // With Z set SNE is false and writes 0x00 to the upper byte. The 0x34 beside it must survive.
    mem_write16(data + 0x200, 0x1234);
    set_flags(Z);
    EXPECT_EQ(run(scc_memory_cases), 12);
    EXPECT_EQ(mem_read16(data + 0x200), 0x0034);
    SetUp();
    cpu_a[7] = stack_top - 4;
    // GE holds when N equals V, so with both set the byte written is 0xFF.
    set_flags(N | V);
    // SGE (A7) overwrites the top byte of the return address that the RTS
    // then takes.
    EXPECT_EQ(call(scc_memory_cases + 16), 12);
    EXPECT_EQ(mem_read16(stack_top - 4), 0xFFABu);
    EXPECT_EQ(cpu_pc, 0xFF000000u | return_marker);
    // TAS (A0)+ on 0x00 and on 0x80: 18 clocks, A0 one higher.
    for (uint8_t t : {uint8_t(0x00), uint8_t(0x80)}) {
        SetUp();
        mem_write8(data, t);
        set_flags(X | V | C);
        EXPECT_EQ(run(tas_case(0)), 18);
        EXPECT_EQ(mem_read8(data), 0x80);
        EXPECT_EQ(cpu_a[0], data + 1);
        // Both bytes end as 0x80, so the flags show that TAS tests the old value: 0x00 gives Z and
        // 0x80 gives N. V and C are cleared and X is kept.
        EXPECT_EQ(flag_text(get_flags()), flag_text(X | (t ? N : Z)));
    }
    // MOVEP.L D0,0(A0): every other byte, the ones between untouched.
    SetUp();
    // The filler differs from the four data bytes, so a write to one of the bytes in between is
    // visible.
    for (uint32_t k = 0; k < 8; k++) mem_write8(data + k, 0xEE);
    cpu_d[0] = 0x11223344;
    EXPECT_EQ(run(movep_case(3)), 24);
    const uint8_t want[8] = {0x11, 0xEE, 0x22, 0xEE, 0x33, 0xEE, 0x44, 0xEE};
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(mem_read8(data + k), want[k]) << k;
    // MOVEP.W 2(A0),D0 keeps D0's upper word and no flag changes.
    SetUp();
    // The word is gathered from two bytes two addresses apart, high byte first, giving 0xABCD.
    mem_write8(data + 2, 0xAB);
    mem_write8(data + 4, 0xCD);
    cpu_d[0] = 0x55667788;
    set_flags(Z | C);
    EXPECT_EQ(run(movep_case(0)), 16);
    EXPECT_EQ(cpu_d[0], 0x5566ABCDu);
    EXPECT_EQ(get_flags(), Z | C);
    // MOVEP.L -4(A0),D0: a negative displacement.
    SetUp();
    // The four bytes lie at data - 4, - 2, + 0 and + 2, so the transfer crosses A0 itself.
    for (uint32_t k = 0; k < 4; k++) mem_write8(data - 4 + 2 * k, uint8_t(0x10 + k));
    EXPECT_EQ(run(movep_case(1)), 24);
    EXPECT_EQ(cpu_d[0], 0x10111213u);
}

}  // namespace
