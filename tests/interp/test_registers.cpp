// The register interface, CPU models and the interrupt request latch.
#include "test_support.h"

// 0xA71F is T1, S, the three interrupt mask bits and the five condition codes. The 68020 value
// 0xF71F adds bits 14 and 12, T0 and M.
TEST(registers, sr_keeps_only_implemented_bits) {
    reset_cpu();
    set_reg(interp_reg_sr, 0xFFFF);
    EXPECT_EQ(reg(interp_reg_sr), 0xA71Fu);
    // The state fields are checked as well as the assembled value, so masking on read alone would
    // not pass.
    EXPECT_EQ(interp_state.sr_t0, 0u);
    EXPECT_EQ(interp_state.sr_m, 0u);
    // A later model keeps T0 and M.
    reset_cpu(interp_cpu_68020);
    set_reg(interp_reg_sr, 0xFFFF);
    EXPECT_EQ(reg(interp_reg_sr), 0xF71Fu);
}

// Changing S through the register interface does not swap stack pointers. Whoever loads a full
// context must therefore write SR first and the stack pointers after it, as enter_user_mode does.
TEST(registers, sr_write_moves_no_stack_pointer) {
    reset_cpu();
    set_reg(15, 0x1234);
    set_reg(interp_reg_sr, 0x0000);  // to user mode
    EXPECT_EQ(reg(15), 0x1234u);
    EXPECT_EQ(reg(interp_reg_usp), 0x1234u);  // A7 is now taken as the USP
    EXPECT_EQ(interp_state.stack_slots[0], usp_base);  // the slots did not move
}

TEST(registers, stack_pointers_by_mode) {
    reset_cpu();
    // Supervisor: A7 is the ISP, the USP lives in slot 0.
    EXPECT_EQ(reg(interp_reg_isp), ssp_base);
    EXPECT_EQ(reg(interp_reg_usp), usp_base);
    EXPECT_EQ(reg(interp_reg_sp), ssp_base);
    // With S set and M clear the ISP is A7 itself, so the write shows up in register 15.
    set_reg(interp_reg_isp, 0x7000);
    EXPECT_EQ(reg(15), 0x7000u);
    // User mode: writing the ISP lands in slot 4 and leaves A7 alone.
    set_reg(interp_reg_sr, 0x0000);
    set_reg(15, 0x6000);
    set_reg(interp_reg_isp, 0x5000);
    EXPECT_EQ(reg(15), 0x6000u);
    EXPECT_EQ(interp_state.stack_slots[4], 0x5000u);
    EXPECT_EQ(reg(interp_reg_usp), 0x6000u);
    // In user mode the USP is an alias of A7 in both directions, reading above and writing here.
    set_reg(interp_reg_usp, 0x6100);
    EXPECT_EQ(reg(15), 0x6100u);
    EXPECT_EQ(reg(interp_reg_msp), interp_state.stack_slots[6]);
}

TEST(registers, other_numbers) {
    reset_cpu();
    // These two registers hold three bits: 0xFF reads back as 7.
    for (int r : {22, 23}) {
        set_reg(r, 0xFF);
        EXPECT_EQ(reg(r), 7u);
    }
    for (int r : {24, 25, 26, 29}) {
        set_reg(r, 0x12345678);
        EXPECT_EQ(reg(r), 0x12345678u);
    }
    set_reg(30, 0x12345678);
    EXPECT_EQ(reg(30), 0x5678u);
    // Numbers that name no register read as 0 and ignore writes. The two checks at the end make
    // sure that such a write did not spill into D0-A7 or the CPU type.
    for (int r : {27, 28, 32, 100, -1}) {
        set_reg(r, 0xDEADBEEF);
        EXPECT_EQ(reg(r), 0u) << r;
    }
    for (int r = 0; r < 16; ++r) EXPECT_NE(reg(r), 0xDEADBEEFu);
    EXPECT_EQ(reg(31), 1u);
}

TEST(registers, cpu_models) {
    reset_cpu();
    // The valid models are 1 to 10, so 0 and 11 are the nearest bad values. A bad number leaves
    // the current model and its address mask in place.
    for (uint32_t bad : {0u, 11u, 0xFFFFFFFFu}) {
        interp_set_cpu_type(bad);
        EXPECT_EQ(reg(31), 1u);
        EXPECT_EQ(interp_state.address_mask, 0x00FFFFFFu);
    }
    // The family field picks a row of opcode_clock_tables; the last two fields are entries 0 and 8
    // of the extra clock constants.
    struct model_row {
        uint32_t model, bit, mask, sr_bits;
        int family;
        int32_t first_extra, last_extra;
    };
    const model_row rows[] = {
        {1, 0x001, 0x00FFFFFF, 0xA71F, 0, -2, 132},  {2, 0x004, 0x00FFFFFF, 0xA71F, 1, -4, 130},
        {3, 0x008, 0x00FFFFFF, 0xF71F, 2, -2, 518},  {4, 0x010, 0xFFFFFFFF, 0xF71F, 2, -2, 518},
        {5, 0x020, 0xFFFFFFFF, 0xF71F, 3, -2, 518},  {6, 0x040, 0xFFFFFFFF, 0xF71F, 3, -2, 518},
        {7, 0x080, 0xFFFFFFFF, 0xF71F, 4, -2, 518},  {8, 0x100, 0xFFFFFFFF, 0xF71F, 4, -2, 518},
        {9, 0x200, 0xFFFFFFFF, 0xF71F, 4, -2, 518},  {10, 0x400, 0xFFFFFFFF, 0xA71F, 1, -4, 130},
    };
    for (const auto& m : rows) {
        // Models are switched through register 31 with no reset between rows, so each switch has
        // to reload all derived state. Row 10, for example, must narrow the SR mask from 0xF71F
        // back to 0xA71F.
        set_reg(31, m.model);
        EXPECT_EQ(reg(31), m.model);
        EXPECT_EQ(interp_state.cpu_model_bit, m.bit);
        EXPECT_EQ(interp_state.address_mask, m.mask);
        EXPECT_EQ(interp_state.sr_valid_bits, m.sr_bits);
        EXPECT_EQ(interp_state.opcode_clocks, opcode_clock_tables[m.family]);
        EXPECT_EQ(interp_state.extra_clock_constants[0], m.first_extra);
        EXPECT_EQ(interp_state.extra_clock_constants[8], m.last_extra);
    }
}

// interp_set_irq returns the previous level. The latch is set by the change to level 7, not by the
// level itself, so a repeated 7 adds nothing and dropping to 0 leaves a latched request pending.
TEST(registers, irq_level_and_nmi_latch) {
    reset_cpu();
    EXPECT_EQ(interp_set_irq(3), 0);
    EXPECT_EQ(interp_state.nmi_latched, 0u);
    EXPECT_EQ(interp_set_irq(7), 3);
    EXPECT_EQ(interp_state.nmi_latched, 1u);
    interp_state.nmi_latched = 0;
    EXPECT_EQ(interp_set_irq(7), 7);  // already 7: no new latch
    EXPECT_EQ(interp_state.nmi_latched, 0u);
    interp_state.nmi_latched = 1;
    interp_set_irq(0);  // does not clear a latch
    EXPECT_EQ(interp_state.nmi_latched, 1u);
    EXPECT_EQ(interp_state.irq_level, 0u);
}

TEST(registers, stopped_state) {
    reset_cpu();
    EXPECT_EQ(interp_is_stopped(), 0);
    interp_set_stopped();
    EXPECT_EQ(interp_is_stopped(), 1);
    interp_clear_stopped();
    EXPECT_EQ(interp_is_stopped(), 0);
}
