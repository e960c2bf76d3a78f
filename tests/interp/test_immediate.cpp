// ORI, ANDI, SUBI, ADDI, EORI, CMPI and the CCR and SR forms.
#include "test_support.h"

TEST(immediate, worked_cases) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    // Immediate words come before the words of the effective address: in the d16(a0) row
    // 0x00010002 is read first, then 0x0010, and 0x10 at 0x2010 becomes 0x00010012. A byte
    // immediate still takes a whole word, of which the low byte counts. ADDI and SUBI copy the
    // carry into X, while CMPI and the logical operations leave X alone. Byte steps through A7 are
    // 2 to keep the stack even, and 1 through other address registers.
    run_cases({
        {"ori.b ignores the high byte", {0x0000, 0x12FF}, {{d0, 0x12345600}}, {}, X | V | C,
         {{d0, 0x123456FF}}, {}, int(X | N), 8},
        {"subi.b #1 of 0", {0x0400, 0x0001}, {{d0, 0x12345600}}, {}, 0, {{d0, 0x123456FF}}, {}, int(X | N | C), 8},
        {"addi.w #1 of 0x7fff", {0x0640, 0x0001}, {{d0, 0x7FFF}}, {}, X | C, {{d0, 0x8000}}, {}, int(N | V), 8},
        {"addi.l #1 of all ones", {0x0680, 0x0000, 0x0001}, {{d0, 0xFFFFFFFF}}, {}, 0, {{d0, 0}}, {},
         int(X | Z | C), 16},
        {"subi.b #1 of 0x80", {0x0400, 0x0001}, {{d0, 0x80}}, {}, X | C, {{d0, 0x7F}}, {}, int(V), 8},
        {"subi.l", {0x0481, 0x0001, 0x0000}, {{d1, 0x00008000}}, {}, 0, {{d1, 0xFFFF8000}}, {}, int(X | N | C), 16},
        {"andi.l #,d0", {0x0280, 0x0F0F, 0x0F0F}, {{d0, 0xFFFF00FF}}, {}, X | V | C, {{d0, 0x0F0F000F}}, {}, int(X), 14},
        {"andi.b #0,d0 sets Z", {0x0200, 0x0000}, {{d0, 0xFF}}, {}, N, {{d0, 0}}, {}, int(Z), 8},
        {"eori.w", {0x0A40, 0xFFFF}, {{d0, 0x12340F0F}}, {}, 0, {{d0, 0x1234F0F0}}, {}, int(N), 8},
        {"eori.l", {0x0A80, 0x8000, 0x0000}, {{d0, 0}}, {}, 0, {{d0, 0x80000000}}, {}, int(N), 16},
        {"ori.l", {0x0080, 0x0001, 0x0000}, {{d0, 1}}, {}, 0, {{d0, 0x00010001}}, {}, 0, 16},
        {"cmpi.b keeps X and the operand", {0x0C10, 0x0001}, {{a0, 0x2000}}, {{0x2000, 1, 0}}, X,
         {}, {{0x2000, 1, 0}}, int(X | N | C), 12},
        {"cmpi.w equal", {0x0C40, 0x1234}, {{d0, 0x1234}}, {}, C | N, {}, {}, int(Z), 8},
        {"cmpi.l", {0x0C80, 0x0000, 0x0001}, {{d0, 0x80000000}}, {}, 0, {}, {}, int(V), 14},
        {"cmpi.l (a0)", {0x0C90, 0x0000, 0x0001}, {{a0, 0x2000}}, {{0x2000, 4, 2}}, 0, {}, {}, 0, 20},
        {"ori.b (a7)+ steps by 2", {0x001F, 0x0001}, {}, {{0x9000, 1, 0x10}}, 0, {{a7, 0x9002}},
         {{0x9000, 1, 0x11}}, 0, 16},
        {"ori.b (a0)+ steps by 1", {0x0018, 0x0001}, {{a0, 0x2000}}, {}, 0, {{a0, 0x2001}}, {{0x2000, 1, 1}}, 0, 16},
        {"ori.w (a7)+ steps by 2", {0x005F, 0x0001}, {}, {}, 0, {{a7, 0x9002}}, {{0x9000, 2, 1}}, 0, 16},
        {"ori.b -(a7)", {0x0027, 0x0080}, {}, {}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 1, 0x80}}, int(N), 18},
        {"addi.l # then d16(a0)", {0x06A8, 0x0001, 0x0002, 0x0010}, {{a0, 0x2000}}, {{0x2010, 4, 0x10}}, 0,
         {{pc_reg, 0x1008}}, {{0x2010, 4, 0x00010012}}, 0, 32},
        {"andi.w abs.l", {0x0279, 0x00FF, 0x0000, 0x2000}, {}, {{0x2000, 2, 0x1234}}, 0, {},
         {{0x2000, 2, 0x0034}}, 0, 24},
        {"subi.w d8(a0,d0)", {0x0470, 0x0001, 0x0000}, {{a0, 0x2000}}, {{0x2000, 2, 0x8000}}, 0, {},
         {{0x2000, 2, 0x7FFF}}, int(V), 22},
        {"eori.l -(a0)", {0x0AA0, 0xFFFF, 0xFFFF}, {{a0, 0x2004}}, {}, 0, {{a0, 0x2000}}, {{0x2000, 4, 0xFFFFFFFF}},
         int(N), 30},
        {"cmpi.b abs.w", {0x0C38, 0x0005, 0x2000}, {}, {{0x2000, 1, 5}}, 0, {}, {}, int(Z), 16},
        {"eori #4,ccr toggles Z", {0x0A3C, 0x0004}, {}, {}, X | C, {}, {}, int(X | Z | C), 20},
        {"andi #0xe0,ccr clears all", {0x023C, 0x00E0}, {}, {}, 0x1F, {}, {}, 0, 20},
        {"ori #0xff,ccr sets all, keeps S and mask", {0x003C, 0xFFFF}, {}, {}, 0,
         {{interp_reg_sr, 0x271F}}, {}, 0x1F, 20},
    });
}

TEST(immediate, cmpi_reads_once_and_writes_nothing) {
    reset_cpu();
    load_code({0x0C50, 0x0003});  // CMPI.W #3,(A0)
    set_reg(a0, 0x2000);
    interp_execute(1);
    // Memory is clear, so the read returns 0. An implementation that shares the SUBI path and
    // stores its result would add a 'w' entry, even if the flags came out right.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 2, 0x2000, 0}}));
}

TEST(immediate, sr_forms) {
    // ANDI #0xF8FF,SR with level 3 pending: the interrupt is taken inside.
    reset_cpu();
    load_code({0x027C, 0xF8FF});
    // Gives the SR a flag to carry through: 0x2704 & 0xF8FF = 0x2004 is what gets stacked, and
    // entry at level 3 turns it into 0x2304.
    set_ccr(ccr_z);
    interp_set_irq(3);
    // Mask 7 at the start of the slice: taken only inside the ANDI, which
    // then costs its 20 clocks and the interrupt's 44.
    EXPECT_EQ(interp_execute(1), 20 + 44);
    EXPECT_EQ(reg(pc_reg), 0x100000u + 27 * 0x100);
    // Both words of the ANDI have been consumed when the interrupt is entered, so the return
    // address is 0x1004 and the instruction is not repeated.
    EXPECT_EQ(peek32(ssp_base - 4), 0x1004u);
    EXPECT_EQ(flat_peek16(ssp_base - 6), 0x2004u);
    EXPECT_EQ(reg(interp_reg_sr), 0x2304u);
}

TEST(immediate, eori_sr_switches_to_the_user_stack) {
    reset_cpu();
    // EORI flips S: 0x2700 ^ 0x2000 = 0x0700. A7 must then be exchanged, with the supervisor value
    // kept in the ISP slot and the user value loaded.
    load_code({0x0A7C, 0x2000});
    EXPECT_EQ(interp_execute(1), 20);
    EXPECT_EQ(reg(15), usp_base);
    EXPECT_EQ(reg(interp_reg_isp), ssp_base);
    EXPECT_EQ(reg(interp_reg_sr) & 0x2000, 0u);
}

TEST(immediate, ori_sr_leaves_t0_and_m_clear) {
    reset_cpu();
    // 0x5000 holds bits 14 and 12, T0 and M, which the 68000 does not implement. The OR would give
    // 0x7700, but the SR must stay 0x2700, and A7 must not move to another stack.
    load_code({0x007C, 0x5000});
    interp_execute(1);
    EXPECT_EQ(reg(interp_reg_sr), 0x2700u);
    EXPECT_EQ(reg(15), ssp_base);
}

TEST(immediate, sr_forms_in_user_mode_are_privileged) {
    for (uint16_t op : {0x007C, 0x027C, 0x0A7C}) {
        reset_cpu();
        enter_user_mode();
        load_code({op, 0xFFFF});
        EXPECT_EQ(interp_execute(1), 34);
        EXPECT_EQ(reg(pc_reg), 0x100000u + 8 * 0x100);
        EXPECT_EQ(peek32(ssp_base - 4), code_base);  // its own address
        // SR was 0 in user mode and is stacked unchanged. ORI or EORI with 0xFFFF would have
        // altered it, so this shows that the immediate was not applied before the privilege check.
        EXPECT_EQ(flat_peek16(ssp_base - 6), 0x0000u);
        // The frame went to the supervisor stack, leaving the user stack pointer as it was.
        EXPECT_EQ(reg(interp_reg_usp), usp_base);
    }
}
