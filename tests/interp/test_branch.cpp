// Bcc, BRA, BSR, Scc, DBcc, ADDQ and SUBQ.
#include "test_support.h"

// Checks 68000 branches, conditional byte sets, counted loops and the quick add and subtract
// forms. The rows for run_cases cover taken and untaken paths with their different clocks, return
// addresses, and flag results. Separate tests then compare the bus log for two memory forms,
// follow execution to an odd address, and run a whole loop on one clock budget. The loop test is
// the only one here that executes several instructions in a single call.
TEST(branch, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // Displacements count from the word after the opcode: BRA.W with 0x0100 at 0x1000 goes to
    // 0x1002 + 0x100 = 0x1102. An untaken branch costs 8 clocks in byte form and 12 in word form,
    // against 10 when taken. DBcc counts only in the low word: 0x00010000 becomes 0x0001FFFF and
    // the loop ends. ADDQ and SUBQ on an address register work on all 32 bits even in word size
    // and leave the flags alone, and a count field of 0 means 8.
    run_cases({
        {"bra.b forward", {0x6004}, {}, {}, 0, {{pc_reg, 0x1006}}, {}, 0, 10},
        {"bra.b ff goes to an odd address", {0x60FF}, {}, {}, 0, {{pc_reg, 0x1001}}, {}, 0, 10},
        {"bra.w", {0x6000, 0x0100}, {}, {}, 0, {{pc_reg, 0x1102}}, {}, 0, 10},
        {"bne.w not taken skips the word", {0x6600, 0x0010}, {}, {}, Z, {{pc_reg, 0x1004}}, {}, int(Z), 12},
        {"bne.w taken", {0x6600, 0x0010}, {}, {}, 0, {{pc_reg, 0x1012}}, {}, 0, 10},
        {"bne.b not taken", {0x6610}, {}, {}, Z, {{pc_reg, 0x1002}}, {}, int(Z), 8},
        {"beq.b backward", {0x67FA}, {}, {}, Z, {{pc_reg, 0x0FFC}}, {}, int(Z), 10},
        {"bhi taken with C and Z clear", {0x6202}, {}, {}, N | V, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"bls taken with Z", {0x6302}, {}, {}, Z, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"bcs tests bit 8 only", {0x6502}, {}, {}, 0, {{pc_reg, 0x1002}}, {}, -1, 8},
        {"bge taken with N and V", {0x6C02}, {}, {}, N | V, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"blt taken with N alone", {0x6D02}, {}, {}, N, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"bgt not taken with Z", {0x6E02}, {}, {}, Z, {{pc_reg, 0x1002}}, {}, -1, 8},
        {"ble taken with V", {0x6F02}, {}, {}, V, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"bvs", {0x6902}, {}, {}, V, {{pc_reg, 0x1004}}, {}, -1, 10},
        {"bpl not taken", {0x6A02}, {}, {}, N, {{pc_reg, 0x1002}}, {}, -1, 8},
        {"bsr.b", {0x6110}, {}, {}, 0, {{pc_reg, 0x1012}, {a7, 0x8FFC}}, {{0x8FFC, 4, 0x1002}}, 0, 18},
        {"bsr.w pushes the address after the word", {0x6100, 0x0100}, {}, {}, 0,
         {{pc_reg, 0x1102}, {a7, 0x8FFC}}, {{0x8FFC, 4, 0x1004}}, 0, 18},
        {"dbf expires", {0x51C8, 0xFFFE}, {{d0, 0x00010000}}, {}, 0, {{d0, 0x0001FFFF}, {pc_reg, 0x1004}}, {}, 0, 14},
        {"dbf loops", {0x51C8, 0xFFFE}, {{d0, 0x00010001}}, {}, 0, {{d0, 0x00010000}, {pc_reg, 0x1000}}, {}, 0, 10},
        {"dbeq with Z set falls through", {0x57C9, 0xFFFE}, {{d1, 5}}, {}, Z, {{d1, 5}, {pc_reg, 0x1004}}, {}, -1, 12},
        {"dbt never loops", {0x50C8, 0xFFFE}, {{d0, 5}}, {}, 0, {{d0, 5}, {pc_reg, 0x1004}}, {}, -1, 12},
        {"addq.w #1,a0 has no word wrap, keeps flags", {0x5248}, {{a0, 0x0000FFFF}}, {}, 0x1F,
         {{a0, 0x00010000}}, {}, 0x1F, 8},
        {"addq.l #1,a0", {0x5288}, {{a0, 0xFFFFFFFF}}, {}, 0, {{a0, 0}}, {}, 0, 8},
        {"subq.l #8,a7", {0x518F}, {}, {}, 0, {{a7, 0x8FF8}}, {}, 0, 8},
        {"subq.w #1,a0 borrows into the upper word", {0x5348}, {{a0, 0x00010000}}, {}, 0, {{a0, 0x0000FFFF}}, {}, 0, 8},
        {"addq.b #1,d0 of 0x7f", {0x5200}, {{d0, 0x1234567F}}, {}, X | C, {{d0, 0x12345680}}, {}, int(N | V), 4},
        {"subq.b #1,d0 of 0", {0x5300}, {{d0, 0x12345600}}, {}, Z, {{d0, 0x123456FF}}, {}, int(X | N | C), 4},
        {"addq.b #1 of 0xff sets C, X and Z", {0x5200}, {{d0, 0xFF}}, {}, 0, {{d0, 0}}, {}, int(X | Z | C), 4},
        {"addq.l #8,d1", {0x5081}, {{d1, 1}}, {}, 0, {{d1, 9}}, {}, 0, 8},
        {"subq.l #1,d1 of 0", {0x5381}, {{d1, 0}}, {}, 0, {{d1, 0xFFFFFFFF}}, {}, int(X | N | C), 8},
        {"addq.w #2,d2 of 0x7fff", {0x5442}, {{d2, 0x7FFF}}, {}, 0, {{d2, 0x8001}}, {}, int(N | V), 4},
        {"addq.w #1,(a0)", {0x5250}, {{a0, 0x2000}}, {{0x2000, 2, 0xFFFF}}, 0, {}, {{0x2000, 2, 0}}, int(X | Z | C), 12},
        {"subq.l #1,d16(a0)", {0x53A8, 0x0010}, {{a0, 0x2000}}, {{0x2010, 4, 0x80000000}}, 0, {},
         {{0x2010, 4, 0x7FFFFFFF}}, int(V), 24},
        {"addq.b #1,(a7)+", {0x521F}, {}, {{0x9000, 1, 1}}, 0, {{a7, 0x9002}}, {{0x9000, 1, 2}}, 0, 12},
        {"addq.b #1,-(a7)", {0x5227}, {}, {{0x8FFE, 1, 1}}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 1, 2}}, 0, 14},
        {"addq.b #1,(a1)+", {0x5219}, {{a1, 0x2000}}, {}, 0, {{a1, 0x2001}}, {{0x2000, 1, 1}}, 0, 12},
        {"addq.l #1,abs.l", {0x52B9, 0x0000, 0x2000}, {}, {}, 0, {}, {{0x2000, 4, 1}}, 0, 28},
        {"st (a7)+", {0x50DF}, {}, {}, 0, {{a7, 0x9002}}, {{0x9000, 1, 0xFF}}, -1, 12},
        {"sf -(a0)", {0x51E0}, {{a0, 0x2001}}, {{0x2000, 1, 0x77}}, 0, {{a0, 0x2000}}, {{0x2000, 1, 0}}, -1, 14},
        {"shi d0 true", {0x52C0}, {{d0, 0x12345600}}, {}, 0, {{d0, 0x123456FF}}, {}, 0, 6},
        {"shi d0 false", {0x52C0}, {{d0, 0x123456FF}}, {}, C, {{d0, 0x12345600}}, {}, int(C), 4},
        {"st d0", {0x50C0}, {}, {}, 0, {{d0, 0xFF}}, {}, 0, 6},
        {"sf d0", {0x51C0}, {{d0, 0xFF}}, {}, 0, {{d0, 0}}, {}, 0, 4},
        {"seq abs.l", {0x57F9, 0x0000, 0x2000}, {}, {}, Z, {}, {{0x2000, 1, 0xFF}}, -1, 20},
        {"slt d8(a0,d0.w)", {0x5DF0, 0x0002}, {{a0, 0x2000}}, {}, N, {}, {{0x2002, 1, 0xFF}}, -1, 18},
    });
}

// Scc needs nothing from the old byte, so a single write is expected, unlike the read and write
// pair of ADDQ below.
TEST(branch, scc_writes_without_reading) {
    reset_cpu();
    // The condition holds because Z is clear after reset_cpu, hence the 0xFF in the log.
    load_code({0x56D0});  // SNE (A0)
    set_reg(a0, 0x2000);
    interp_execute(1);
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 1, 0x2000, 0xFF}}));
}

// A long operand appears in the log as one access of size 4 in each direction, not as two words:
// 0x10 is read and 0x10 + 4 = 0x14 written.
TEST(branch, addq_memory_is_one_read_and_one_write) {
    reset_cpu();
    load_code({0x5890, 0});  // ADDQ.L #4,(A0)
    set_reg(a0, 0x2000);
    poke32(0x2000, 0x10);
    interp_execute(1);
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 4, 0x2000, 0x10}, {'w', 4, 0x2000, 0x14}}));
}

// A branch to an odd address keeps the odd value in the PC, while the fetch ignores its lowest
// bit. The word at 0x1002 is therefore not the one that runs second.
TEST(branch, odd_pc_fetches_the_even_word) {
    reset_cpu();
    load_code({0x60FF, 0x7005});  // BRA to 0x1001, which fetches the BRA again
    interp_execute(1);
    EXPECT_EQ(reg(pc_reg), 0x1001u);
    // The ordinary cost of a taken branch shows that no exception was raised for the odd address.
    EXPECT_EQ(interp_execute(1), 10);
    EXPECT_EQ(reg(pc_reg), 0x1002u);  // the BRA again: 0x1003 - 1
}

// The loop body runs before the counter is tested, and the loop ends when the low word passes from
// 0 to 0xFFFF. A starting count of 4 therefore gives five passes.
TEST(branch, dbcc_loop_runs_counter_plus_one_times) {
    reset_cpu();
    // MOVEQ #0,D1; loop: ADDQ.L #1,D1; DBF D0,loop; then BRA to itself.
    load_code({0x7200, 0x5281, 0x51C8, 0xFFFC, 0x60FE});
    // The upper half is filled to show that the counter does not borrow from it.
    set_reg(d0, 0xABCD0004);
    // The budget is the exact sum: 4 for MOVEQ, five ADDQ at 8, four looping DBF at 10 and the
    // final one at 14, together 98. Execution then stops in front of the closing BRA.
    int32_t used = interp_execute(4 + 5 * 8 + 4 * 10 + 14);
    EXPECT_EQ(used, 4 + 5 * 8 + 4 * 10 + 14);
    EXPECT_EQ(reg(d1), 5u);
    EXPECT_EQ(reg(d0), 0xABCDFFFFu);
    // DBF sits at 0x1004 with its displacement at 0x1006, so falling through leads to 0x1008,
    // where the BRA has not yet run.
    EXPECT_EQ(reg(pc_reg), 0x1008u);
}
