// MOVE, MOVEA, MOVEQ and the addressing modes they exercise.
#include "test_support.h"

TEST(move, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // MOVE sets N and Z from the value, clears V and C and keeps X, while MOVEA leaves all flags
    // alone. The source operand, with its register step, is finished before the destination
    // address is formed: in the 0(a1,a0.w) row A0 is already 0x2002, giving 0x3000 + 0x2002 =
    // 0x5002. For the same reason, movea.l (a0)+,a0 ends with the loaded value and not the
    // increment. In the doubly indexed row the destination is 0x3000 + 4 - 2 = 0x3002, as only the
    // low word of D1 counts.
    run_cases({
        {"move.b d1,d0 keeps upper bits and X", {0x1001}, {{d0, 0x12345678}, {d1, 0xF0}}, {}, X | V | C,
         {{d0, 0x123456F0}, {pc_reg, 0x1002}}, {}, int(X | N), 4},
        {"move.w #0,d0", {0x303C, 0x0000}, {{d0, 0xFFFFFFFF}}, {}, N,
         {{d0, 0xFFFF0000}, {pc_reg, 0x1004}}, {}, int(Z), 8},
        {"move.l d0,d1 negative", {0x2200}, {{d0, 0x80000000}}, {}, Z | V | C, {{d1, 0x80000000}}, {}, int(N), 4},
        {"move.b (a7)+,d0 steps by 2", {0x101F}, {}, {{0x9000, 1, 0x81}}, 0,
         {{d0, 0x81}, {a7, 0x9002}}, {}, int(N), 8},
        {"move.b (a6)+,d0 steps by 1", {0x101E}, {{a6, 0x2000}}, {{0x2000, 1, 0x7F}}, 0,
         {{d0, 0x7F}, {a6, 0x2001}}, {}, 0, 8},
        {"move.w (a7)+,d0", {0x301F}, {}, {{0x9000, 2, 0x1234}}, 0, {{d0, 0x1234}, {a7, 0x9002}}, {}, 0, 8},
        {"move.b -(a7),-(a7)", {0x1F27}, {}, {{0x8FFE, 1, 0x5A}}, 0,
         {{a7, 0x8FFC}}, {{0x8FFC, 1, 0x5A}}, 0, 14},
        {"move.b -(a6),-(a6) steps by 1", {0x1D26}, {{a6, 0x2002}}, {{0x2001, 1, 0x66}}, 0,
         {{a6, 0x2000}}, {{0x2000, 1, 0x66}}, 0, 14},
        {"move.w (a0)+,(a0)+", {0x30D8}, {{a0, 0x2000}}, {{0x2000, 2, 0x1234}}, 0,
         {{a0, 0x2004}}, {{0x2002, 2, 0x1234}}, 0, 12},
        {"move.w (a0)+,0(a1,a0.w) sees the stepped a0", {0x3398, 0x8000}, {{a0, 0x2000}, {a1, 0x3000}},
         {{0x2000, 2, 0xBEEF}}, 0, {{a0, 0x2002}}, {{0x5002, 2, 0xBEEF}}, int(N), 18},
        {"move.w d16(a0),d16(a1)", {0x3368, 0x0010, 0x0020}, {{a0, 0x2000}, {a1, 0x3000}},
         {{0x2010, 2, 0x4321}}, 0, {{pc_reg, 0x1006}}, {{0x3020, 2, 0x4321}}, 0, 20},
        {"move.w d16(pc),d0", {0x303A, 0x0010}, {}, {{0x1012, 2, 0x7777}}, 0, {{d0, 0x7777}}, {}, 0, 12},
        {"move.w d8(pc,d0.w),d1", {0x323B, 0x0004}, {{d0, 2}}, {{0x1008, 2, 0x0102}}, 0,
         {{d1, 0x0102}}, {}, 0, 14},
        {"move.b #imm,d0 takes the low byte", {0x103C, 0x1234}, {}, {}, 0, {{d0, 0x34}, {pc_reg, 0x1004}}, {}, 0, 8},
        {"move.l #imm,d0", {0x203C, 0x1234, 0x5678}, {}, {}, 0, {{d0, 0x12345678}, {pc_reg, 0x1006}}, {}, 0, 12},
        {"movea.w d0,a0 sign-extends, flags kept", {0x3040}, {{d0, 0x8000}}, {}, 0x1F,
         {{a0, 0xFFFF8000}}, {}, 0x1F, 4},
        {"movea.l (a0)+,a0 loses the increment", {0x2058}, {{a0, 0x2000}}, {{0x2000, 4, 0xCAFEBABE}}, 0,
         {{a0, 0xCAFEBABE}}, {}, 0, 12},
        {"movea.l a1,a7", {0x2E49}, {{a1, 0x4444}}, {}, 0, {{a7, 0x4444}, {interp_reg_usp, usp_base}}, {}, 0, 4},
        {"moveq #-1,d3", {0x76FF}, {{d3, 0}}, {}, X | V | C, {{d3, 0xFFFFFFFF}}, {}, int(X | N), 4},
        {"moveq #0,d3", {0x7600}, {{d3, 0xFFFFFFFF}}, {}, N, {{d3, 0}}, {}, int(Z), 4},
        {"move.l abs.l,abs.l", {0x23F9, 0x0000, 0x2000, 0x0000, 0x3000}, {}, {{0x2000, 4, 0x01020304}}, 0,
         {{pc_reg, 0x100A}}, {{0x3000, 4, 0x01020304}}, 0, 36},
        {"move.b #imm,abs.l", {0x13FC, 0x00AB, 0x0000, 0x3000}, {}, {}, 0, {}, {{0x3000, 1, 0xAB}}, int(N), 20},
        {"move.l (a0)+,-(a1)", {0x2318}, {{a0, 0x2000}, {a1, 0x3000}}, {{0x2000, 4, 0x01020304}}, 0,
         {{a0, 0x2004}, {a1, 0x2FFC}}, {{0x2FFC, 4, 0x01020304}}, 0, 20},
        {"move.l d8(a0,d0.l),d8(a1,d1.w)", {0x23B0, 0x0804, 0x10FE}, {{a0, 0x2000}, {d0, 0x10}, {a1, 0x3000},
         {d1, 0x00010004}}, {{0x2014, 4, 0x99887766}}, 0, {}, {{0x3002, 4, 0x99887766}}, int(N), 32},
        {"move.w a0,d0", {0x3008}, {{a0, 0x00018000}}, {}, 0, {{d0, 0x8000}}, {}, int(N), 4},
        {"move.l -(a0),d0", {0x2020}, {{a0, 0x2004}}, {{0x2000, 4, 5}}, 0, {{d0, 5}, {a0, 0x2000}}, {}, 0, 14},
        {"move.w d0,abs.w", {0x31C0, 0x2000}, {{d0, 0x1111}}, {}, 0, {}, {{0x2000, 2, 0x1111}}, 0, 12},
    });
}

TEST(addressing, index_and_absolute_forms) {
    // A word index is sign-extended from 16 bits: 0x1FFFF counts as -1, so 0x2001 leads to 0x2000,
    // while the long form adds it all and reaches 0x22000. With extension word 0x1700 the index is
    // still taken once; a scale of 8 would read 0x1FF9 instead. The address index row works out as
    // 0x2000 + 0x10 - 2 = 0x200E.
    run_cases({
        {"d8(a0,d1.w) with d1 = 0x1ffff is -1", {0x1030, 0x1000}, {{a0, 0x2001}, {d1, 0x0001FFFF}},
         {{0x2000, 1, 0x42}}, 0, {{d0, 0x42}}, {}, -1, 14},
        {"d8(a0,d1.l) uses all of d1", {0x1030, 0x1800}, {{a0, 0x2001}, {d1, 0x0001FFFF}},
         {{0x22000, 1, 0x43}}, 0, {{d0, 0x43}}, {}, -1, 14},
        {"scale bits are ignored", {0x1030, 0x1700}, {{a0, 0x2001}, {d1, 0x0001FFFF}},
         {{0x2000, 1, 0x44}}, 0, {{d0, 0x44}}, {}, -1, 14},
        {"negative displacement and an address index", {0x1030, 0x9EFE}, {{a0, 0x2000}, {a1, 0x10}},
         {{0x200E, 1, 0x45}}, 0, {{d0, 0x45}}, {}, -1, 14},
        {"a7 as long index", {0x1030, 0xF800}, {{a0, 0x10}}, {{0x9010, 1, 0x46}}, 0, {{d0, 0x46}}, {}, -1, 14},
        {"abs.w 0x8000 is 0xff8000", {0x1038, 0x8000}, {}, {{0xFF8000, 1, 0x99}}, 0, {{d0, 0x99}}, {}, -1, 12},
        {"odd word read uses the even address", {0x3010}, {{a0, 0x2001}}, {{0x2000, 2, 0xABCD}}, 0,
         {{d0, 0xABCD}}, {}, -1, 8},
        {"address bits 24-31 are ignored", {0x3010}, {{a0, 0xFF002000}}, {{0x2000, 2, 0x5555}}, 0,
         {{d0, 0x5555}}, {}, -1, 8},
    });
}

// Compares the whole log, because the order and width of accesses leave no trace in the final
// memory but matter to a device that reacts to them.
TEST(addressing, bus_accesses_in_order) {
    // MOVE.L D0,-(A7) writes the low word first; MOVE.L D0,(A0) is one long.
    reset_cpu();
    load_code({0x2F00});
    set_reg(d0, 0x11223344);
    interp_execute(1);
    // With A7 at 0x9000 the low word goes to 0x8FFE and then the high word to 0x8FFC, as two word
    // writes. Memory alone would look the same after a single long write.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 2, 0x8FFE, 0x3344}, {'w', 2, 0x8FFC, 0x1122}}));

    reset_cpu();
    load_code({0x2080});
    set_reg(d0, 0x11223344);
    set_reg(a0, 0x2000);
    interp_execute(1);
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 4, 0x2000, 0x11223344}}));

    // The source is read before the destination is formed; a PC-relative
    // long goes through the PC-relative read.
    reset_cpu();
    // The displacement counts from its own word: 0x1002 + 6 = 0x1008, the address filled on the
    // next line.
    load_code({0x21FA, 0x0006, 0x3000});  // MOVE.L d16(PC),abs.W
    // poke32 bypasses the log, so the comparison below sees only what the instruction did.
    poke32(0x1008, 0xA5A5A5A5);
    interp_execute(1);
    // The read is marked 'p' because it has to arrive through interp_read32_pcrel; a plain long
    // read would log 'r' and fail.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'p', 4, 0x1008, 0xA5A5A5A5}, {'w', 4, 0x3000, 0xA5A5A5A5}}));

    // Addresses reach the callbacks masked to 24 bits.
    reset_cpu();
    load_code({0x3080});
    set_reg(a0, 0x12345678);
    interp_execute(1);
    // Must be an ASSERT, since going on with an empty log would index past its end on the next
    // line.
    ASSERT_EQ(bus_log.size(), 1u);
    EXPECT_EQ(bus_log[0].address, 0x345678u);
}

TEST(move, clocks_of_other_families) {
    // The 68010 adds 2 to MOVE.L to -(An); the 68020 family has its own times.
    struct clock_case {
        uint32_t model;
        std::vector<uint16_t> code;
        int clocks;
    };
    // The MOVE.W row pins down the limit of the 68010 rule: a word push stays at 8 clocks and only
    // the long form pays the extra 2. The remaining rows take one instruction each on the 68020,
    // 68030 and 68040; the same long push that takes 14 on the 68010 takes 5 on the 68020.
    const clock_case cases[] = {
        {interp_cpu_68010, {0x2F00}, 14},
        {interp_cpu_68010, {0x3F00}, 8},
        {interp_cpu_68020, {0x2F00}, 5},
        {interp_cpu_68030, {0x23F9, 0, 0x2000, 0, 0x3000}, 10},
        {interp_cpu_68040, {0x7001}, 2},
    };
    for (const auto& c : cases) {
        // The model is chosen at reset, so each row starts from a fresh CPU of its own type and no
        // timing carries over from the row before.
        reset_cpu(c.model);
        uint32_t at = code_base;
        for (uint16_t w : c.code) poke16(at, w), at += 2;
        // Every listed time is above 1, so a budget of 1 runs one instruction and the return value
        // is its full cost.
        EXPECT_EQ(interp_execute(1), c.clocks) << c.model;
    }
}
