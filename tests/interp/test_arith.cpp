// ADD, ADDA, ADDX, SUB, SUBA, SUBX, CMP, CMPA, CMPM, OR, AND and EOR.
#include "test_support.h"

// Checks 68000 addition, subtraction, comparison and logic one instruction at a time, including
// results, condition codes and clocks. Most cases are rows handed to run_cases, which cover
// register, immediate and memory operands. Two further tests drive the CPU directly: one confirms
// that unassigned operand forms end in the illegal instruction exception, the other that a memory
// destination is read and written once. Both reset the CPU before loading code, so no case depends
// on an earlier one.
TEST(arith, worked_cases) {
    // Short names keep the flag sets in the rows readable. X is listed apart from C because the
    // two part ways: additions and subtractions on data set both, while compares and logic
    // operations leave X as it was.
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // Rows give name, code, starting registers, memory and flags, then expected registers, memory,
    // flags and clocks. CMPA.W widens its operand first: 0x8000 becomes 0xFFFF8000, which equals
    // A0 in one row and borrows against 0x00008000 in the next. ADDX and SUBX clear Z on a
    // non-zero result and otherwise leave it, so a chain of them tests a long number for zero.
    // ADDA.W (A0)+,A0 adds after the increment: 0x2002 + 0x10 = 0x2012. Byte steps through A7 are
    // 2, keeping the stack even.
    run_cases({
        {"add.b d1,d0 carries", {0xD001}, {{d0, 0x123456FF}, {d1, 1}}, {}, 0, {{d0, 0x12345600}}, {}, int(X | Z | C), 4},
        {"add.w 0x7fff+1", {0xD041}, {{d0, 0x7FFF}, {d1, 1}}, {}, 0, {{d0, 0x8000}}, {}, int(N | V), 4},
        {"add.l d1,d0", {0xD081}, {{d0, 0xFFFFFFFF}, {d1, 2}}, {}, 0, {{d0, 1}}, {}, int(X | C), 6},
        {"add.w a1,d0", {0xD049}, {{d0, 1}, {a1, 0x00010001}}, {}, 0, {{d0, 2}}, {}, 0, 4},
        {"add.b #imm,d0", {0xD03C, 0x00FF}, {{d0, 1}}, {}, 0, {{d0, 0}}, {}, int(X | Z | C), 8},
        {"add.w #imm,d0", {0xD07C, 0x0001}, {{d0, 1}}, {}, 0, {{d0, 2}}, {}, 0, 8},
        {"add.l #imm,d0", {0xD0BC, 0x0001, 0x0000}, {{d0, 1}}, {}, 0, {{d0, 0x10001}}, {}, 0, 16},
        {"add.l (a0),d0", {0xD090}, {{a0, 0x2000}, {d0, 1}}, {{0x2000, 4, 0x7FFFFFFF}}, 0, {{d0, 0x80000000}}, {},
         int(N | V), 14},
        {"add.w d0,(a0)", {0xD150}, {{a0, 0x2000}, {d0, 1}}, {{0x2000, 2, 0xFFFF}}, 0, {}, {{0x2000, 2, 0}},
         int(X | Z | C), 12},
        {"add.l d0,(a0)", {0xD190}, {{a0, 0x2000}, {d0, 1}}, {}, 0, {}, {{0x2000, 4, 1}}, 0, 20},
        {"add.b d0,(a7)+", {0xD11F}, {{d0, 1}}, {}, 0, {{a7, 0x9002}}, {{0x9000, 1, 1}}, 0, 12},
        {"add.b -(a7),d0", {0xD027}, {{d0, 1}}, {{0x8FFE, 1, 2}}, 0, {{a7, 0x8FFE}, {d0, 3}}, {}, 0, 10},
        {"sub.l 0-1", {0x9081}, {{d0, 0}, {d1, 1}}, {}, 0, {{d0, 0xFFFFFFFF}}, {}, int(X | N | C), 6},
        {"sub.b #imm,d0", {0x903C, 0x0001}, {{d0, 0x80}}, {}, 0, {{d0, 0x7F}}, {}, int(V), 8},
        {"sub.w d0,abs.w", {0x9178, 0x2000}, {{d0, 1}}, {{0x2000, 2, 0}}, 0, {}, {{0x2000, 2, 0xFFFF}}, int(X | N | C), 16},
        {"cmp.b borrows, keeps X", {0xB001}, {{d0, 0}, {d1, 1}}, {}, 0, {{d0, 0}}, {}, int(N | C), 4},
        {"cmp.l #imm", {0xB0BC, 0x0000, 0x0005}, {{d0, 5}}, {}, X, {}, {}, int(X | Z), 14},
        {"cmp.w #imm", {0xB07C, 0x0005}, {{d0, 5}}, {}, 0, {}, {}, int(Z), 8},
        {"cmpa.w #0x8000 sign-extends", {0xB0FC, 0x8000}, {{a0, 0xFFFF8000}}, {}, 0, {}, {}, int(Z), 10},
        {"cmpa.w #0x8000 against 0x8000", {0xB0FC, 0x8000}, {{a0, 0x00008000}}, {}, 0, {}, {}, int(C), 10},
        {"cmpa.l d0,a0", {0xB1C0}, {{a0, 1}, {d0, 2}}, {}, X, {}, {}, int(X | N | C), 6},
        {"adda.w d0,a0 sign-extends, keeps flags", {0xD0C0}, {{d0, 0x0000FFFF}, {a0, 0x100}}, {}, 0x1F,
         {{a0, 0xFF}}, {}, 0x1F, 8},
        {"adda.w (a0)+,a0", {0xD0D8}, {{a0, 0x2000}}, {{0x2000, 2, 0x0010}}, 0, {{a0, 0x2012}}, {}, 0, 12},
        {"adda.w #imm", {0xD0FC, 0x0002}, {{a0, 0x100}}, {}, 0, {{a0, 0x102}}, {}, 0, 12},
        {"adda.l #imm", {0xD1FC, 0x0001, 0x0000}, {{a0, 0x100}}, {}, 0, {{a0, 0x10100}}, {}, 0, 16},
        {"suba.l a0,a0", {0x91C8}, {{a0, 0x100}}, {}, 0, {{a0, 0}}, {}, 0, 6},
        {"suba.w #imm", {0x90FC, 0x0001}, {{a0, 0}}, {}, 0, {{a0, 0xFFFFFFFF}}, {}, 0, 12},
        {"addx.b d1,d0 with X", {0xD101}, {{d0, 0xFE}, {d1, 1}}, {}, X | Z, {{d0, 0}}, {}, int(X | Z | C), 4},
        {"addx.l zero result keeps Z set", {0xD181}, {{d0, 0}, {d1, 0}}, {}, Z, {{d0, 0}}, {}, int(Z), 8},
        {"addx.l non-zero clears Z", {0xD181}, {{d0, 1}, {d1, 0}}, {}, Z, {{d0, 1}}, {}, 0, 8},
        {"addx.l zero result does not set Z", {0xD181}, {{d0, 0}, {d1, 0}}, {}, 0, {{d0, 0}}, {}, 0, 8},
        {"subx.w d1,d0 with X", {0x9141}, {{d0, 0}, {d1, 0}}, {}, X, {{d0, 0xFFFF}}, {}, int(X | N | C), 4},
        {"subx.l with X", {0x9181}, {{d0, 0x80000000}, {d1, 0}}, {}, X, {{d0, 0x7FFFFFFF}}, {}, int(V), 8},
        {"addx.l carry with X", {0xD181}, {{d0, 0xFFFFFFFF}, {d1, 0}}, {}, X, {{d0, 0}}, {}, int(X | C), 8},
        {"subx.b -(a7),-(a7)", {0x9F0F}, {}, {{0x8FFE, 1, 1}, {0x8FFC, 1, 5}}, 0, {{a7, 0x8FFC}}, {{0x8FFC, 1, 4}}, 0, 18},
        {"addx.b -(a1),-(a0)", {0xD109}, {{a0, 0x2001}, {a1, 0x3001}}, {{0x2000, 1, 1}, {0x3000, 1, 2}}, 0,
         {{a0, 0x2000}, {a1, 0x3000}}, {{0x2000, 1, 3}}, 0, 18},
        {"addx.l -(a1),-(a0)", {0xD189}, {{a0, 0x2004}, {a1, 0x3004}}, {{0x2000, 4, 1}, {0x3000, 4, 2}}, 0,
         {{a0, 0x2000}, {a1, 0x3000}}, {{0x2000, 4, 3}}, 0, 30},
        {"addx.b -(a7),-(a0)", {0xD10F}, {{a0, 0x2001}}, {{0x8FFE, 1, 7}}, 0, {{a7, 0x8FFE}, {a0, 0x2000}},
         {{0x2000, 1, 7}}, 0, 18},
        {"addx.b -(a0),-(a7)", {0xDF08}, {{a0, 0x2001}}, {{0x2000, 1, 7}}, 0, {{a7, 0x8FFE}, {a0, 0x2000}},
         {{0x8FFE, 1, 7}}, 0, 18},
        {"cmpm.w (a0)+,(a0)+", {0xB148}, {{a0, 0x2000}}, {{0x2000, 2, 1}, {0x2002, 2, 3}}, 0, {{a0, 0x2004}}, {}, 0, 12},
        {"cmpm.b (a7)+,(a1)+", {0xB30F}, {{a1, 0x2000}}, {{0x9000, 1, 2}, {0x2000, 1, 1}}, X, {{a7, 0x9002}, {a1, 0x2001}},
         {}, int(X | N | C), 12},
        {"cmpm.l (a1)+,(a1)+", {0xB389}, {{a1, 0x2000}}, {}, 0, {{a1, 0x2008}}, {}, int(Z), 20},
        {"or.b #imm,d0", {0x803C, 0x000F}, {{d0, 0xF0}}, {}, X | V | C, {{d0, 0xFF}}, {}, int(X | N), 8},
        {"or.w d0,(a1)", {0x8151}, {{a1, 0x2000}, {d0, 0x8000}}, {{0x2000, 2, 1}}, 0, {}, {{0x2000, 2, 0x8001}}, int(N), 12},
        {"or.b d0,(a7)+", {0x811F}, {{d0, 1}}, {}, 0, {{a7, 0x9002}}, {{0x9000, 1, 1}}, 0, 12},
        {"or.b d0,(a6)+", {0x811E}, {{d0, 1}, {a6, 0x2000}}, {}, 0, {{a6, 0x2001}}, {{0x2000, 1, 1}}, 0, 12},
        {"or.l d1,d0", {0x8081}, {{d0, 1}, {d1, 0x80000000}}, {}, 0, {{d0, 0x80000001}}, {}, int(N), 6},
        {"or.l #imm,d0", {0x80BC, 0, 0}, {{d0, 0}}, {}, 0, {{d0, 0}}, {}, int(Z), 16},
        {"and.b #0x0f,d0", {0xC03C, 0x000F}, {{d0, 0x123456F7}}, {}, X | V | C, {{d0, 0x12345607}}, {}, int(X), 8},
        {"and.w #imm,d0", {0xC07C, 0x00FF}, {{d0, 0x1234}}, {}, 0, {{d0, 0x34}}, {}, 0, 8},
        {"and.l d0,-(a0)", {0xC1A0}, {{d0, 0xF0F0F0F0}, {a0, 0x2004}}, {{0x2000, 4, 0xFFFFFFFF}}, 0,
         {{a0, 0x2000}}, {{0x2000, 4, 0xF0F0F0F0}}, int(N), 22},
        {"eor.l d0,d0", {0xB180}, {{d0, 0x12345678}}, {}, N | V | C, {{d0, 0}}, {}, int(Z), 8},
        {"eor.b d1,d0 changes d0", {0xB300}, {{d0, 0xFF}, {d1, 0x0F}}, {}, 0, {{d0, 0xF0}, {d1, 0x0F}}, {}, int(N), 4},
        {"eor.w d0,d16(a0)", {0xB168, 0x0010}, {{a0, 0x2000}, {d0, 0xFFFF}}, {{0x2010, 2, 0x00FF}}, 0, {},
         {{0x2010, 2, 0xFF00}}, int(N), 16},
    });
}

// Each opcode pairs an operation with an operand it does not accept and must raise the exception,
// not run as a neighbouring instruction.
TEST(arith, illegal_forms) {
    // The first five read an address register as a source, in byte size or for AND. 0xD13C,
    // 0xD17A, 0x813C and 0xB13A would write to an immediate or PC-relative operand. The last three
    // are unassigned patterns in the AND and OR groups on the 68000.
    for (uint16_t op : {0xD008, 0x9008, 0xB008, 0x8008, 0xC048, 0xD13C, 0xD17A, 0x813C, 0xB13A, 0xC180, 0x8140, 0x8188}) {
        reset_cpu();
        // The zero words supply extension words, so an opcode wrongly accepted would still have
        // operands to read.
        load_code({op, 0, 0});
        // 34 clocks is the cost of taking the illegal instruction exception.
        EXPECT_EQ(interp_execute(1), 34) << std::hex << op;
        // The expected handler address encodes the vector number: vector 4, illegal instruction,
        // lands at 0x100000 + 4 * 0x100 = 0x100400. Another exception would stop at a different
        // address.
        EXPECT_EQ(reg(pc_reg), 0x100000u + 4 * 0x100) << std::hex << op;
    }
}

// Accesses matter beyond the final value, because a hardware register may react to being read or
// written. This pins the number, order and size of them.
TEST(arith, memory_destination_is_one_read_and_one_write) {
    reset_cpu();
    load_code({0x8151});  // OR.W D0,(A1)
    set_reg(a1, 0x2000);
    set_reg(d0, 0x0100);
    // Set-up through poke16 does not enter the bus log, so the log below holds only what the
    // instruction did.
    poke16(0x2000, 0x0001);
    interp_execute(1);
    // The write carries the combined value, 0x0001 | 0x0100 = 0x0101, after the read has delivered
    // the old one.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 2, 0x2000, 0x0001}, {'w', 2, 0x2000, 0x0101}}));
}
