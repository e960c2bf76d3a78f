// The decoder's lengths and legality, and how code is grouped into
// routines and resume points are owned, on small images built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/translator/collect.h"
#include "tools/translator/decode.h"
#include "tools/translator/emit.h"

namespace {

struct image_fixture {
    std::vector<uint8_t> program = std::vector<uint8_t>(0x100000, 0);
    std::vector<uint8_t> system = std::vector<uint8_t>(0x20000, 0);
    code_image image{program.data(), program.size(), system.data()};

    void put(uint32_t address, std::initializer_list<uint16_t> words) {
        // The banked window's bank 0 follows the first megabyte.
        uint32_t offset = address >= 0x200000 ? address - 0x100000 : address;
        uint8_t* base = address >= 0xC00000 ? system.data() + (address - 0xC00000) : program.data() + offset;
        ASSERT_LE(size_t(base - (address >= 0xC00000 ? system.data() : program.data())) + 2 * words.size(),
                  address >= 0xC00000 ? system.size() : program.size());
        for (uint16_t w : words) {
            *base++ = uint8_t(w >> 8);
            *base++ = uint8_t(w);
        }
    }
};

TEST(decode, lengths_and_kinds) {
    struct decode_case {
        std::initializer_list<uint16_t> words;
        op kind;
        int length;
    };
    const decode_case cases[] = {
        {{0x4E71}, op::nop, 2},
        {{0x7001}, op::moveq, 2},
        {{0x3228, 0x0002}, op::move, 4},                  // MOVE.W 2(A0),D1
        {{0x21FC, 0x1234, 0x5678, 0x8000}, op::move, 8},  // MOVE.L #imm,$8000.W
        {{0x23F9, 1, 2, 3, 4}, op::move, 10},             // MOVE.L abs.L,abs.L
        {{0x2248}, op::movea, 2},                         // MOVEA.L A0,A1
        {{0x43FA, 0x0010}, op::lea, 4},                   // LEA d16(PC),A1
        {{0x4EB9, 0, 0x1300}, op::jsr, 6},
        {{0x4EFB, 0x0002}, op::jmp, 4},  // JMP 2(PC,D0.W)
        {{0x6700, 0x0010}, op::bcc, 4},
        {{0x67FF}, op::bcc, 2},  // a byte displacement of -1, not a long one
        {{0x51C8, 0xFFFC}, op::dbcc, 4},
        {{0x0C40, 0x1234}, op::cmpi, 4},
        {{0x0C80, 1, 2}, op::cmpi, 6},
        {{0x4A39, 0x00FF, 0x0000}, op::tst, 6},
        {{0x48E7, 0xC0C0}, op::movem, 4},
        {{0xE348}, op::shift_reg, 2},
        {{0xA123}, op::line_a, 2},
        {{0xF123}, op::line_f, 2},
        // Words the 68000 does not define.
        {{0x4AFC}, op::illegal, 2},          // ILLEGAL
        {{0x7100}, op::illegal, 2},          // MOVEQ with bit 8 set
        {{0x4E7A, 0x0801}, op::illegal, 2},  // MOVEC
        {{0x49C0}, op::illegal, 2},          // EXTB.L
        {{0x0E10, 0x0800}, op::illegal, 2},  // MOVES
        {{0x00C0, 0x0000}, op::illegal, 2},  // CMP2
        {{0x4A3C, 0x0001}, op::illegal, 2},  // TST #imm
        {{0x4E74, 0x0000}, op::illegal, 2},  // RTD
        {{0x1048}, op::illegal, 2},          // MOVE.B A0,D0
        {{0x5248}, op::addq, 2},             // ADDQ.W #1,A0
        {{0x5208}, op::illegal, 2},          // ADDQ.B #1,A0
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        image_fixture f;
        f.put(0x1000, cases[k].words);
        insn i = decode(f.image, 0x1000);
        EXPECT_EQ(i.kind, cases[k].kind) << "case " << k << " " << op_name(i.kind);
        EXPECT_EQ(i.length, cases[k].length) << "case " << k;
    }
}

TEST(decode, operands_and_targets) {
    image_fixture f;
    f.put(0x1000, {0x3C3B, 0x08FE});  // MOVE.W -2(PC,D0.L),D6
    insn i = decode(f.image, 0x1000);
    EXPECT_EQ(i.src.mode, ea_pcindex);
    EXPECT_EQ(i.src.value, 0x1000u);  // extension word's address + d8
    EXPECT_EQ(i.src.index_reg, 0);
    EXPECT_TRUE(i.src.index_long);
    f.put(0x2000, {0x31C0, 0x8000});  // MOVE.W D0,$8000.W
    i = decode(f.image, 0x2000);
    EXPECT_EQ(i.dst.value, 0xFFFF8000u);
    f.put(0x3000, {0x6000, 0xF000});  // BRA.W backwards past 0
    EXPECT_EQ(decode(f.image, 0x3000).target, 0x3002u - 0x1000u);
    f.put(0x3100, {0x51C9, 0x0003});  // DBRA D1,*+5
    EXPECT_EQ(decode(f.image, 0x3100).target, 0x3105u);
}

TEST(decode, regions_and_their_ends) {
    image_fixture f;
    f.put(0xFFFFC, {0x4EB9, 0x0000});  // JSR abs.L whose last word is past the end
    EXPECT_EQ(decode(f.image, 0xFFFFC).kind, op::past_end);
    f.put(0xFFFFE, {0x4E75});
    EXPECT_EQ(decode(f.image, 0xFFFFE).kind, op::rts);
    EXPECT_EQ(decode(f.image, 0x100000).kind, op::past_end);  // work RAM
    EXPECT_EQ(decode(f.image, 0x40).kind, op::past_end);      // vector page
    f.put(0xC1FFFE, {0x4E75});
    EXPECT_EQ(decode(f.image, 0xC1FFFE).kind, op::rts);
    EXPECT_EQ(decode(f.image, 0xC20000).kind, op::past_end);  // first mirror
}

class collect_fixture : public ::testing::Test {
protected:
    image_fixture f;
    insn_cache cache;
    void SetUp() override {
        register_flow_emitters();
        register_move_emitters();
        cache.image = &f.image;
    }
    collection run(std::vector<uint32_t> roots) { return collect_routines(cache, roots, has_emitter); }
    void nops(uint32_t from, uint32_t to) {
        for (uint32_t a = from; a < to; a += 2) f.put(a, {0x4E71});
    }
    static const routine_info* find(const collection& c, uint32_t root) {
        for (const routine_info& r : c.routines)
            if (r.root == root) return &r;
        return nullptr;
    }
    static std::vector<uint32_t> owned(const collection& c) {
        std::vector<uint32_t> all;
        for (const routine_info& r : c.routines) all.insert(all.end(), r.entries.begin(), r.entries.end());
        std::sort(all.begin(), all.end());
        return all;
    }
};

TEST_F(collect_fixture, owned_resume_points_are_collected_until_nothing_new_is_added) {
    // JSR; its return address JSRs again; the second return address holds
    // a loop whose head is a further resume point.
    f.put(0x1000, {0x4EB9, 0x0000, 0x3000,    // 1000 JSR $3000
                   0x4EB9, 0x0000, 0x3000,    // 1006 JSR $3000
                   0x5281,                    // 100C ADDQ.L #1,D1
                   0x66FC,                    // 100E BNE.S 100C
                   0x4E75});                  // 1010 RTS
    f.put(0x3000, {0x4E75});
    collection c = run({0x1000});
    const routine_info* r = find(c, 0x1000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entries, (std::vector<uint32_t>{0x1000, 0x1006, 0x100C}));
    EXPECT_EQ(r->code, (std::vector<uint32_t>{0x1000, 0x1006, 0x100C, 0x100E, 0x1010}));
    // The JSR target is no part of the code.
    EXPECT_EQ(find(c, 0x3000), nullptr);
}

TEST_F(collect_fixture, every_address_is_owned_once_and_roots_by_their_own_routine) {
    // Two roots that share a loop: the first one's code reaches the second
    // root by falling through; both hold the loop, only one owns its head.
    f.put(0x2000, {0x7003,           // 2000 MOVEQ #3,D0
                   0x7201,           // 2002 MOVEQ #1,D1   (root)
                   0x5282,           // 2004 ADDQ.L #1,D2  loop head
                   0x51C8, 0xFFFC,   // 2006 DBRA D0,2004
                   0x4E75});         // 200A RTS
    collection c = run({0x2002, 0x2000});
    ASSERT_EQ(c.routines.size(), 2u);
    const routine_info* a = find(c, 0x2000);
    const routine_info* b = find(c, 0x2002);
    EXPECT_EQ(a->entries, (std::vector<uint32_t>{0x2000, 0x2004}));
    EXPECT_EQ(b->entries, (std::vector<uint32_t>{0x2002}));
    EXPECT_TRUE(std::binary_search(b->code.begin(), b->code.end(), 0x2004u));
    std::vector<uint32_t> all = owned(c);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST_F(collect_fixture, exits_are_no_code_and_no_resume_points) {
    f.put(0x1000, {0x6701,          // 1000 BEQ.S to 1003 (odd)
                   0x4EF9, 0x0010, 0xFC28,  // 1002 JMP $10FC28 (work RAM)
                   0x4E75});
    collection c = run({0x1000});
    EXPECT_EQ(c.routines[0].code, (std::vector<uint32_t>{0x1000, 0x1002}));
    EXPECT_EQ(c.routines[0].entries, (std::vector<uint32_t>{0x1000}));
}

TEST_F(collect_fixture, instructions_left_to_the_interpreter_are_never_owned) {
    // A backward branch to an instruction without an emitter (SWAP), a
    // root on one, and code running into the region's end.
    f.put(0x1000, {0x4840,      // 1000 SWAP D0
                   0x67FC});    // 1002 BEQ.S 1000
    f.put(0xFFFFA, {0x4E71, 0x4E71, 0x4E71});  // NOPs up to the end of the region
    collection c = run({0x1000, 0x1002, 0xFFFFA});
    EXPECT_EQ(c.dropped_roots, (std::vector<uint32_t>{0x1000}));
    const routine_info* r = find(c, 0x1002);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entries, (std::vector<uint32_t>{0x1002}));
    const routine_info* tail = find(c, 0xFFFFA);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->code.back(), 0x100000u);  // the exit to the next region's first address
    EXPECT_EQ(tail->entries, (std::vector<uint32_t>{0xFFFFA}));
}

TEST_F(collect_fixture, constant_call_and_jump_targets_become_roots) {
    f.put(0x1000, {0x4EB9, 0x0000, 0x2000,   // 1000 JSR $2000
                   0x6100, 0x0FFC,           // 1006 BSR.W $2004
                   0x4EB9, 0x0010, 0x0000,   // 100A JSR $100000 (work RAM)
                   0x4EB9, 0x00C2, 0x0100,   // 1010 JSR $C20100 (system ROM mirror)
                   0x4EB9, 0x0000, 0x3001,   // 1016 JSR $3001 (odd)
                   0x4ED0,                   // 101C JMP (A0)
                   0x4EFA, 0x1000});         // 101E JMP $3020 (d16,PC), never reached
    f.put(0x2000, {0x4E75, 0x4E75, 0x4EFA, 0x0FFC});  // 2004 JMP $3002, from the BSR's target
    f.put(0x3002, {0x4E75});
    std::vector<uint32_t> roots = close_roots(cache, {0x1000}, has_emitter);
    EXPECT_EQ(roots, (std::vector<uint32_t>{0x1000, 0x2000, 0x2004, 0x3002, 0xC00100}));
}

TEST_F(collect_fixture, usable_roots_fold_mirrors_and_drop_what_cannot_start_code) {
    std::vector<uint32_t> roots =
        usable_roots({0x1001, 0x40, 0x100000, 0x200000, 0xC4B850, 0xC1B850, 0x1000000, 0x1000, 0x1000});
    EXPECT_EQ(roots, (std::vector<uint32_t>{0x1000, 0x200000, 0xC0B850, 0xC1B850}));
}

TEST_F(collect_fixture, a_run_past_the_length_limit_continues_in_routines_of_its_own) {
    // NOPs up to the end of the region (as zero-filled padding is a run of
    // ORI.B #0,D0): from 0xF0000 one routine would hold 16,384 of them.
    nops(0xF0000, 0x100000);
    const uint32_t step = 2 * uint32_t(max_routine_instructions);
    collection c = run({0xF0000});
    ASSERT_EQ(c.routines.size(), 0x10000u / step);
    for (size_t k = 0; k < c.routines.size(); k++) {
        const routine_info& r = c.routines[k];
        SCOPED_TRACE(::testing::Message() << std::hex << "routine " << r.root);
        EXPECT_EQ(r.root, 0xF0000u + uint32_t(k) * step);
        EXPECT_EQ(r.entries, (std::vector<uint32_t>{r.root}));
        ASSERT_EQ(r.code.size(), max_routine_instructions);
        EXPECT_EQ(r.code.back(), r.root + step - 2);
    }
    // Each one ends in an ordinary exit to the next one's root, the last
    // one to the region's end.
    routine_report report;
    std::string text = emit_routine(cache, c.routines[0], report);
    EXPECT_EQ(report.constant_exits, (std::vector<uint32_t>{0xF0000u + step}));
    EXPECT_LT(text.size(), 256u << 10);
    routine_report last;
    emit_routine(cache, c.routines.back(), last);
    EXPECT_EQ(last.constant_exits, (std::vector<uint32_t>{0x100000u}));
}

TEST_F(collect_fixture, a_loop_longer_than_the_limit_is_held_by_three_routines) {
    // 2,100 NOPs and a BRA back to the first. The root's routine stops at
    // the limit; its continuation runs round the loop into the root's code
    // until the limit again; the second continuation stops where the first
    // one starts instead of going round once more.
    const uint32_t limit = uint32_t(max_routine_instructions);
    const uint32_t bra = 0x8000 + 2 * 2100;
    nops(0x8000, bra);
    f.put(bra, {0x6000, uint16_t(0x8000 - (bra + 2))});  // BRA.W 8000
    collection c = run({0x8000});
    ASSERT_EQ(c.routines.size(), 3u);
    const uint32_t first_cut = 0x8000 + 2 * limit;
    const uint32_t second_cut = 0x8000 + 2 * (limit - (bra - first_cut) / 2 - 1);
    EXPECT_EQ(c.routines[0].root, 0x8000u);
    EXPECT_EQ(c.routines[1].root, second_cut);
    EXPECT_EQ(c.routines[2].root, first_cut);
    for (const routine_info& r : c.routines) EXPECT_LE(r.code.size(), max_routine_instructions);

    routine_report loop;
    emit_routine(cache, c.routines[2], loop);
    EXPECT_EQ(loop.deadline_exits, (std::vector<uint32_t>{0x8000}));  // round the loop natively
    EXPECT_EQ(loop.constant_exits, (std::vector<uint32_t>{second_cut}));
    routine_report rest;
    emit_routine(cache, c.routines[1], rest);
    EXPECT_EQ(c.routines[1].code.size(), (first_cut - second_cut) / 2);
    EXPECT_EQ(rest.constant_exits, (std::vector<uint32_t>{first_cut}));
}

TEST_F(collect_fixture, branches_across_regions_are_exits) {
    f.put(0xC00100, {0x6000, 0x0100});  // 0xC00100 BRA.W 0xC00202, inside the system ROM
    f.put(0xC00202, {0x6000, 0x8000});  // 0xC00202 BRA.W 0xBF8204, below it
    collection c = run({0xC00100});
    EXPECT_EQ(c.routines[0].code, (std::vector<uint32_t>{0xC00100, 0xC00202}));
    routine_report report;
    emit_routine(cache, c.routines[0], report);
    EXPECT_EQ(report.constant_exits, (std::vector<uint32_t>{0xBF8204}));
    EXPECT_TRUE(report.deadline_exits.empty());
}

// A program region that reaches into the banked window's bank 0.
struct banked_fixture : image_fixture {
    banked_fixture() {
        program.assign(0x200000, 0);
        image = code_image{program.data(), program.size(), system.data()};
    }
};

TEST_F(collect_fixture, bank_register_writes_are_told_by_every_byte_they_touch) {
    struct bank_case {
        std::initializer_list<uint16_t> words;
        bool writes;
        const char* text;
    };
    const bank_case cases[] = {
        {{0x13FC, 0x0001, 0x002F, 0xFFF1}, true, "MOVE.B #1,$2FFFF1"},
        {{0x23FC, 0x0000, 0x0001, 0x002F, 0xFFEE}, true, "MOVE.L #1,$2FFFEE: the low word at $2FFFF0"},
        {{0x33FC, 0x0001, 0x002F, 0xFFEE}, false, "MOVE.W #1,$2FFFEE"},
        {{0x33FC, 0x0001, 0x002F, 0xFFEF}, false, "MOVE.W #1,$2FFFEF: the word at $2FFFEE"},
        {{0x23C0, 0x002F, 0xFFEF}, true, "MOVE.L D0,$2FFFEF: the words at $2FFFEE and $2FFFF0"},
        {{0x23C0, 0x002F, 0xFFEC}, false, "MOVE.L D0,$2FFFEC"},
        {{0x23C0, 0xFF2F, 0xFFF0}, true, "MOVE.L D0,$FF2FFFF0: bits 24-31 ignored"},
        {{0x42B9, 0x002F, 0xFFFE}, true, "CLR.L $2FFFFE: the high word at $2FFFFE"},
        {{0x23C0, 0x0030, 0x0000}, false, "MOVE.L D0,$300000"},
        {{0x5279, 0x002F, 0xFFF8}, true, "ADDQ.W #1,$2FFFF8"},
        {{0x48F9, 0x000F, 0x002F, 0xFFE0}, false, "MOVEM.L D0-D3,$2FFFE0: up to $2FFFEF"},
        {{0x48F9, 0x001F, 0x002F, 0xFFE0}, true, "MOVEM.L D0-D4,$2FFFE0: D4 at $2FFFF0"},
        {{0x48B9, 0x0003, 0x002F, 0xFFEE}, true, "MOVEM.W D0/D1,$2FFFEE: D1 at $2FFFF0"},
        {{0x4A79, 0x002F, 0xFFF0}, false, "TST.W $2FFFF0 only reads"},
        {{0x3039, 0x002F, 0xFFF0}, false, "MOVE.W $2FFFF0,D0 only reads"},
        {{0x21FC, 0x0000, 0x0001, 0x7FF0}, false, "MOVE.L #1,$7FF0.W"},
    };
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.text);
        banked_fixture f;
        f.put(0x200100, c.words);
        EXPECT_EQ(writes_bank_register(decode(f.image, 0x200100)), c.writes);
        // The same write from the low program region changes no code there.
        f.put(0x001000, c.words);
        EXPECT_FALSE(writes_bank_register(decode(f.image, 0x001000)));
    }
}

TEST_F(collect_fixture, bank_register_write_in_the_banked_window_ends_the_routine) {
    banked_fixture big;
    big.put(0x200100, {0x23FC, 0x0000, 0x0001, 0x002F, 0xFFEE,  // 200100 MOVE.L #1,$2FFFEE
                       0x7009,                                  // 20010A MOVEQ #9,D0
                       0x4E75});                                // 20010C RTS
    insn_cache banked;
    banked.image = &big.image;
    collection c = collect_routines(banked, {0x200100}, has_emitter);
    ASSERT_EQ(c.routines.size(), 1u);
    EXPECT_EQ(c.routines[0].code, (std::vector<uint32_t>{0x200100, 0x20010A, 0x20010C}));
    EXPECT_EQ(c.routines[0].entries, (std::vector<uint32_t>{0x200100, 0x20010A}));
    routine_report report;
    std::string text = emit_routine(banked, c.routines[0], report);
    // The exit follows the write, before the next instruction's code.
    size_t write = text.find("native_store32(0x2FFFEEu");
    size_t exit = text.find("cpu_pc = 0x20010Au; goto leave;");
    ASSERT_NE(write, std::string::npos) << text;
    ASSERT_NE(exit, std::string::npos) << text;
    EXPECT_LT(write, exit);
    EXPECT_LT(exit, text.find("L_20010A:")) << text;
}

}  // namespace
