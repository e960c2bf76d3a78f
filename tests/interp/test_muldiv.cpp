// MULU, MULS, DIVU, DIVS, ABCD, SBCD and EXG.
#include "test_support.h"

// The clock column shows how multiplies are timed: 38, plus the operand's fetch time, plus 2 for
// each counted feature of the source word. MULU counts one bits, so an immediate 0xFFFF costs 38 +
// 4 + 32 = 74. MULS counts changes between neighbouring bits with a 0 appended on the right: 1 has
// two (42), 0xFFFF has one (40), 0x5555 has sixteen (70).
TEST(muldiv, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // Divides pack the remainder in the high word and the quotient in the low word: 65537 by 2 is
    // 32768 remainder 1, so 0x00018000, and N is bit 15 of the quotient. A quotient that does not
    // fit leaves D0 alone, sets V and clears C. The two 0x99+0x01 rows differ in the incoming Z
    // because a zero BCD result keeps Z instead of setting it.
    run_cases({
        {"mulu #0xffff,d0", {0xC0FC, 0xFFFF}, {{d0, 0x1234FFFF}}, {}, X | V | C, {{d0, 0xFFFE0001}}, {}, int(X | N), 42 + 32},
        {"mulu d1,d0 by 0", {0xC0C1}, {{d0, 5}, {d1, 0xFFFF0000}}, {}, 0, {{d0, 0}}, {}, int(Z), 38},
        {"muls d1,d0 by 0", {0xC1C1}, {{d0, 5}, {d1, 0}}, {}, 0, {{d0, 0}}, {}, int(Z), 38},
        {"muls d1,d0 by 1", {0xC1C1}, {{d0, 5}, {d1, 1}}, {}, 0, {{d0, 5}}, {}, 0, 42},
        {"muls d1,d0 by -1", {0xC1C1}, {{d0, 5}, {d1, 0xFFFF}}, {}, 0, {{d0, 0xFFFFFFFB}}, {}, int(N), 40},
        {"muls d1,d0 by 0x5555", {0xC1C1}, {{d0, 1}, {d1, 0x5555}}, {}, 0, {{d0, 0x5555}}, {}, 0, 70},
        {"muls -1 by 2", {0xC1FC, 0x0002}, {{d0, 0xFFFF}}, {}, 0, {{d0, 0xFFFFFFFE}}, {}, int(N), 42 + 4},
        {"divu 65536 by 1 overflows", {0x80FC, 0x0001}, {{d0, 0x10000}}, {}, X | N | Z | C, {{d0, 0x10000}}, {},
         int(X | N | Z | V), 144},
        {"divu 65537 by 2", {0x80C1}, {{d0, 65537}, {d1, 2}}, {}, V | C, {{d0, 0x00018000}}, {}, int(N), 140},
        {"divu 0 by 3", {0x80C1}, {{d0, 0}, {d1, 3}}, {}, 0, {{d0, 0}}, {}, int(Z), 140},
        {"divu (a0),d0", {0x80D0}, {{d0, 100}, {a0, 0x2000}}, {{0x2000, 2, 7}}, 0, {{d0, 0x0002000E}}, {}, 0, 144},
        {"divs -7 by 2", {0x81FC, 0x0002}, {{d0, 0xFFFFFFF9}}, {}, 0, {{d0, 0xFFFFFFFD}}, {}, int(N), 162},
        {"divs 7 by -2", {0x81C1}, {{d0, 7}, {d1, 0xFFFE}}, {}, 0, {{d0, 0x0001FFFD}}, {}, int(N), 158},
        {"divs 0x80000000 by -1 overflows", {0x81C1}, {{d0, 0x80000000}, {d1, 0xFFFF}}, {}, X | C,
         {{d0, 0x80000000}}, {}, int(X | V), 158},
        {"divs overflow keeps N and Z", {0x81C1}, {{d0, 0x7FFFFFFF}, {d1, 1}}, {}, N | Z | C, {{d0, 0x7FFFFFFF}}, {},
         int(N | Z | V), 158},
        {"divs -32768 fits", {0x81C1}, {{d0, 0xFFFF8000}, {d1, 1}}, {}, 0, {{d0, 0x00008000}}, {}, int(N), 158},
        {"abcd 0x99+0x01", {0xC101}, {{d0, 0x99}, {d1, 0x01}}, {}, Z, {{d0, 0}}, {}, int(X | Z | C), 6},
        {"abcd 0x99+0x01 keeps Z clear", {0xC101}, {{d0, 0x99}, {d1, 0x01}}, {}, 0, {{d0, 0}}, {}, int(X | C), 6},
        {"abcd 0x45+0x45", {0xC101}, {{d0, 0x45}, {d1, 0x45}}, {}, Z, {{d0, 0x90}}, {}, int(N | V), 6},
        {"abcd with X in", {0xC101}, {{d0, 0x19}, {d1, 0x29}}, {}, X, {{d0, 0x49}}, {}, 0, 6},
        {"sbcd 0x00-0x01", {0x8101}, {{d0, 0x00}, {d1, 0x01}}, {}, Z, {{d0, 0x99}}, {}, int(X | N | C), 6},
        {"sbcd 0x42-0x15", {0x8101}, {{d0, 0x42}, {d1, 0x15}}, {}, 0, {{d0, 0x27}}, {}, 0, 6},
        {"sbcd with X in", {0x8101}, {{d0, 0x50}, {d1, 0x20}}, {}, X, {{d0, 0x29}}, {}, 0, 6},
        {"sbcd -(a7),-(a7)", {0x8F0F}, {}, {{0x8FFE, 1, 0x01}, {0x8FFC, 1, 0x10}}, 0, {{a7, 0x8FFC}},
         {{0x8FFC, 1, 0x09}}, 0, 18},
        {"abcd -(a1),-(a0)", {0xC109}, {{a0, 0x2001}, {a1, 0x3001}}, {{0x2000, 1, 0x12}, {0x3000, 1, 0x34}}, 0,
         {{a0, 0x2000}, {a1, 0x3000}}, {{0x2000, 1, 0x46}}, 0, 18},
        {"abcd -(a7),-(a0)", {0xC10F}, {{a0, 0x2001}}, {{0x8FFE, 1, 0x01}, {0x2000, 1, 0x01}}, 0,
         {{a7, 0x8FFE}, {a0, 0x2000}}, {{0x2000, 1, 0x02}}, 0, 18},
        {"exg d0,a0", {0xC188}, {{d0, 1}, {a0, 2}}, {}, 0x1F, {{d0, 2}, {a0, 1}}, {}, 0x1F, 6},
        {"exg d0,d1", {0xC141}, {{d0, 1}, {d1, 2}}, {}, 0, {{d0, 2}, {d1, 1}}, {}, 0, 6},
        {"exg a0,a7", {0xC14F}, {{a0, 1}}, {}, 0, {{a0, 0x9000}, {a7, 1}}, {}, 0, 6},
    });
}

TEST(muldiv, divide_by_zero) {
    for (bool is_signed : {false, true}) {
        reset_cpu();
        load_code({uint16_t(is_signed ? 0x81D8 : 0x80D8)});  // DIVx (A0)+,D0
        set_reg(a0, 0x2000);
        set_reg(d0, 1234);
        // V and Z start clear and the other flags set, so a change to any of the five shows in the
        // last check.
        set_ccr(ccr_x | ccr_n | ccr_c);
        EXPECT_EQ(interp_execute(1), 38);
        // Vector 5 leads to handler 0x100500 in the layout made by reset_cpu.
        EXPECT_EQ(reg(pc_reg), 0x100000u + 5 * 0x100);
        // The program counter is the top long of the exception frame, and it points past the
        // one-word instruction, so a return does not repeat the divide.
        EXPECT_EQ(peek32(ssp_base - 4), 0x1002u);
        // The postincrement stands although the divide traps, while D0 keeps the dividend.
        EXPECT_EQ(reg(a0), 0x2002u);
        EXPECT_EQ(reg(d0), 1234u);
        EXPECT_EQ(ccr(), ccr_x | ccr_n | ccr_c);
    }
    // The stacked address is after the divisor's extension words.
    reset_cpu();
    load_code({0x80F9, 0x0000, 0x2000});  // DIVU abs.L,D0
    interp_execute(1);
    EXPECT_EQ(peek32(ssp_base - 4), 0x1006u);
}

TEST(muldiv, bcd_against_decimal_arithmetic) {
    // Every valid pair of decimal bytes with X in and out.
    reset_cpu();
    int failures = 0;
    for (int subtract = 0; subtract < 2; ++subtract) {
        // The opcode is poked once per operation; the inner loop just puts the program counter
        // back on it.
        poke16(code_base, subtract ? 0x8101 : 0xC101);
        for (int a = 0; a < 100; ++a)
            for (int b = 0; b < 100; ++b)
                for (int x = 0; x < 2; ++x) {
                    // Packs two decimal digits, one per nibble: 47 becomes 4 << 4 | 7 = 0x47.
                    const uint32_t da = uint32_t(a / 10 << 4 | a % 10), db = uint32_t(b / 10 << 4 | b % 10);
                    set_reg(d0, da);
                    set_reg(d1, db);
                    // Z goes in set because BCD operations can clear it but not set it; it then
                    // reads as "result is zero" in the check below.
                    set_reg(interp_reg_sr, 0x2700 | (x ? ccr_x : 0) | ccr_z);
                    set_reg(pc_reg, code_base);
                    interp_execute(1);
                    int want = subtract ? a - b - x : a + b + x;
                    // The carry must be taken before the wrap on the next line destroys it: 0 - 1
                    // - 1 = -2 gives a borrow and then 98.
                    const bool carry = want < 0 || want > 99;
                    want = (want + 100) % 100;
                    const uint32_t want_byte = uint32_t(want / 10 << 4 | want % 10);
                    const bool ok = (reg(d0) & 0xFF) == want_byte && bool(ccr() & ccr_c) == carry &&
                                    bool(ccr() & ccr_x) == carry && bool(ccr() & ccr_z) == (want_byte == 0);
                    // The count rises for each failure, but five at most are printed out of the
                    // 40,000 combinations.
                    if (!ok && ++failures <= 5)
                        ADD_FAILURE() << (subtract ? "sbcd " : "abcd ") << a << ", " << b << ", x " << x << ": got "
                                      << std::hex << (reg(d0) & 0xFF) << " ccr " << ccr();
                }
    }
    EXPECT_EQ(failures, 0);
}
