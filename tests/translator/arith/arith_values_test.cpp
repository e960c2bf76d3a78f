// The routines translated from arith_cases.s with chosen operands: the
// results, flags, clocks and address-register steps that the 68000 gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "arith_descriptor.h"
#include "case_fixture.h"
#include "device_doubles.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t stack_top = 0x10F000;
constexpr uint32_t ram_base = 0x108000;
// A case that runs to its end finishes with an RTS, so these clocks come on top of the
// instruction's own: the 4 of ADD.W D1,D0 are measured as 20.
constexpr int rts_clocks = 16;
// SetUp puts this on the stack as the return address. The RTS loads it into the program counter,
// so finding it there shows that the routine ran through to its end.
constexpr uint32_t return_marker = 0x00ABCD00;

// Flags as five characters X N Z V C: '0' or '1', and in expectations '-'
// for "as it was before".
void set_flags(const char* f) {
    // The pointers stand in the order of the characters: f[0] sets X and f[4] sets C. The string
    // must have five characters, as its length is not checked.
    uint8_t* flags[5] = {&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c};
    for (int k = 0; k < 5; k++) *flags[k] = f[k] == '1';
}

// With "10101" before, a want of "-----" gives "10101" and a want of "-0100" gives "10100".
std::string flags_after(const char* before, const char* want) {
    std::string s(5, '0');
    for (int k = 0; k < 5; k++) s[k] = want[k] == '-' ? before[k] : want[k];
    return s;
}

std::string flags_now() {
    // Adding the flag to '0' means that a flag holding something other than 0 or 1 yields another
    // character and fails the comparison, instead of passing as set.
    const uint8_t flags[5] = {cpu_x, cpu_n, cpu_z, cpu_v, cpu_c};
    std::string s(5, '0');
    for (int k = 0; k < 5; k++) s[k] = char('0' + flags[k]);
    return s;
}

class arith_values : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_ARITH_ROM_DIR, arith_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }

    // Tests also call this by hand between cases, so it must rebuild the registers from nothing.
    // Clearing the whole record also returns the instruction count to zero, which the checks on
    // native_instr_count rely on. Work RAM is not cleared: only the return address is written
    // again, so a case has to store each memory operand it reads.
    void SetUp() override {
        cpu_state = cpu_state_record{};
        cpu_s = 1;
        cpu_int_mask = 7;
        cpu_a[0] = ram_base;
        cpu_a[1] = ram_base + 0x100;
        cpu_a[6] = ram_base + 0x200;
        cpu_a[7] = stack_top - 4;
        write_long(stack_top - 4, return_marker);
        // The target is out of reach, so the clock gives a routine no cause to stop early.
        run_target_clock = INT64_MAX;
        video_writes.clear();
        interp_runs = 0;
    }

    static void write_long(uint32_t a, uint32_t v) { case_write_long(a, v); }
    static uint32_t read_long(uint32_t a) { return case_read_long(a); }

    // One routine call at address; the clocks it added.
    static int64_t call_at(uint32_t address) { return case_call(address).clocks; }
};

// One row gives the operands and flags going in, and the register and flags expected afterwards.
// An a0 of 0 leaves A0 as SetUp set it, so a row cannot ask for a zero A0; d0 and d1 are loaded
// even when they are 0.
struct value_case {
    uint32_t address;
    const char* text;
    int reg;  // 0-7 D0-D7, 8-15 A0-A7: the register that is checked
    uint32_t d0, d1, a0;
    const char* flags_in;
    uint32_t want;
    const char* want_flags;
    int clocks;  // of the instruction, without the RTS that ends the case
};

// Byte and word results must leave the upper bits alone: ADD.B #$7F turns $12345601 into
// $12345680. Word sources for address registers are sign-extended: $108000 + $FFFF8000 wraps to
// $100000. A division puts the remainder above the quotient, so 100 by 7 gives $0002 and $000E,
// and an overflowing one keeps the dividend. The forms that take X can clear Z but not set it, so
// a zero result is tried with Z set and with Z clear.
const value_case value_cases[] = {
    {0x1290, "ADDA.W #$8000,A0 adds -32768", 8, 0, 0, 0x108000, "10101", 0x100000, "-----", 12},
    {0x12E0, "SUBA.W #$8000,A0 subtracts -32768", 8, 0, 0, 0x108000, "01010", 0x110000, "-----", 12},
    {0x1250, "ADDA.W D1,A0 with $8000", 8, 0, 0x12348000, 0x108000, "00000", 0x100000, "-----", 8},
    {0x1260, "ADDA.L D1,A0", 8, 0, 0x00000010, 0x108000, "00000", 0x108010, "-----", 6},
    {0x12A0, "ADDA.L #imm,A0", 8, 0, 0, 0x108000, "00000", 0x1244D678, "-----", 16},
    {0x1780, "CMPA.W D1,A0 compares with $FFFF8000", 8, 0, 0x8000, 0xFFFF8000, "10000", 0xFFFF8000, "10100", 6},
    {0x1020, "ADD.L D1,D0 carries out", 0, 0xFFFFFFFF, 1, 0, "00000", 0, "10101", 6},
    {0x1010, "ADD.W D1,D0 overflows", 0, 0xAAAA7FFF, 1, 0, "00001", 0xAAAA8000, "01010", 4},
    {0x1110, "ADD.L #imm,D0", 0, 0x00000001, 0, 0, "00000", 0x12345679, "00000", 16},
    {0x10F0, "ADD.B #$7F,D0", 0, 0x12345601, 0, 0, "10001", 0x12345680, "01010", 8},
    {0x1100, "ADD.W #$8001,D0", 0, 0x00008000, 0, 0, "00000", 0x00000001, "10011", 8},
    {0x1190, "SUB.B D1,D0 borrows", 0, 0x12345600, 1, 0, "00000", 0x123456FF, "11001", 4},
    {0x1210, "SUB.L #1,D0 from $80000000", 0, 0x80000000, 0, 0, "00000", 0x7FFFFFFF, "00010", 16},
    {0x11B0, "SUB.L D1,D0", 0, 5, 5, 0, "11011", 0, "00100", 6},
    {0x13B0, "CMPI.B #5 against $80", 0, 0x80, 0, 0, "10000", 0x80, "10010", 8},
    {0x13B0, "CMPI.B #5 against $84", 0, 0x84, 0, 0, "00000", 0x84, "00010", 8},
    {0x13B0, "CMPI.B #5 against $05", 0, 0x05, 0, 0, "11011", 0x05, "10100", 8},
    {0x13D0, "CMPI.L #-1 against 0", 0, 0, 0, 0, "00000", 0, "00001", 14},
    {0x1300, "ADDI.B #$80 to $80", 0, 0x1180, 0, 0, "00000", 0x1100, "10111", 8},
    {0x1320, "ADDI.L #$80000000", 0, 0x80000000, 0, 0, "00000", 0, "10111", 16},
    {0x1360, "SUBI.B #1 from 0", 0, 0xAB00, 0, 0, "00000", 0xABFF, "11001", 8},
    {0x1550, "NEG.W $8000", 0, 0x00018000, 0, 0, "00100", 0x00018000, "11011", 4},
    {0x1540, "NEG.B 0", 0, 0x1200, 0, 0, "10001", 0x1200, "00100", 4},
    {0x1560, "NEG.L 1", 0, 1, 0, 0, "00000", 0xFFFFFFFF, "11001", 6},
    {0x1420, "ADDX.B $FF + 0 + X, Z was set", 0, 0xFF, 0, 0, "10100", 0x00, "10101", 4},
    {0x1420, "ADDX.B $FF + 0 + X, Z was clear", 0, 0xFF, 0, 0, "10000", 0x00, "10001", 4},
    {0x1440, "ADDX.L carries out", 0, 0xFFFFFFFF, 0, 0, "10000", 0, "10001", 8},
    {0x1480, "SUBX.B to 0 keeps Z set", 0, 5, 5, 0, "00100", 0, "00100", 4},
    {0x1480, "SUBX.B to 0 keeps Z clear", 0, 5, 5, 0, "00000", 0, "00000", 4},
    {0x1480, "SUBX.B with X borrows", 0, 5, 5, 0, "10100", 0xFF, "11001", 4},
    {0x14A0, "SUBX.L 0 - 0 - X", 0, 0, 0, 0, "10100", 0xFFFFFFFF, "11001", 8},
    {0x15A0, "NEGX.B 0 with X", 0, 0, 0, 0, "10100", 0xFF, "11001", 4},
    {0x15A0, "NEGX.B 0 without X, Z set", 0, 0, 0, 0, "00100", 0, "00100", 4},
    {0x15A0, "NEGX.B 0 without X, Z clear", 0, 0, 0, 0, "00000", 0, "00000", 4},
    {0x15C0, "NEGX.L $80000000", 0, 0x80000000, 0, 0, "00000", 0x80000000, "11011", 6},
    {0x3000, "MULU.W $FFFF by $FFFF", 0, 0xFFFF, 0xFFFF, 0, "10011", 0xFFFE0001, "11000", 38},
    {0x3000, "MULU.W by 0", 0, 0x1234, 0, 0, "01011", 0, "00100", 38},
    {0x3030, "MULS.W -1 by -1", 0, 0x1234FFFF, 0xFFFF, 0, "01011", 1, "00000", 38},
    {0x3030, "MULS.W -2 by 3", 0, 0xFFFE, 3, 0, "00000", 0xFFFFFFFA, "01000", 38},
    {0x15F0, "DIVU.W of $10000 by 1 overflows", 0, 0x10000, 1, 0, "11101", 0x10000, "11110", 140},
    {0x15F0, "DIVU.W of 100 by 7", 0, 100, 7, 0, "11111", 0x0002000E, "10000", 140},
    {0x15F0, "DIVU.W of $7FFE8001 by $7FFF", 0, 0x7FFE8001, 0x7FFF, 0, "00000", 0x0000FFFF, "01000", 140},
    {0x15F0, "DIVU.W of 5 by 7 gives quotient 0", 0, 5, 7, 0, "00000", 0x00050000, "00100", 140},
    {0x1640, "DIVS.W of -7 by 2", 0, 0xFFFFFFF9, 2, 0, "00000", 0xFFFFFFFD, "01000", 158},
    {0x1640, "DIVS.W of $80000000 by -1 overflows", 0, 0x80000000, 0xFFFF, 0, "01101", 0x80000000, "01110",
     158},
    {0x1640, "DIVS.W of 0x40000 by 2 overflows", 0, 0x40000, 2, 0, "00000", 0x40000, "00010", 158},
    {0x1640, "DIVS.W of -32768 * 1", 0, 0xFFFF8000, 1, 0, "00000", 0x00008000, "01000", 158},
    {0x1650, "DIVS.W D1,D2 (the D2 form)", 2, 9, 3, 0, "00000", 3, "00000", 158},
    {0x16C0, "SBCD of 1 from 0", 0, 0x00, 0x01, 0, "00000", 0x99, "11001", 6},
    {0x1690, "ABCD of $99 and 1, Z set", 0, 0x99, 0x01, 0, "00100", 0x00, "10101", 6},
    {0x1690, "ABCD of $99 and 1, Z clear", 0, 0x99, 0x01, 0, "00000", 0x00, "10001", 6},
    {0x1690, "ABCD of $45 and $38", 0, 0x45, 0x38, 0, "00100", 0x83, "01010", 6},
    {0x1690, "ABCD of $45, $38 and X", 0, 0x45, 0x38, 0, "10100", 0x84, "01010", 6},
    {0x16D0, "SBCD D0,D0 without X", 0, 0x1234, 0, 0, "00100", 0x1200, "00100", 6},
    {0x16D0, "SBCD D0,D0 with X", 0, 0x1234, 0, 0, "10100", 0x1299, "11001", 6},
    {0x1700, "NBCD of 1", 0, 0x01, 0, 0, "00100", 0x99, "11001", 6},
    {0x1700, "NBCD of $45 with X", 0, 0x45, 0, 0, "10100", 0x54, "10001", 6},
    {0x1700, "NBCD of 0 without X", 0, 0x00, 0, 0, "00100", 0x00, "01100", 6},
};

TEST_F(arith_values, results_flags_and_clocks) {
    for (const value_case& v : value_cases) {
        SCOPED_TRACE(v.text);
        // The rows share one test body; without a fresh state the instruction count would grow
        // from row to row and the check for 2 would fail.
        SetUp();
        cpu_d[0] = v.d0;
        cpu_d[1] = v.d1;
        if (v.a0) cpu_a[0] = v.a0;
        if (v.reg == 2) cpu_d[2] = v.d0;  // DIVS.W D1,D2: the dividend is in the checked register
        set_flags(v.flags_in);
        int64_t clocks = call_at(v.address);
        // Numbers from 8 up select address registers: 8 becomes cpu_a[0].
        uint32_t got = v.reg < 8 ? cpu_d[v.reg] : cpu_a[v.reg - 8];
        EXPECT_EQ(got, v.want) << std::hex << got << " " << v.want;
        EXPECT_EQ(flags_now(), flags_after(v.flags_in, v.want_flags));
        EXPECT_EQ(clocks, v.clocks + rts_clocks);
        // The instruction under test and the RTS.
        EXPECT_EQ(native_instr_count, 2u);
        EXPECT_EQ(cpu_pc, return_marker);
        // SetUp zeroed this counter; a rise would mean that the interpreter had a part in the
        // result.
        EXPECT_EQ(interp_runs, 0);
    }
}

// The two-operand memory forms: which bytes they read and write and how
// far each address register moves (A7 by 2 for a byte).
TEST_F(arith_values, memory_forms_step_their_registers) {
    // These repeat the pointers that SetUp assigns and must change together with them.
    const uint32_t a1 = ram_base + 0x100, a6 = ram_base + 0x200, sp = stack_top - 4;

    // ADDX.L -(A1),-(A1): source at A1 - 4, destination at A1 - 8.
    write_long(a1 - 4, 0x00000001);
    // $FFFFFFFF + 1 with X clear wraps to 0 and carries out, which sets X and C.
    write_long(a1 - 8, 0xFFFFFFFF);
    // A mark just below the destination shows that the store reaches no further down.
    write_long(a1 - 12, 0x5A5A5A5A);
    // A zero result leaves Z as it was, so Z must go in set to be found set in "10101".
    cpu_z = 1;
    EXPECT_EQ(call_at(0x1470), 30 + rts_clocks);
    EXPECT_EQ(cpu_a[1], a1 - 8);
    EXPECT_EQ(read_long(a1 - 8), 0u);
    EXPECT_EQ(read_long(a1 - 4), 1u);
    EXPECT_EQ(read_long(a1 - 12), 0x5A5A5A5Au);
    EXPECT_EQ(flags_now(), "10101");

    // SUBX.B -(A7),-(A6): A7 down by 2, A6 by 1; the byte at the new A7.
    SetUp();
    // The source is the high byte, $03; if A7 moved by only 1, the $80 beside it would be read.
    // The RTS then pops from sp - 2, taking this word and the upper half of the marker, so the
    // program counter is not compared with return_marker here.
    mem_write16(sp - 2, 0x0380);
    mem_write8(a6 - 1, 0x05);
    cpu_x = 1;
    EXPECT_EQ(call_at(0x14B0), 18 + rts_clocks);
    EXPECT_EQ(cpu_a[6], a6 - 1);
    EXPECT_EQ(cpu_a[7], sp - 2 + 4);  // and the RTS's pop
    EXPECT_EQ(mem_read8(a6 - 1), 0x05 - 0x03 - 1);
    // 5 - 3 - 1 leaves 1 without a borrow, so the X that went in set comes out clear.
    EXPECT_EQ(flags_now(), "00000");

    // SBCD -(A7),-(A6) likewise, in decimal: $42 - $19 = $23.
    SetUp();
    mem_write16(sp - 2, 0x1900);
    mem_write8(a6 - 1, 0x42);
    EXPECT_EQ(call_at(0x16F0), 18 + rts_clocks);
    EXPECT_EQ(cpu_a[6], a6 - 1);
    EXPECT_EQ(mem_read8(a6 - 1), 0x23);

    // ABCD -(A7),-(A7): source at A7 - 2, destination at A7 - 4.
    SetUp();
    mem_write16(sp - 2, 0x5500);
    mem_write16(sp - 4, 0x4400);
    cpu_x = 1;
    EXPECT_EQ(call_at(0x16B0), 18 + rts_clocks);
    EXPECT_EQ(mem_read16(sp - 4), 0x0000);  // $44 + $55 + 1 = $100
    EXPECT_EQ(mem_read16(sp - 2), 0x5500);
    // The result byte is 0 and yet Z is clear: SetUp left it clear, and ABCD does not set it.
    EXPECT_EQ(flags_now(), "10001");

    // Where one register serves both operands its steps add up: CMPM.W (A0)+,(A0)+ moves A0 by 2 +
    // 2, and CMPM.B (A7)+,(A7)+ moves A7 by 2 + 2 before the RTS adds 4.
    struct cmpm_case {
        uint32_t address;
        const char* text;
        uint32_t a0_step, a1_step, a7_step;  // A7's includes the RTS's 4
    } cmpm_cases[] = {
        {0x14E0, "CMPM.B (A1)+,(A0)+", 1, 1, 4},
        {0x14F0, "CMPM.W (A1)+,(A0)+", 2, 2, 4},
        {0x1500, "CMPM.L (A1)+,(A0)+", 4, 4, 4},
        {0x1510, "CMPM.B (A7)+,(A0)+", 1, 0, 2 + 4},
        {0x1520, "CMPM.B (A7)+,(A7)+", 0, 0, 4 + 4},
        {0x1530, "CMPM.W (A0)+,(A0)+", 4, 0, 4},
    };
    for (const cmpm_case& m : cmpm_cases) {
        SCOPED_TRACE(m.text);
        SetUp();
        // Equal operands wherever the case reads: the A0 words, the A1
        // words and the stack's high bytes all hold $8080.
        for (uint32_t k = 0; k < 8; k += 2) {
            mem_write16(ram_base + k, 0x8080);
            mem_write16(ram_base + 0x100 + k, 0x8080);
        }
        // The low bytes are 0, so if A7 stepped by 1 the second read of CMPM.B (A7)+,(A7)+ would
        // find $00 against $80 and Z would be lost. These words also overwrite the return address,
        // so the program counter is not checked here.
        for (uint32_t k = 0; k < 6; k += 2) mem_write16(sp + k, 0x8000);
        // Equal operands must clear C and leave X alone, so both go in set.
        cpu_x = 1;
        cpu_c = 1;
        // The long form costs 20 clocks, the byte and word forms 12.
        EXPECT_EQ(call_at(m.address), (m.address == 0x1500 ? 20 : 12) + rts_clocks);
        EXPECT_EQ(cpu_a[0], ram_base + m.a0_step);
        EXPECT_EQ(cpu_a[1], ram_base + 0x100 + m.a1_step);
        EXPECT_EQ(cpu_a[7], sp + m.a7_step);
        EXPECT_EQ(flags_now(), "10100");  // equal; X kept
    }
}

// A zero divisor: nothing written, the exception taken with the next
// instruction as the return address and the division's whole cost.
TEST_F(arith_values, zero_divide_leaves_through_vector_5) {
    struct zero_case {
        uint32_t address;
        int clocks;  // the division's own cost
    } cases[] = {{0x15F0, 140}, {0x1620, 144}, {0x1640, 158}, {0x38A0, 4 + 140}};
    for (const zero_case& z : cases) {
        for (const char* flags : {"00000", "11111", "10101"}) {
            SCOPED_TRACE(::testing::Message() << std::hex << z.address << " " << flags);
            SetUp();
            cpu_d[0] = 0x12345678;
            cpu_d[1] = 0;
            cpu_d[3] = 0;
            // D4 shows how far the last case got: the MOVEQ before its division has already put 5
            // there when the exception is taken. In the other cases the pattern must survive.
            cpu_d[4] = 0xABCD0000;
            set_flags(flags);
            // Taken before the call, because the exception frame moves A7.
            uint32_t sp = cpu_a[7];
            int64_t clocks = call_at(z.address);
            EXPECT_EQ(cpu_pc, 0xC00100u);  // the handler in the vector table
            EXPECT_EQ(cpu_d[0], 0x12345678u);
            EXPECT_EQ(cpu_d[4], z.address == 0x38A0 ? 5u : 0xABCD0000u);
            // The MOVEQ before the division in the last case clears N, Z, V, C.
            std::string want = z.address == 0x38A0 ? std::string(1, flags[0]) + "0000" : flags;
            EXPECT_EQ(flags_now(), want);
            // The return address is that of the instruction after the division: $15F2 for $15F0,
            // $1624 for the four-byte one at $1620, and $38A4 for $38A0, where two instructions of
            // two bytes each come first.
            uint32_t next = z.address == 0x38A0 ? 0x38A4 : z.address + (z.address == 0x1620 ? 4 : 2);
            // The frame has six bytes, the status word at sp - 6 and the return address at sp - 4.
            // SetUp has set S, so it goes on the stack A7 already points to.
            EXPECT_EQ(cpu_a[7], sp - 6);
            EXPECT_EQ(read_long(sp - 4), next);
            // For $15F0 this is 140 + 34 = 174. The routine leaves before its RTS, so rts_clocks
            // is not added, and the count below holds no RTS either.
            EXPECT_EQ(clocks, z.clocks + 34);
            EXPECT_EQ(native_instr_count, z.address == 0x38A0 ? 2u : 1u);
        }
    }
}

}  // namespace
