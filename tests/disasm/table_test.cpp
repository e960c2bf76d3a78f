// The opcode table built from the pattern rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "m68k/disasm/dasm_internal.h"
#include "m68k/disasm/disasm.h"
#include "test_memory.h"

namespace {

std::vector<disasm_pattern> rows() {
    std::vector<disasm_pattern> all;
    for (const disasm_pattern* list : {dasm_rows_68000, dasm_rows_68010, dasm_rows_coprocessor})
        for (const disasm_pattern* r = list; r->handler; r++) all.push_back(*r);
    return all;
}

}  // namespace

// 9,924 opcodes match no row; with ILLEGAL's own row, 9,925 entries print it.
TEST(disasm_table, has_305_rows_and_leaves_9924_opcodes_to_no_row) {
    std::vector<disasm_pattern> all = rows();
    EXPECT_EQ(all.size(), 305u);
    EXPECT_EQ(dasm_pattern_count(), 305);
    int unmatched = 0;
    for (uint32_t op = 0; op < 0x10000; op++) {
        bool any = false;
        for (const disasm_pattern& r : all) any = any || dasm_row_accepts(r, op);
        unmatched += !any;
    }
    EXPECT_EQ(unmatched, 9924);
    dasm_build_table();
    int illegal = 0;
    for (dasm_handler h : dasm_handler_table) illegal += h == dasm_illegal;
    EXPECT_EQ(illegal, 9925);
}

// Rows of equal specificity must never compete for an opcode that they
// decide, or the row order would decide what it prints. (The coprocessor
// decrement-and-branch row and the PMMU's conditional-group row both match
// 0xF048-0xF04F, but the PMMU's own decrement-and-branch row is more specific
// than either and takes those opcodes.)
TEST(disasm_table, rows_of_equal_specificity_never_share_an_opcode) {
    std::vector<disasm_pattern> all = rows();
    int conflicts = 0;
    for (uint32_t op = 0; op < 0x10000; op++) {
        int top = -1;
        for (const disasm_pattern& r : all)
            if (dasm_row_accepts(r, op)) top = std::max(top, std::popcount(r.mask));
        const disasm_pattern* first = nullptr;
        for (const disasm_pattern& r : all) {
            if (!dasm_row_accepts(r, op) || std::popcount(r.mask) != top) continue;
            if (!first) {
                first = &r;
            } else if (first->handler != r.handler && conflicts++ < 10) {
                ADD_FAILURE() << std::hex << "opcode " << op << ": rows " << first->mask << "/" << first->match
                              << " and " << r.mask << "/" << r.match;
            }
        }
    }
    EXPECT_EQ(conflicts, 0);
}
