// The entry: refused CPU types, the 24-bit fetch, the cut to capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "m68k/disasm/disasm.h"
#include "test_memory.h"

namespace {

// move.l with two memory-indirect operands of the longest form.
const std::vector<uint16_t> longest_move = {0x2FB7, 0xFF37, 0x8000, 0x0000, 0x8000, 0x0000,
                                            0xFF37, 0x8000, 0x0000, 0x8000, 0x0000};
// Exactly 80 characters, a length that the capacity cases 80 and 81 further down rely on.
const char* const longest_move_text =
    "move.l  ([-$80000000,A7],A7.l*8,-$80000000), ([-$80000000,A7],A7.l*8,-$80000000)";

// The filler and strnlen keep the copy within the buffer even if no terminator was written. A
// capacity passed here must not exceed the 128 bytes of text.
std::string disassemble_at(uint32_t address, uint32_t cpu_type, uint32_t* length, size_t capacity = 128) {
    char text[128];
    std::memset(text, '#', sizeof text);
    *length = disassemble(text, capacity, address, cpu_type);
    return std::string(text, strnlen(text, sizeof text));
}

}  // namespace

TEST(disasm_entry, refused_cpu_types_return_0_and_touch_nothing) {
    // 0 and 10 lie just outside the accepted range 1 to 9; the largest value covers a caller
    // passing -1.
    for (uint32_t type : {0u, 10u, 11u, 0xFFFFFFFFu}) {
        test_memory_clear();
        test_memory_put_words(0x1234, {0x4E71});
        char text[48];
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(disassemble(text, sizeof text, 0x1234, type), 0u) << type;
        for (char c : text) EXPECT_EQ(c, '#');
        // An empty read log shows that the type is checked before the opcode is fetched.
        EXPECT_TRUE(test_memory_reads.empty()) << type;
    }
}

TEST(disasm_entry, every_accepted_type_disassembles) {
    for (uint32_t type = 1; type <= 9; type++) {
        test_memory_clear();
        test_memory_put_words(0x1000, {0x4E71});
        uint32_t length;
        EXPECT_EQ(disassemble_at(0x1000, type, &length), "nop") << type;
        EXPECT_EQ(length, 2u);
    }
}

// The 68000, 68010 and 68EC020 fetch through 24 address bits; branch
// targets still count from the full address.
TEST(disasm_entry, fetch_address_width_by_cpu_type) {
    struct width_case {
        uint32_t type;
        uint32_t first_read;
    };
    // 0x1000000 has only bit 24 set, so a 24-bit fetch reads address 0 and a wider one reads
    // 0x1000000. The word is stored once, at 0, and the expected text needs the test memory to
    // return it for both addresses.
    for (width_case c : {width_case{1, 0x000000}, {2, 0x000000}, {3, 0x000000}, {4, 0x1000000}, {6, 0x1000000},
                         {9, 0x1000000}}) {
        test_memory_clear();
        test_memory_put_words(0, {0x66FE});
        uint32_t length;
        EXPECT_EQ(disassemble_at(0x1000000, c.type, &length), "bne     $1000000") << c.type;
        EXPECT_EQ(length, 2u);
        // ASSERT stops the test here, because the next check indexes the first element.
        ASSERT_EQ(test_memory_reads.size(), 1u);
        EXPECT_EQ(test_memory_reads[0], c.first_read) << c.type;
    }
    // extension words too, for a long operand
    test_memory_clear();
    test_memory_put_words(0xFFFFFA, {0x4EF9, 0x1234, 0x5678});
    uint32_t length;
    // Cut to 24 bits, 0xFFFFFFFA becomes 0xFFFFFA, and the two address words follow at steps of 2.
    EXPECT_EQ(disassemble_at(0xFFFFFFFA, 1, &length), "jmp     $12345678.l");
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(test_memory_reads, (std::vector<uint32_t>{0xFFFFFA, 0xFFFFFC, 0xFFFFFE}));
}

TEST(disasm_entry, longest_texts_fit_whole) {
    struct long_case {
        uint32_t type;
        std::vector<uint16_t> words;
        const char* text;
        uint32_t length;
    };
    const long_case cases[] = {
        {1, longest_move, longest_move_text, 22},
        {9, longest_move, longest_move_text, 22},
        {1,
         {0x4CF7, 0xDBDB, 0xFF37, 0x8000, 0x0000, 0x8000, 0x0000},
         "movem.l ([-$80000000,A7],A7.l*8,-$80000000), D0-D1/D3-D4/D6-D7/A0-A1/A3-A4/A6-A7",
         14},
        {6,
         {0xF237, 0xE0FF, 0xFF37, 0x8000, 0x0000, 0x8000, 0x0000},
         "fmovem.x   FP0 FP1 FP2 FP3 FP4 FP5 FP6 FP7 , ([-$80000000,A7],A7.l*8,-$80000000)",
         14},
    };
    for (const long_case& c : cases) {
        test_memory_clear();
        test_memory_put_words(0x1000, c.words);
        uint32_t length;
        EXPECT_EQ(disassemble_at(0x1000, c.type, &length), c.text);
        // Checks the table itself: each of these texts is meant to be 80 characters, needing 81
        // bytes with the terminator.
        EXPECT_EQ(std::strlen(c.text), 80u);
        EXPECT_EQ(length, c.length);
    }
}

TEST(disasm_entry, text_is_cut_to_capacity_and_terminated) {
    test_memory_clear();
    test_memory_put_words(0x1000, longest_move);
    std::string whole = longest_move_text;
    // 81 just fits the whole text, 80 loses its last character, and 1 leaves room for the
    // terminator alone. The returned length stays 22 because it counts instruction bytes, not
    // characters.
    for (size_t capacity : {48u, 81u, 80u, 2u, 1u}) {
        char text[128];
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(disassemble(text, capacity, 0x1000, 1), 22u) << capacity;
        EXPECT_EQ(std::string(text), whole.substr(0, capacity - 1)) << capacity;
        for (size_t i = capacity; i < sizeof text; i++) ASSERT_EQ(text[i], '#') << capacity;
    }
    // the comment is part of the text that is cut
    test_memory_clear();
    test_memory_put_words(0x1000, {0x41FA, 0x0010});
    char text[32];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(disassemble(text, 24, 0x1000, 1), 4u);
    // The 23 characters kept end just after the opening bracket of the target, so the cut falls
    // inside the comment.
    EXPECT_EQ(std::string(text), std::string("lea     ($10,PC), A0; ($1012)").substr(0, 23));
    EXPECT_EQ(text[24], '#');
}

TEST(disasm_entry, capacity_0_writes_nothing) {
    test_memory_clear();
    test_memory_put_words(0x1000, {0x4E71});
    char text[4] = {'#', '#', '#', '#'};
    // The length is still worked out when there is no room for even a terminator.
    EXPECT_EQ(disassemble(text, 0, 0x1000, 1), 2u);
    for (char c : text) EXPECT_EQ(c, '#');
}

// Nothing of one call shows in the next: the comment is emptied.
TEST(disasm_entry, comment_does_not_carry_over) {
    test_memory_clear();
    test_memory_put_words(0x1000, {0x41FA, 0x0010, 0x4E71});
    uint32_t length;
    EXPECT_EQ(disassemble_at(0x1000, 1, &length), "lea     ($10,PC), A0; ($1012)");
    // 0x1004 is the third word stored above, directly after the 4-byte lea.
    EXPECT_EQ(disassemble_at(0x1004, 1, &length), "nop");
}
