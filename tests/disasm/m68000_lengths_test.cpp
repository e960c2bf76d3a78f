// Every 68000 opcode word: the disassembler's length agrees with the
// interpreter's, and it prints data words for exactly the words that the
// 68000 does not define.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "m68000_lengths.h"
#include "m68k/disasm/disasm.h"
#include "test_memory.h"

TEST(disasm_m68000, lengths_of_all_opcode_words_agree_with_the_interpreter) {
    test_memory_clear();
    int defined = 0, mismatches = 0;
    for (uint32_t op = 0; op < 0x10000; op++) {
        int expected = m68000_length(op);
        test_memory_put_words(0x1000, {static_cast<uint16_t>(op)});
        char text[128];
        uint32_t length = disassemble(text, sizeof text, 0x1000, 1);
        char illegal[32];
        snprintf(illegal, sizeof illegal, "dc.w $%04x; ILLEGAL", op);
        if (expected < 0) {
            uint32_t line = op >> 12;
            if (line != 0xA && line != 0xF && std::string(text) != illegal && mismatches++ < 20)
                ADD_FAILURE() << std::hex << op << " is no 68000 instruction but prints '" << text << "'";
            continue;
        }
        defined++;
        // ILLEGAL itself, and the 8-bit branches with displacement 0xFF, which
        // the 68000 runs but the texts leave to the 68020's long branch.
        bool data_word_expected = op == 0x4AFC || (op & 0xF0FF) == 0x60FF;
        bool data_word = std::string(text).starts_with("dc.w");
        if ((static_cast<int>(length) != expected || data_word != data_word_expected) && mismatches++ < 20)
            ADD_FAILURE() << std::hex << op << ": '" << text << "' " << std::dec << length << " bytes, expected "
                          << expected;
    }
    EXPECT_EQ(mismatches, 0);
    // the 68000's opcode space outside lines 1010 and 1111, less the words it leaves undefined
    EXPECT_GT(defined, 40000);
}
