// NEGX, CLR, NEG, NOT, TST, TAS, NBCD, EXT and SWAP.
#include "test_support.h"

// CLR, NOT and TST keep X, while NEG and NEGX set it together with C. NEGX also keeps an incoming
// Z on a zero result, so a multi-word negate ends with Z valid for the whole number. Byte operands
// through A7 step it by 2 to keep the stack even, where A1 steps by 1.
TEST(single, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // The NBCD rows fit 0x9A minus the operand minus X, plus 6 when the low digit comes out as 10.
    // An operand of 0x20 gives 0x7A, then 0x80, and bit 7 turning on sets V. Zero without X leaves
    // 0x9A: the operand stays 0, C is clear and N is set.
    run_cases({
        {"clr.b d0", {0x4200}, {{d0, 0x12345678}}, {}, X | N | V | C, {{d0, 0x12345600}}, {}, int(X | Z), 4},
        {"clr.l d0", {0x4280}, {{d0, 0x12345678}}, {}, 0, {{d0, 0}}, {}, int(Z), 6},
        {"clr.w -(a7)", {0x4267}, {}, {{0x8FFE, 2, 0xFFFF}}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 2, 0}}, int(Z), 14},
        {"neg.b of 0x80", {0x4400}, {{d0, 0x80}}, {}, 0, {{d0, 0x80}}, {}, int(X | N | V | C), 4},
        {"neg.w of 0", {0x4440}, {{d0, 0xFFFF0000}}, {}, X | C, {{d0, 0xFFFF0000}}, {}, int(Z), 4},
        {"neg.l of 1", {0x4480}, {{d0, 1}}, {}, 0, {{d0, 0xFFFFFFFF}}, {}, int(X | N | C), 6},
        {"negx.l of 0 with X", {0x4080}, {{d0, 0}}, {}, X | Z, {{d0, 0xFFFFFFFF}}, {}, int(X | N | C), 6},
        {"negx.b of 0 keeps Z set", {0x4000}, {{d0, 0}}, {}, Z, {{d0, 0}}, {}, int(Z), 4},
        {"negx.b of 0 keeps Z clear", {0x4000}, {{d0, 0}}, {}, 0, {{d0, 0}}, {}, 0, 4},
        {"negx.w of 0x8000", {0x4040}, {{d0, 0x8000}}, {}, 0, {{d0, 0x8000}}, {}, int(X | N | V | C), 4},
        {"negx.w of 0x8000 with X", {0x4040}, {{d0, 0x8000}}, {}, X, {{d0, 0x7FFF}}, {}, int(X | C), 4},
        {"not.w d1", {0x4641}, {{d1, 0xAAAA0000}}, {}, X | V | C, {{d1, 0xAAAAFFFF}}, {}, int(X | N), 4},
        {"not.l (a0)", {0x4690}, {{a0, 0x2000}}, {{0x2000, 4, 0xFFFFFFFF}}, 0, {}, {{0x2000, 4, 0}}, int(Z), 20},
        {"tst.l of 0 keeps X", {0x4A80}, {{d0, 0}}, {}, X | N | V | C, {}, {}, int(X | Z), 4},
        {"tst.b -(a7) steps by 2", {0x4A27}, {}, {{0x8FFE, 1, 0x80}}, 0, {{a7, 0x8FFE}}, {}, int(N), 10},
        {"tst.l (a0)", {0x4A90}, {{a0, 0x2000}}, {{0x2000, 4, 1}}, 0, {}, {}, 0, 12},
        {"tst.w abs.l", {0x4A79, 0x0000, 0x2000}, {}, {{0x2000, 2, 0x8000}}, 0, {}, {}, int(N), 16},
        {"not.b (a7)+ steps by 2", {0x461F}, {}, {{0x9000, 1, 0x0F}}, 0, {{a7, 0x9002}}, {{0x9000, 1, 0xF0}}, int(N), 12},
        {"not.b (a1)+ steps by 1", {0x4619}, {{a1, 0x2000}}, {}, 0, {{a1, 0x2001}}, {{0x2000, 1, 0xFF}}, int(N), 12},
        {"neg.w (a7)+ steps by 2", {0x445F}, {}, {{0x9000, 2, 1}}, 0, {{a7, 0x9002}}, {{0x9000, 2, 0xFFFF}},
         int(X | N | C), 12},
        {"tas (a0) of 0", {0x4AD0}, {{a0, 0x2000}}, {}, X | V | C, {}, {{0x2000, 1, 0x80}}, int(X | Z), 18},
        {"tas (a0) of 0x80", {0x4AD0}, {{a0, 0x2000}}, {{0x2000, 1, 0x80}}, 0, {}, {{0x2000, 1, 0x80}}, int(N), 18},
        {"tas d0", {0x4AC0}, {{d0, 0x12345601}}, {}, 0, {{d0, 0x12345681}}, {}, 0, 4},
        {"nbcd of 0x01", {0x4800}, {{d0, 0x01}}, {}, Z, {{d0, 0x99}}, {}, int(X | N | C), 6},
        {"nbcd of 0x10", {0x4800}, {{d0, 0x10}}, {}, 0, {{d0, 0x90}}, {}, int(X | N | C), 6},
        {"nbcd of 0 with X", {0x4800}, {{d0, 0x00}}, {}, X, {{d0, 0x99}}, {}, int(X | N | C), 6},
        {"nbcd of 0x20 sets V", {0x4800}, {{d0, 0x20}}, {}, 0, {{d0, 0x80}}, {}, int(X | N | V | C), 6},
        {"nbcd of 0 without X", {0x4800}, {{d0, 0x00}}, {}, Z | C | V, {{d0, 0}}, {}, int(N | Z), 6},
        {"nbcd of 0xff with X", {0x4800}, {{d0, 0xFF}}, {}, X, {{d0, 0xFF}}, {}, int(N), 6},
        {"ext.w", {0x4880}, {{d0, 0x12345680}}, {}, V | C, {{d0, 0x1234FF80}}, {}, int(N), 4},
        {"ext.l", {0x48C0}, {{d0, 0x12348000}}, {}, 0, {{d0, 0xFFFF8000}}, {}, int(N), 4},
        {"ext.l of 0", {0x48C1}, {{d1, 0xFFFF0000}}, {}, 0, {{d1, 0}}, {}, int(Z), 4},
        {"swap", {0x4840}, {{d0, 0x12345678}}, {}, V | C, {{d0, 0x56781234}}, {}, 0, 4},
        {"swap sets N from the old bit 15", {0x4840}, {{d0, 0x00008000}}, {}, 0, {{d0, 0x80000000}}, {}, int(N), 4},
    });
}

TEST(single, clr_writes_without_reading) {
    reset_cpu();
    load_code({0x4290});  // CLR.L (A0)
    set_reg(a0, 0x2000);
    poke32(0x2000, 0x12345678);
    EXPECT_EQ(interp_execute(1), 20);
    // The log must equal this single write, which also shows that neither the pokes nor the
    // instruction fetch are recorded in it. The 20 clocks are 12 for the operation and 8 for a
    // long (An).
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 4, 0x2000, 0}}));
}

TEST(single, nbcd_always_reads_and_writes_memory) {
    // These are the two inputs that leave the operand unchanged: 0 without X, and 0xFF with X,
    // since 0xFF plus 1 wraps to 0 in a byte.
    for (uint32_t x : {0u, ccr_x}) {
        reset_cpu();
        load_code({0x4810});  // NBCD (A0)
        set_reg(a0, 0x2000);
        const uint32_t value = x ? 0xFF : 0x00;
        poke8(0x2000, value);
        set_ccr(x);
        EXPECT_EQ(interp_execute(1), 12);
        // The write has to appear even though it stores the value just read; skipping it would
        // alter what a memory-mapped device sees.
        EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 1, 0x2000, value}, {'w', 1, 0x2000, value}}));
    }
}

TEST(single, later_forms_are_illegal) {
    // These are TST on An, an immediate and a PC-relative operand, then EXTB.L, MOVE from CCR and
    // BKPT. A 68000 takes the illegal instruction exception for them, so the program counter ends
    // at vector 4's handler.
    for (uint16_t op : {0x4A48, 0x4A3C, 0x4ABA, 0x49C0, 0x42C0, 0x4848}) {
        reset_cpu();
        load_code({op, 0, 0});
        EXPECT_EQ(interp_execute(1), 34) << std::hex << op;
        EXPECT_EQ(reg(pc_reg), 0x100000u + 4 * 0x100) << std::hex << op;
    }
}
