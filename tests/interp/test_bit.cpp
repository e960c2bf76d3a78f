// BTST, BCHG, BCLR, BSET and MOVEP.
#include "test_support.h"

// Checks the 68000 bit instructions and MOVEP, which spreads a register over alternate bytes of
// memory. Rows passed to run_cases cover values, flags and clocks. The remaining tests look at
// what the rows leave open: the exact bus accesses and the opcodes that must be refused. Where the
// bus log is compared, the CPU is reset first and then given its code, registers and memory.
TEST(bit, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // The bit number wraps at 32 for a data register and at 8 for memory: 33 tests bit 1 of D0,
    // and 9 tests bit 1 of a byte. Z describes the bit before the change, so BCHG on a clear bit
    // sets Z although the bit ends up set; the other flags keep their values. In BTST #n,d16(PC)
    // the bit number takes the word at 0x1002, so the displacement counts from 0x1004.
    run_cases({
        {"btst d1,d0 takes the number mod 32", {0x0300}, {{d0, 2}, {d1, 33}}, {}, 0, {{d0, 2}}, {}, 0, 6},
        {"btst d1,d0 clear bit", {0x0300}, {{d0, 0xFFFFFFFD}, {d1, 33}}, {}, 0, {}, {}, int(Z), 6},
        {"btst d1,(a0) takes the number mod 8", {0x0310}, {{a0, 0x2000}, {d1, 9}}, {{0x2000, 1, 0x02}}, 0, {}, {}, 0, 8},
        {"bchg #31,d0 of 0", {0x0840, 0x001F}, {{d0, 0}}, {}, 0, {{d0, 0x80000000}}, {}, int(Z), 12},
        {"bchg #31,d0 of the bit", {0x0840, 0x001F}, {{d0, 0x80000000}}, {}, 0, {{d0, 0}}, {}, 0, 12},
        {"bset keeps X N V C", {0x08C0, 0x0004}, {{d0, 0}}, {}, X | N | V | C, {{d0, 0x10}}, {}, int(X | N | Z | V | C), 12},
        {"bclr d0,d1", {0x0181}, {{d0, 3}, {d1, 0xFF}}, {}, 0, {{d1, 0xF7}}, {}, 0, 10},
        {"bset d0,d1", {0x01C1}, {{d0, 35}, {d1, 0}}, {}, 0, {{d1, 8}}, {}, int(Z), 8},
        {"bclr #n,d0", {0x0880, 0x0000}, {{d0, 1}}, {}, 0, {{d0, 0}}, {}, 0, 14},
        {"btst #n,d16(pc) counts from its own word", {0x083A, 0x0002, 0x0010}, {}, {{0x1014, 1, 0x04}}, 0,
         {{pc_reg, 0x1006}}, {}, 0, 16},
        {"btst d2,#imm", {0x053C, 0x0004}, {{d2, 10}}, {}, Z, {{pc_reg, 0x1004}}, {}, 0, 8},
        {"bset d0,(a7)+ steps by 2", {0x01DF}, {{d0, 0}}, {}, 0, {{a7, 0x9002}}, {{0x9000, 1, 1}}, int(Z), 12},
        {"bset d0,(a3)+ steps by 1", {0x01DB}, {{d0, 0}, {a3, 0x2000}}, {}, 0, {{a3, 0x2001}}, {{0x2000, 1, 1}}, int(Z), 12},
        {"bchg #n,-(a7)", {0x0867, 0x0007}, {}, {{0x8FFE, 1, 0x80}}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 1, 0}}, 0, 18},
        {"bclr d0,abs.l", {0x01B9, 0x0000, 0x2000}, {{d0, 0}}, {{0x2000, 1, 0x01}}, 0, {}, {{0x2000, 1, 0}}, 0, 20},
        {"btst #n,d8(pc,d0)", {0x083B, 0x0001, 0x0002}, {{d0, 0}}, {{0x1006, 1, 0x02}}, 0, {}, {}, 0, 18},
        {"movep.l d0,0(a0)", {0x01C8, 0x0000}, {{d0, 0x11223344}, {a0, 0x2000}},
         {{0x2000, 4, 0xEEEEEEEE}, {0x2004, 4, 0xEEEEEEEE}}, 0, {},
         {{0x2000, 4, 0x11EE22EE}, {0x2004, 4, 0x33EE44EE}}, 0, 24},
        {"movep.w 0(a0),d0 keeps the upper word", {0x0108, 0x0000}, {{d0, 0xABCD0000}, {a0, 0x2000}},
         {{0x2000, 4, 0x12EE34EE}}, 0x1F, {{d0, 0xABCD1234}}, {}, 0x1F, 16},
        {"movep.l 2(a0),d1", {0x0348, 0x0002}, {{a0, 0x2000}}, {{0x2002, 4, 0x01FF02FF}, {0x2006, 4, 0x03FF04FF}},
         0, {{d1, 0x01020304}}, {}, 0, 24},
        {"movep.w d0,-4(a0)", {0x0188, 0xFFFC}, {{d0, 0x5566}, {a0, 0x2004}}, {}, 0, {},
         {{0x2000, 4, 0x55006600}}, 0, 16},
    });
}

// Setting a bit that is already set, or clearing one already clear, must still produce the write;
// skipping it as redundant would change what hardware on the bus sees.
TEST(bit, memory_forms_always_write_back) {
    struct access_case {
        std::vector<uint16_t> code;
        uint32_t before, after;
        uint32_t ccr;
    };
    const access_case cases[] = {
        {{0x01D0}, 0x01, 0x01, 0},            // BSET D0,(A0) on a set bit
        {{0x0890, 0x0003}, 0x00, 0x00, ccr_z},  // BCLR #3,(A0) on a clear bit
    };
    for (const auto& c : cases) {
        reset_cpu();
        uint32_t at = code_base;
        // The address steps by 2 per word because the codes differ in length.
        for (uint16_t w : c.code) poke16(at, w), at += 2;
        set_reg(a0, 0x2000);
        poke8(0x2000, c.before);
        interp_execute(1);
        EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 1, 0x2000, c.before}, {'w', 1, 0x2000, c.after}}));
        // Z comes from the old bit: clear for the set bit in the first row, set for the clear bit
        // in the second.
        EXPECT_EQ(ccr(), c.ccr);
    }
}

TEST(bit, movep_touches_every_other_byte_in_order) {
    reset_cpu();
    // MOVEP.L D0,0(A0).
    load_code({0x01C8, 0x0000});
    set_reg(d0, 0x11223344);
    set_reg(a0, 0x2000);
    interp_execute(1);
    // The register goes out from its highest byte down, as four separate byte writes at 0x2000,
    // 0x2002, 0x2004 and 0x2006. The odd addresses between them must not be touched, not even by a
    // read.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 1, 0x2000, 0x11}, {'w', 1, 0x2002, 0x22},
                                                {'w', 1, 0x2004, 0x33}, {'w', 1, 0x2006, 0x44}}));
}

TEST(bit, forms_without_handler_are_illegal) {
    // These are BCHG, BCHG, BSET and BSET with an immediate or PC-relative destination, which
    // cannot be written. BTST accepts such operands because it only reads, as the rows above show.
    for (uint16_t op : {0x087C, 0x017A, 0x01FC, 0x08FB}) {
        reset_cpu();
        load_code({op, 0, 0});
        EXPECT_EQ(interp_execute(1), 34) << std::hex << op;
        // Vector 4, the illegal instruction, is expected at 0x100400.
        EXPECT_EQ(reg(pc_reg), 0x100000u + 4 * 0x100) << std::hex << op;
    }
}
