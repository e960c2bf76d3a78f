// LEA, PEA, MOVEM, LINK and UNLK.
#include <string>

#include "test_support.h"

// Runs single 68000 instructions that compute addresses or move register lists, then compares
// registers, memory, clocks and bus traffic. The table test hands its rows to run_cases; the
// others reset the CPU, place code and registers, execute, and read the results themselves. A
// budget of 1 clock serves as a single step, because an instruction costs more than that. The bus
// log records data accesses in order but not instruction fetches, so it can be compared whole.
TEST(address, worked_cases) {
    // A row holds the name, code words, starting registers, starting memory as address, size and
    // value, starting flags, expected registers, expected memory, expected flags and clocks. Flags
    // of -1 state no expectation. Code starts at 0x1000 and A7 at 0x9000 unless a row sets it.
    // MOVEM clocks are written as a base plus 4 per word or 8 per long register: fifteen longs to
    // -(A7) take 8 + 120 = 128. LINK A7 stores the already lowered A7, 0x8FFC, whereas PEA (A7)
    // pushes the old 0x9000.
    run_cases({
        {"movem.w (a0)+,d0/a1 sign-extends", {0x4C98, 0x0201}, {{a0, 0x2000}}, {{0x2000, 4, 0x80001234}}, 0,
         {{d0, 0xFFFF8000}, {a1, 0x00001234}, {a0, 0x2004}}, {}, -1, 12 + 8},
        {"movem.l d0/d1,-(a7)", {0x48E7, 0xC000}, {{d0, 0x11112222}, {d1, 0x33334444}}, {}, 0, {{a7, 0x8FF8}},
         {{0x8FF8, 4, 0x11112222}, {0x8FFC, 4, 0x33334444}}, -1, 8 + 16},
        {"movem.w a7,-(a7) stores the old a7", {0x48A7, 0x0001}, {}, {}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 2, 0x9000}}, -1, 12},
        {"movem.l (a7)+,a7 discards the loaded value", {0x4CDF, 0x8000}, {}, {{0x9000, 4, 0x12345678}}, 0,
         {{a7, 0x9004}}, {}, -1, 20},
        {"movem.l (a0),a0/a1", {0x4CD0, 0x0300}, {{a0, 0x2000}}, {{0x2000, 4, 0xAAAA0000}, {0x2004, 4, 0xBBBB0000}}, 0,
         {{a0, 0xAAAA0000}, {a1, 0xBBBB0000}}, {}, -1, 12 + 16},
        {"movem.l (a0)+ empty list", {0x4CD8, 0x0000}, {{a0, 0x2000}}, {}, 0, {{a0, 0x2000}}, {}, -1, 12},
        {"movem.l -(a0) empty list", {0x48E0, 0x0000}, {{a0, 0x2000}}, {}, 0, {{a0, 0x2000}}, {}, -1, 8},
        {"movem.l d0-d7/a0-a6,-(a7)", {0x48E7, 0xFFFE}, {{d0, 1}, {a6, 0x66}}, {}, 0, {{a7, 0x9000 - 60}},
         {{0x9000 - 60, 4, 1}, {0x9000 - 4, 4, 0x66}}, -1, 128},
        {"movem.w d16(pc),d0 counts from the displacement word", {0x4CBA, 0x0001, 0x0010}, {},
         {{0x1014, 2, 0x7FFF}}, 0, {{d0, 0x7FFF}, {pc_reg, 0x1006}}, {}, -1, 16 + 4},
        {"movem.l d0/a0,abs.w", {0x48F8, 0x0101, 0x2000}, {{d0, 5}, {a0, 6}}, {}, 0, {},
         {{0x2000, 4, 5}, {0x2004, 4, 6}}, -1, 12 + 16},
        {"movem.w d8(a0,d0),d1/d2", {0x4CB0, 0x0006, 0x0002}, {{a0, 0x2000}, {d0, 0}}, {{0x2002, 4, 0x00010002}}, 0,
         {{d1, 1}, {d2, 2}}, {}, -1, 18 + 8},
        {"link a6,#-8", {0x4E56, 0xFFF8}, {{a6, 0xABCD}}, {}, 0, {{a6, 0x8FFC}, {a7, 0x8FF4}}, {{0x8FFC, 4, 0xABCD}}, -1, 16},
        {"link a7,#-8", {0x4E57, 0xFFF8}, {}, {}, 0, {{a7, 0x8FF4}}, {{0x8FFC, 4, 0x8FFC}}, -1, 16},
        {"unlk a6", {0x4E5E}, {{a6, 0x8000}}, {{0x8000, 4, 0x12345678}}, 0, {{a7, 0x8004}, {a6, 0x12345678}}, {}, -1, 12},
        {"unlk a7", {0x4E5F}, {}, {{0x9000, 4, 0x7000}}, 0, {{a7, 0x7000}}, {}, -1, 12},
        {"pea (a7) pushes the old a7", {0x4857}, {}, {}, 0, {{a7, 0x8FFC}}, {{0x8FFC, 4, 0x9000}}, -1, 12},
        {"pea d16(pc)", {0x487A, 0x0010}, {}, {}, 0, {{a7, 0x8FFC}}, {{0x8FFC, 4, 0x1012}}, -1, 16},
        {"lea -1(a0),a1 is not masked", {0x43E8, 0xFFFF}, {{a0, 0}}, {}, 0, {{a1, 0xFFFFFFFF}}, {}, -1, 8},
        {"lea d8(a0,d0.w),a1", {0x43F0, 0x0000}, {{a0, 0x2000}, {d0, 0x1FFFF}}, {}, 0, {{a1, 0x1FFF}}, {}, -1, 12},
        {"lea d8(a0,d0.l),a1", {0x43F0, 0x0800}, {{a0, 0x2000}, {d0, 0x1FFFF}}, {}, 0, {{a1, 0x21FFF}}, {}, -1, 12},
        {"lea abs.l,a7", {0x4FF9, 0x1234, 0x5678}, {}, {}, 0, {{a7, 0x12345678}}, {}, -1, 12},
        {"lea d8(pc,a0.l),a0", {0x41FB, 0x8802}, {{a0, 0x100}}, {}, 0, {{a0, 0x1104}}, {}, -1, 12},
    });
}

// With predecrement the list bits run backwards, bit 15 being D0, so 0xC000 names D0 and D1.
// Storage starts with the highest register and works down in memory.
TEST(address, movem_predecrement_word_order) {
    reset_cpu();
    load_code({0x48E7, 0xC000});  // MOVEM.L D0/D1,-(A7)
    set_reg(d0, 0x11112222);
    set_reg(d1, 0x33334444);
    interp_execute(1);
    // Each long goes out as two words, low half first: D1 gives 0x4444 at 0x8FFE, then 0x3333 at
    // 0x8FFC, and D0 follows below. Memory contents alone would not show this order, so the log is
    // compared.
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'w', 2, 0x8FFE, 0x4444}, {'w', 2, 0x8FFC, 0x3333},
                                                {'w', 2, 0x8FFA, 0x2222}, {'w', 2, 0x8FF8, 0x1111}}));
}

// Outside predecrement the list bits run forwards, so 0x0003 names D0 and D1. Comparing the whole
// log makes a further read past the last register fail.
TEST(address, movem_reads_only_the_listed_registers) {
    reset_cpu();
    load_code({0x4CD8, 0x0003});  // MOVEM.L (A0)+,D0/D1
    set_reg(a0, 0x2000);
    interp_execute(1);
    EXPECT_EQ(bus_log, (std::vector<bus_access>{{'r', 4, 0x2000, 0}, {'r', 4, 0x2004, 0}}));
    // Two longs were loaded, so A0 moves on by 8.
    EXPECT_EQ(reg(a0), 0x2008u);
    // Lists from memory through the PC use the PC-relative long read.
    reset_cpu();
    // The displacement counts from its own word, which comes after the list word: 0x1004 + 0x10 =
    // 0x1014.
    load_code({0x4CFA, 0x0001, 0x0010});  // MOVEM.L d16(PC),D0
    interp_execute(1);
    // ASSERT stops the test here if the log is empty, since the next lines index its first entry.
    ASSERT_EQ(bus_log.size(), 1u);
    EXPECT_EQ(bus_log[0].kind, 'p');
    EXPECT_EQ(bus_log[0].address, 0x1014u);
}

TEST(address, lea_makes_no_bus_access) {
    reset_cpu();
    // LEA -1(A0),A1 forms an address without using it. The empty log also shows that fetching the
    // opcode and displacement is not recorded.
    load_code({0x43E8, 0xFFFF});
    interp_execute(1);
    EXPECT_TRUE(bus_log.empty());
}

// Runs each row twice, as word and as long, through the same set-up and checks. Predecrement is
// not in the table: its reversed list order would make 0x0402 mean D5 and A6 instead of D1 and A2.
TEST(address, movem_every_mode) {
    // D1/A2 (list 0x0402) through each mode, both directions and sizes.
    struct movem_case {
        const char* name;
        std::vector<uint16_t> code;
        uint32_t address;  // where the first register goes or comes from
        // Base clocks without the transfers, which are added when the result is checked.
        int clocks_w, clocks_l;
        bool to_memory;
    };
    // Loading costs 4 clocks more than storing through the same mode. Both PC-relative rows count
    // from the word after the list, at 0x1004: 0x1004 + 0x1FFC = 0x3000 and 0x1004 + 0x10 =
    // 0x1014.
    const movem_case cases[] = {
        {"(a0)", {0x4890, 0x0402}, 0x2000, 8, 8, true},
        {"d16(a0)", {0x48A8, 0x0402, 0x0010}, 0x2010, 12, 12, true},
        {"d8(a0,d0)", {0x48B0, 0x0402, 0x0004}, 0x2004, 14, 14, true},
        {"abs.w", {0x48B8, 0x0402, 0x3000}, 0x3000, 12, 12, true},
        {"abs.l", {0x48B9, 0x0402, 0x0000, 0x3000}, 0x3000, 16, 16, true},
        {"(a0) to registers", {0x4C90, 0x0402}, 0x2000, 12, 12, false},
        {"(a0)+ to registers", {0x4C98, 0x0402}, 0x2000, 12, 12, false},
        {"d16(a0) to registers", {0x4CA8, 0x0402, 0x0010}, 0x2010, 16, 16, false},
        {"d8(a0,d0) to registers", {0x4CB0, 0x0402, 0x0004}, 0x2004, 18, 18, false},
        {"abs.w to registers", {0x4CB8, 0x0402, 0x3000}, 0x3000, 16, 16, false},
        {"abs.l to registers", {0x4CB9, 0x0402, 0x0000, 0x3000}, 0x3000, 20, 20, false},
        {"d16(pc) to registers", {0x4CBA, 0x0402, 0x1FFC}, 0x3000, 16, 16, false},
        {"d8(pc,d0) to registers", {0x4CBB, 0x0402, 0x0010}, 0x1014, 18, 18, false},
    };
    for (const auto& c : cases)
        for (int sz : {2, 4}) {
            SCOPED_TRACE(std::string(c.name) + (sz == 2 ? ".w" : ".l"));
            reset_cpu();
            uint32_t at = code_base;
            // Bit 6 of the opcode selects long size, so 0x4890 becomes 0x48D0. Only the first word
            // may change; the list and extension words are shared by both sizes.
            for (size_t i = 0; i < c.code.size(); ++i, at += 2)
                poke16(at, i == 0 && sz == 4 ? c.code[0] | 0x40 : c.code[i]);
            set_reg(a0, 0x2000);
            set_reg(d0, 0);
            // The two halves of each register differ, so storing the wrong half in the word form
            // shows up.
            set_reg(d1, 0x11118001);
            set_reg(a2, 0x22220002);
            if (!c.to_memory) {
                // These two longs serve both sizes. As words, D1 takes 0x8001 and A2 takes 0xFFFF;
                // as longs, D1 takes 0x8001FFFF and A2 takes 0x00020003.
                poke32(c.address, 0x8001FFFF);
                poke32(c.address + 4, 0x00020003);
            }
            const int32_t used = interp_execute(1);
            // Two registers move, at 4 clocks each for words and 8 for longs: (a0).l takes 8 + 2 *
            // 8 = 24.
            EXPECT_EQ(used, (sz == 2 ? c.clocks_w : c.clocks_l) + 2 * (sz == 2 ? 4 : 8));
            if (c.to_memory) {
                if (sz == 2) {
                    EXPECT_EQ(flat_peek16(c.address), 0x8001u);
                    EXPECT_EQ(flat_peek16(c.address + 2), 0x0002u);
                } else {
                    EXPECT_EQ(peek32(c.address), 0x11118001u);
                    EXPECT_EQ(peek32(c.address + 4), 0x22220002u);
                }
                // The storing modes in the table leave the base register alone.
                EXPECT_EQ(reg(a0), 0x2000u);
            } else if (sz == 2) {
                // Word loads fill the whole register by sign extension, data registers included:
                // 0x8001 becomes 0xFFFF8001.
                EXPECT_EQ(reg(d1), 0xFFFF8001u);
                EXPECT_EQ(reg(a2), 0xFFFFFFFFu);
            } else {
                EXPECT_EQ(reg(d1), 0x8001FFFFu);
                EXPECT_EQ(reg(a2), 0x00020003u);
            }
        }
}
