// The execute loop's budget rules, the stopped state, interrupts and
// exception entry.
#include "test_support.h"

namespace {
constexpr uint16_t moveq_1_d0 = 0x7001, moveq_2_d1 = 0x7202, moveq_3_d2 = 0x7403;
constexpr uint16_t bra_self = 0x60FE;
uint32_t vector_handler(uint32_t v) { return 0x100000 + v * 0x100; }
}  // namespace

TEST(execute, budget_zero_and_one_run_exactly_one_instruction) {
    for (int32_t budget : {0, 1, -5}) {
        reset_cpu();
        load_code({moveq_1_d0, moveq_2_d1});
        EXPECT_EQ(interp_execute(budget), 4);
        EXPECT_EQ(reg(d0), 1u);
        EXPECT_EQ(reg(d1), 0u);
        EXPECT_EQ(reg(pc_reg), code_base + 2);
        EXPECT_EQ(reg(interp_reg_prev_pc), code_base);
        EXPECT_EQ(reg(interp_reg_ir), moveq_1_d0);
    }
}

TEST(execute, runs_until_the_budget_is_used) {
    reset_cpu();
    load_code({moveq_1_d0, moveq_2_d1, moveq_3_d2, moveq_1_d0});
    EXPECT_EQ(interp_execute(8), 8);
    EXPECT_EQ(reg(pc_reg), code_base + 4);
    reset_cpu();
    load_code({moveq_1_d0, moveq_2_d1, moveq_3_d2, moveq_1_d0});
    EXPECT_EQ(interp_execute(9), 12);  // the last instruction counts in full
    EXPECT_EQ(reg(d2), 3u);
}

TEST(execute, stopped_cpu_uses_the_budget_and_runs_nothing) {
    reset_cpu();
    load_code({moveq_1_d0});
    interp_set_stopped();
    EXPECT_EQ(interp_execute(100), 100);
    EXPECT_EQ(reg(pc_reg), code_base);
    EXPECT_EQ(reg(d0), 0u);
    EXPECT_EQ(interp_is_stopped(), 1);
    load_code({moveq_2_d1}, vector_handler(31));
    interp_set_irq(7);  // a rise to 7 is taken whatever the mask
    EXPECT_EQ(interp_execute(1), 44 + 4);
    EXPECT_EQ(interp_is_stopped(), 0);
}

TEST(execute, interrupt_entry_then_one_instruction) {
    reset_cpu();
    set_reg(interp_reg_sr, 0x2000);
    set_reg(15, ssp_base);
    load_code({moveq_1_d0, moveq_1_d0, moveq_1_d0}, vector_handler(26));
    interp_set_irq(2);
    EXPECT_EQ(interp_execute(10), 44 + 4);
    EXPECT_EQ(reg(pc_reg), vector_handler(26) + 2);
    EXPECT_EQ(reg(15), ssp_base - 6);
    EXPECT_EQ(flat_peek16(ssp_base - 6), 0x2000u);  // the SR before entry
    EXPECT_EQ(peek32(ssp_base - 4), code_base);
    EXPECT_EQ(reg(interp_reg_sr) & 0x0700, 0x0200u);
    EXPECT_EQ(interp_state.irq_level, 0u);  // dropped once taken
    // The request is not looked at again until it is set again.
    set_reg(interp_reg_sr, 0x2000);
    EXPECT_EQ(interp_execute(1), 4);
}

TEST(execute, interrupt_from_user_mode_switches_stacks) {
    reset_cpu();
    set_reg(interp_reg_sr, 0x0000);
    set_reg(15, usp_base);
    set_reg(interp_reg_isp, ssp_base);
    load_code({moveq_1_d0}, vector_handler(27));
    interp_set_irq(3);
    interp_execute(1);
    EXPECT_EQ(reg(interp_reg_usp), usp_base);
    EXPECT_EQ(reg(15), ssp_base - 6);
    EXPECT_EQ(reg(interp_reg_sr) & 0x2700, 0x2300u);
    EXPECT_EQ(flat_peek16(ssp_base - 6), 0x0000u);
}

TEST(execute, mask_test_and_nmi_latch) {
    reset_cpu();
    load_code({moveq_1_d0});
    set_reg(interp_reg_sr, 0x2300);
    interp_set_irq(3);  // equal to the mask: not taken
    EXPECT_EQ(interp_execute(1), 4);
    EXPECT_EQ(reg(pc_reg), code_base + 2);

    reset_cpu();
    load_code({moveq_1_d0});
    interp_state.irq_level = 0x700;  // level 7 without a rise: masked by 7
    EXPECT_EQ(interp_execute(1), 4);
    EXPECT_EQ(reg(pc_reg), code_base + 2);

    reset_cpu();
    load_code({moveq_1_d0}, vector_handler(31));
    interp_set_irq(7);  // mask 7, but the rise latched it
    EXPECT_EQ(interp_execute(1), 48);
    EXPECT_EQ(reg(pc_reg), vector_handler(31) + 2);
    EXPECT_EQ(interp_state.nmi_latched, 0u);
}

TEST(execute, zero_interrupt_vector_uses_vector_15) {
    reset_cpu();
    set_reg(interp_reg_sr, 0x2000);
    poke32(0x68, 0);  // vector 26
    load_code({moveq_1_d0}, vector_handler(15));
    interp_set_irq(2);
    interp_execute(1);
    EXPECT_EQ(reg(pc_reg), vector_handler(15) + 2);
}

TEST(execute, end_slice_from_a_memory_callback) {
    reset_cpu();
    // MOVEQ; MOVE.W D0,(A0); MOVEQ ...
    load_code({moveq_1_d0, 0x3080, moveq_2_d1, moveq_3_d2});
    set_reg(a0, 0x2000);
    on_write = [](uint32_t, uint32_t) { interp_end_slice(); };
    EXPECT_EQ(interp_execute(1000), 4 + 8);
    EXPECT_EQ(reg(pc_reg), code_base + 4);
    EXPECT_EQ(reg(d1), 0u);
}

TEST(execute, idle_branch_burns_the_slice) {
    struct idle_case {
        std::vector<uint16_t> code;
        int32_t budget, result;
    };
    const idle_case cases[] = {
        {{bra_self}, 95, 100},
        {{bra_self}, 100, 110},
        {{0x6000, 0xFFFE}, 95, 100},  // BRA.W to itself
        {{0x6000, 0xFFFE}, 1001, 1010},
    };
    for (const auto& c : cases) {
        reset_cpu();
        uint32_t at = code_base;
        for (uint16_t w : c.code) poke16(at, w), at += 2;
        EXPECT_EQ(interp_execute(c.budget), c.result) << c.budget;
        EXPECT_EQ(reg(pc_reg), code_base);
    }
    // After an interrupt entry has used the budget up, the branch does not
    // take the modulo: it costs its 10 clocks.
    reset_cpu();
    set_reg(interp_reg_sr, 0x2000);
    load_code({bra_self}, vector_handler(25));
    interp_set_irq(1);
    EXPECT_EQ(interp_execute(10), 44 + 10);
}

TEST(exceptions, illegal_in_user_mode) {
    reset_cpu();
    set_reg(interp_reg_sr, 0x0000);
    set_reg(15, usp_base);
    set_reg(interp_reg_isp, ssp_base);
    load_code({0x4AFC});
    EXPECT_EQ(interp_execute(1), 34 + 0);  // nothing runs after: budget used
    EXPECT_EQ(reg(interp_reg_usp), usp_base);
    EXPECT_EQ(reg(15), 0x8FFAu);
    EXPECT_EQ(peek32(0x8FFC), code_base);
    EXPECT_EQ(flat_peek16(0x8FFA), 0x0000u);
    EXPECT_EQ(reg(pc_reg), vector_handler(4));
    EXPECT_EQ(reg(interp_reg_sr) & 0x2000, 0x2000u);
}

TEST(exceptions, vectors_and_clocks_of_the_shared_handlers) {
    struct exc_case {
        uint16_t word;
        uint32_t vector;
    };
    const exc_case cases[] = {
        {0x4AFC, 4}, {0x4E7A, 4}, {0x0E00, 4}, {0x7100, 4}, {0xA123, 10},
        {0xF000, 11}, {0xF620, 11}, {0xFFFF, 11},
    };
    for (const auto& c : cases) {
        reset_cpu();
        set_reg(interp_reg_sr, 0xA700);  // T1 set: cleared by the entry
        set_reg(a0, 0x2000);
        load_code({c.word, 0x1000});
        EXPECT_EQ(interp_execute(1), 34) << std::hex << c.word;
        EXPECT_EQ(reg(pc_reg), vector_handler(c.vector)) << std::hex << c.word;
        EXPECT_EQ(peek32(ssp_base - 4), code_base);
        EXPECT_EQ(flat_peek16(ssp_base - 6), 0xA700u);
        EXPECT_EQ(reg(interp_reg_sr) & 0xC000, 0u);
        EXPECT_EQ(reg(a0), 0x2000u);  // MOVE16 did nothing on the 68000
        EXPECT_EQ(writes().size(), 2u);
    }
}

TEST(exceptions, move16_on_a_68040) {
    reset_cpu(interp_cpu_68040);
    for (uint32_t i = 0; i < 16; ++i) poke8(0x2000 + i, 0x10 + i);
    set_reg(a0, 0x2000);
    set_reg(a1, 0x3000);
    load_code({0xF620, 0x9000});  // MOVE16 (A0)+,(A1)+
    interp_execute(1);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(peek8(0x3000 + i), 0x10 + i);
    EXPECT_EQ(reg(a0), 0x2010u);
    EXPECT_EQ(reg(a1), 0x3010u);
}

// Instruction words come from a mapped read page in place and through
// interp_fetch16 where the page is null, each word with its own lookup: a
// MOVE.L #imm,D0 whose opcode and high immediate word lie on a mapped page
// and whose low word lies on the next, unmapped one.
TEST(execute, instruction_words_from_mapped_pages_and_the_fetch_callback) {
    static uint8_t page[0x10000];
    constexpr uint32_t at = 0x1FFFC;  // page 1 ends after the high word
    const uint8_t on_page[] = {0x20, 0x3C, 0x12, 0x34};
    for (bool mapped : {false, true}) {
        reset_cpu();
        load_code({0x203C, 0xAAAA, 0x5678}, at);  // what the callback returns
        std::memcpy(page + (at & 0xFFFF), on_page, sizeof on_page);
        if (mapped) read_page_table[1] = page;
        set_reg(pc_reg, at);
        EXPECT_EQ(interp_execute(1), 12);
        EXPECT_EQ(reg(d0), mapped ? 0x12345678u : 0xAAAA5678u) << mapped;
        EXPECT_EQ(reg(pc_reg), at + 6);
    }
}
