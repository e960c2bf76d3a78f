// Instruction words to text and length, for every family and operand form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "m68k/disasm/disasm.h"
#include "test_memory.h"

namespace {

// One row of a test table. Rows are brace-initialised in member order, so moving a member changes
// the meaning of every table below. The words go into test memory from address upward, the opcode
// first and its extension words after it.
struct dasm_case {
    // Selects the processor model for disassemble. The rows stay within 1 to 9, the values that
    // entry_test.cpp checks as accepted; a type outside them gets length 0 there and leaves the
    // buffer untouched.
    uint32_t cpu_type;
    std::vector<uint16_t> words;
    // The whole expected output, compared exactly: column padding, trailing spaces and the notes
    // after a semicolon all count.
    const char* text;
    // Bytes taken by the opcode and the extension words that belong to it. It can be less than the
    // words supplied, which is how rows show that a following word was left alone.
    uint32_t length;
    // Comes last with a default so that most rows can leave it out. Expected targets depend on it:
    // with 0x1000, the first extension word lies at 0x1002.
    uint32_t address = 0x1000;
};

// Runs each row on its own and uses EXPECT checks, so one wrong row does not hide the results of
// the rows after it.
void run_cases(const std::vector<dasm_case>& cases) {
    for (const dasm_case& c : cases) {
        // Without the clearing, words of a longer earlier row could be taken for extension words
        // of this one.
        test_memory_clear();
        test_memory_put_words(c.address, c.words);
        char text[128];
        // The filler keeps old stack contents from passing for output, since a byte that
        // disassemble did not write shows up as '#'.
        std::memset(text, '#', sizeof text);
        uint32_t length = disassemble(text, sizeof text, c.address, c.cpu_type);
        // The trace names the row in a failure message and lasts until the end of this loop pass.
        // It reads words[0], so a row needs at least one word. The type prints in decimal because
        // std::hex comes after it.
        SCOPED_TRACE(testing::Message() << "type " << c.cpu_type << ", first word " << std::hex << c.words[0]);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(length, c.length);
    }
}

}  // namespace

// A word that cannot be decoded still gives a text and a length of 2, so a caller can step on to
// the next word. The fallback text depends on the top four bits: 0xA gives "opcode 1010", 0xF
// gives "opcode 1111", and other words give "ILLEGAL". The spacing after dc.w differs between
// these forms and is part of the comparison.
TEST(disasm_cases, data_words_and_table_order) {
    // The rows with extra words put a plausible extension word in memory and still expect length
    // 2. For example, 0x66FF is refused for type 1 here, while later_models decodes the same three
    // words for type 4 as a 6-byte bne.
    run_cases({
        {1, {0x4E71}, "nop", 2},
        {1, {0x4AFC}, "dc.w $4afc; ILLEGAL", 2},
        {1, {0xA123}, "dc.w    $a123; opcode 1010", 2},
        {9, {0xA123}, "dc.w    $a123; opcode 1010", 2},
        {1, {0xF800}, "dc.w    $f800; opcode 1111", 2},
        // move refuses an An destination; movea is the more specific row anyway
        {1, {0x1040}, "dc.w $1040; ILLEGAL", 2},
        {1, {0x3040}, "movea.w D0, A0", 2},
        // a refused gate reads no extension word
        {1, {0x4E7A, 0x0801}, "dc.w $4e7a; ILLEGAL", 2},
        {1, {0x4E7B, 0x0801}, "dc.w $4e7b; ILLEGAL", 2},
        {1, {0x66FF, 0x0000, 0x0010}, "dc.w $66ff; ILLEGAL", 2},
        {2, {0x60FF, 0x0000, 0x0010}, "dc.w $60ff; ILLEGAL", 2},
        // words that no row takes
        {1, {0x4E7C}, "dc.w $4e7c; ILLEGAL", 2},
        {9, {0x0E3C}, "dc.w $0e3c; ILLEGAL", 2},
        {1, {0x7100}, "dc.w $7100; ILLEGAL", 2},
    });
}

// PC-relative operands count from the address of their extension word, and the resolved target is
// added after a semicolon. With the opcode at 0x0FFE the displacement is at 0x1000, so 0x10 gives
// $1010. With the opcode at 0, the sum 2 - 4 wraps in 32 bits to $fffffffe.
TEST(disasm_cases, effective_addresses) {
    // An index word is read field by field. 0xA680 has bit 15 set and register 2 (A2), bit 11
    // clear (.w), scale bits 3 (*8) and low byte 0x80 (-$80). Bit 8 set selects the full form:
    // 0xFF36 brings a long base displacement and a word outer one, so that row takes 2 + 2 + 4 + 2
    // = 10 bytes. Immediates differ in sign by instruction: the byte 0xFF prints as #$ff for ori
    // but as #-$1 for addi.
    run_cases({
        {1, {0x2519}, "move.l  (A1)+, -(A2)", 2},
        {1, {0x4A6A, 0xFFFE}, "tst.w   (-$2,A2)", 4},
        {1, {0x4A6A, 0x8000}, "tst.w   (-$8000,A2)", 4},
        {1, {0x4A6A, 0x0000}, "tst.w   ($0,A2)", 4},
        // the displacement word is at 0x1000
        {1, {0x41FA, 0x0010}, "lea     ($10,PC), A0; ($1010)", 4, 0x0FFE},
        {4, {0x41FA, 0xFFFC}, "lea     (-$4,PC), A0; ($fffffffe)", 4, 0x0000},
        {1, {0x4A78, 0x8000}, "tst.w   $8000.w", 4},
        {1, {0x4EF9, 0x1234, 0x5678}, "jmp     $12345678.l", 6},
        {1, {0x4A31, 0x1800}, "tst.b   (A1,D1.l)", 4},
        {1, {0x4A30, 0xA680}, "tst.b   (-$80,A0,A2.w*8)", 4},
        {1, {0x3037, 0x0080}, "move.w  (-$80,A7,D0.w), D0", 4},
        {1, {0x303B, 0xAC00}, "move.w  (PC,A2.l*4), D0", 4},
        {1, {0x303B, 0x3E10}, "move.w  ($10,PC,D3.l*8), D0", 4},
        // full extension words, decoded for the 68000 as well
        {1, {0x4A30, 0x01C4, 0x1234}, "tst.b   0", 4},
        {1, {0x4A30, 0x0130, 0x0001, 0x0000}, "tst.b   ($10000,A0,D0.w)", 8},
        {1, {0x4A30, 0x0320, 0x1234}, "tst.b   ($1234,A0,D0.w*2)", 6},
        {1, {0x4A37, 0xFF36, 0x8000, 0x0000, 0x0010}, "tst.b   ([-$80000000,A7],A7.l*8,$10)", 10},
        {1, {0x103B, 0x0112, 0x8000}, "move.b  ([PC,D0.w],-$8000), D0", 6},
        {1, {0x4A33, 0x0150}, "tst.b   (A3)", 4},
        // read but zero: printed as nothing
        {1, {0x4A30, 0x0123, 0x0000, 0x0000, 0x0000}, "tst.b   ([A0,D0.w])", 10},
        {1, {0x4A30, 0x0127, 0x0000, 0x0000, 0x0000}, "tst.b   ([A0],D0.w)", 10},
        {1, {0x4A30, 0x01D2, 0x0000}, "tst.b   ([])", 6},
        {1, {0x4A30, 0x01D1}, "tst.b   0", 4},
        // immediates: the byte form uses the low byte of its word
        {1, {0x0000, 0x12FF}, "ori.b   #$ff, D0", 4},
        {1, {0x0600, 0x12FF}, "addi.b  #-$1, D0", 4},
        {1, {0x0600, 0x007F}, "addi.b  #$7f, D0", 4},
        {1, {0x4E72, 0x8000}, "stop    #-$8000", 4},
        {1, {0x0C80, 0x8000, 0x0000}, "cmpi.l  #-$80000000, D0", 6},
        // an operand field that names no mode
        {1, {0xF03D, 0x4800}, "pmove  INVALID 3d, srp", 4},
    });
}

// The mask word is read in two directions. Normally bit 0 is D0 and bit 15 is A7, so 0x0106 is
// D1-D2/A0. For a predecrement destination the order is reversed: in 0xFF03 the high byte is D0-D7
// and the two low bits are A6-A7.
TEST(disasm_cases, register_lists) {
    // Neighbouring registers join into a range, but a range does not run from D7 into A0: 0x8181
    // prints D0/D7/A0/A7. An empty mask prints nothing yet keeps the comma. The mask precedes the
    // operand's own extension words, which is why 0x1234 is the address in the last row.
    run_cases({
        {1, {0x4890, 0x00FF}, "movem.w D0-D7, (A0)", 4},
        {1, {0x4890, 0x5555}, "movem.w D0/D2/D4/D6/A0/A2/A4/A6, (A0)", 4},
        {1, {0x4CD0, 0x0106}, "movem.l (A0), D1-D2/A0", 4},
        {1, {0x48A0, 0xFF03}, "movem.w D0-D7/A6-A7, -(A0)", 4},
        {1, {0x4C90, 0x0000}, "movem.w (A0), ", 4},
        {1, {0x48A0, 0x0000}, "movem.w , -(A0)", 4},
        {1, {0x4CDF, 0x7FFF}, "movem.l (A7)+, D0-D7/A0-A6", 4},
        {1, {0x48E7, 0xFFFE}, "movem.l D0-D7/A0-A6, -(A7)", 4},
        {1, {0x48F8, 0x8181, 0x1234}, "movem.l D0/D7/A0/A7, $1234.w", 6},
    });
}

// Several opcodes share a line and are told apart by the mode field. With bit 8 set, 0xD358
// addresses memory and is add.w D1, (A0)+, while 0xD541 has register mode 0 there and is addx. In
// the same way 0xB388 is cmpm and 0xB583 is eor.
TEST(disasm_cases, arithmetic_and_logic) {
    // Immediates of addi and cmpi print as signed numbers, while those of adda, suba and the
    // logical operations print unsigned: 0xFFFF is #-$1 for addi.w but #$ffff for andi.w. A quick
    // count field of 0 stands for 8, as in 0x5083. Operand field 0x3C turns the logical immediates
    // into the CCR form at byte size and the SR form at word size, both printed without a size
    // suffix.
    run_cases({
        {1, {0xD210}, "add.b   (A0), D1", 2},
        {1, {0xD358}, "add.w   D1, (A0)+", 2},
        {1, {0xD5C9}, "adda.l  A1, A2", 2},
        {1, {0xD0FC, 0x8000}, "adda.w  #$8000, A0", 4},
        {1, {0x0640, 0xFFFF}, "addi.w  #-$1, D0", 4},
        {1, {0x5083}, "addq.l  #8, D3", 2},
        {1, {0x5248}, "addq.w  #1, A0", 2},
        {1, {0xD541}, "addx.w  D1, D2", 2},
        {1, {0xD589}, "addx.l  -(A1), -(A2)", 2},
        {1, {0x98A3}, "sub.l   -(A3), D4", 2},
        {1, {0x9938, 0x1234}, "sub.b   D4, $1234.w", 4},
        {1, {0x9AFC, 0x0010}, "suba.w  #$10, A5", 4},
        {1, {0x0480, 0x1234, 0x5678}, "subi.l  #$12345678, D0", 6},
        {1, {0x5300}, "subq.b  #1, D0", 2},
        {1, {0x9300}, "subx.b  D0, D1", 2},
        {1, {0x9348}, "subx.w  -(A0), -(A1)", 2},
        {1, {0xB240}, "cmp.w   D0, D1", 2},
        {1, {0xB3D0}, "cmpa.l  (A0), A1", 2},
        {1, {0x0C10, 0x0080}, "cmpi.b  #-$80, (A0)", 4},
        {1, {0xB388}, "cmpm.l  (A0)+, (A1)+", 2},
        {1, {0xC07C, 0xFF00}, "and.w   #$ff00, D0", 4},
        {1, {0xC392}, "and.l   D1, (A2)", 2},
        {1, {0x0240, 0xFFFF}, "andi.w  #$ffff, D0", 4},
        {1, {0x023C, 0x001F}, "andi    #$1f, CCR", 4},
        {1, {0x027C, 0xF8FF}, "andi    #$f8ff, SR", 4},
        {1, {0x8200}, "or.b    D0, D1", 2},
        {1, {0x8350}, "or.w    D1, (A0)", 2},
        {1, {0x0080, 0x8000, 0x0000}, "ori.l   #$80000000, D0", 6},
        {1, {0x003C, 0x0001}, "ori     #$1, CCR", 4},
        {1, {0x007C, 0x0700}, "ori     #$700, SR", 4},
        {1, {0xB583}, "eor.l   D2, D3", 2},
        {1, {0x0A50, 0xFFFF}, "eori.w  #$ffff, (A0)", 4},
        {1, {0x0A3C, 0x0004}, "eori    #$4, CCR", 4},
        {1, {0x0A7C, 0x2000}, "eori    #$2000, SR", 4},
        {1, {0xC1C1}, "muls.w  D1, D0", 2},
        {1, {0xC4FC, 0x0003}, "mulu.w  #$3, D2", 4},
        {1, {0x87D0}, "divs.w  (A0), D3", 2},
        {1, {0x8AC4}, "divu.w  D4, D5", 2},
        {1, {0xC501}, "abcd    D1, D2", 2},
        {1, {0xC509}, "abcd    -(A1), -(A2)", 2},
        {1, {0x8501}, "sbcd    D1, D2", 2},
        {1, {0x8509}, "sbcd    -(A1), -(A2)", 2},
        {1, {0x4810}, "nbcd    (A0)", 2},
        {1, {0x4480}, "neg.l   D0", 2},
        {1, {0x4001}, "negx.b  D1", 2},
        {1, {0x4651}, "not.w   (A1)", 2},
        {1, {0x42A7}, "clr.l   -(A7)", 2},
        {1, {0x4A00}, "tst.b   D0", 2},
        {1, {0x4AD0}, "tas     (A0)", 2},
        {1, {0x4881}, "ext.w   D1", 2},
        {1, {0x48C2}, "ext.l   D2", 2},
        {1, {0x4843}, "swap    D3", 2},
        {1, {0x43BC, 0x0010}, "chk.w   #$10, D1", 4},
    });
}

// For static bit operations the bit number occupies the word after the opcode and pushes the
// operand's words back by two bytes. In the PC-relative btst row the displacement therefore sits
// at 0x1004, and 0x10 gives $1014 rather than $1012.
TEST(disasm_cases, bits_and_shifts) {
    // Bit 5 of a register shift tells a count from a count register: 0xE588 shifts by 2, 0xE362 by
    // D1. A count field of 0 means 8, as in 0xE158. Size bits of 3 select the memory form, which
    // prints only its operand and a .w suffix, and whose operation comes from bits 9 and 10
    // instead of bits 3 and 4.
    run_cases({
        {1, {0x0310}, "btst    D1, (A0)", 2},
        {1, {0x053C, 0x0012}, "btst    D2, #$12", 4},
        {1, {0x0800, 0x0007}, "btst    #$7, D0", 4},
        {1, {0x083A, 0x0001, 0x0010}, "btst    #$1, ($10,PC); ($1014)", 6},
        {1, {0x0141}, "bchg    D0, D1", 2},
        {1, {0x0850, 0x0003}, "bchg    #$3, (A0)", 4},
        {1, {0x0181}, "bclr    D0, D1", 2},
        {1, {0x0890, 0x0002}, "bclr    #$2, (A0)", 4},
        {1, {0x01C1}, "bset    D0, D1", 2},
        {1, {0x08D0, 0x0001}, "bset    #$1, (A0)", 4},
        {1, {0xE588}, "lsl.l   #2, D0", 2},
        {1, {0xE158}, "rol.w   #8, D0", 2},
        {1, {0xE200}, "asr.b   #1, D0", 2},
        {1, {0xE362}, "asl.w   D1, D2", 2},
        {1, {0xE08F}, "lsr.l   #8, D7", 2},
        {1, {0xE674}, "roxr.w  D3, D4", 2},
        {1, {0xE510}, "roxl.b  #2, D0", 2},
        {1, {0xE0B9}, "ror.l   D0, D1", 2},
        {1, {0xE0D0}, "asr.w   (A0)", 2},
        {1, {0xE1D0}, "asl.w   (A0)", 2},
        {1, {0xE2D0}, "lsr.w   (A0)", 2},
        {1, {0xE3D8}, "lsl.w   (A0)+", 2},
        {1, {0xE4D0}, "roxr.w  (A0)", 2},
        {1, {0xE5E0}, "roxl.w  -(A0)", 2},
        {1, {0xE6F8, 0x1234}, "ror.w   $1234.w", 4},
        {1, {0xE7E8, 0x0010}, "rol.w   ($10,A0)", 4},
    });
}

// The move destination has its register field above its mode field, the reverse of the source. In
// 0x13FC the register is 1 and the mode is 7, an absolute long address. The source immediate comes
// first in memory, so 0x12AB supplies #$ab and the next two words form $ff0000.
TEST(disasm_cases, data_movement) {
    // Signs need care here: moveq and link print signed values, whereas a movep displacement
    // prints as the raw word, $fffe and not -$2. The three exg forms differ only in bits 3 to 7,
    // which choose data, address or mixed registers.
    run_cases({
        {1, {0x303C, 0x1234}, "move.w  #$1234, D0", 4},
        {1, {0x21C8, 0x1234}, "move.l  A0, $1234.w", 4},
        {1, {0x1218}, "move.b  (A0)+, D1", 2},
        {1, {0x13FC, 0x12AB, 0x00FF, 0x0000}, "move.b  #$ab, $ff0000.l", 8},
        {1, {0x207C, 0x1234, 0x5678}, "movea.l #$12345678, A0", 6},
        {1, {0x7080}, "moveq   #-$80, D0", 2},
        {1, {0x7E7F}, "moveq   #$7f, D7", 2},
        {1, {0x44FC, 0x12FF}, "move    #$ff, CCR", 4},
        {1, {0x46C0}, "move    D0, SR", 2},
        {1, {0x40E7}, "move    SR, -(A7)", 2},
        {1, {0x4E60}, "move    A0, USP", 2},
        {1, {0x4E69}, "move    USP, A1", 2},
        {1, {0x0308, 0x0010}, "movep.w ($10,A0), D1", 4},
        {1, {0x0348, 0x8000}, "movep.l ($8000,A0), D1", 4},
        {1, {0x038A, 0x0000}, "movep.w D1, ($0,A2)", 4},
        {1, {0x01C8, 0xFFFE}, "movep.l D0, ($fffe,A0)", 4},
        {1, {0x41FA, 0x0010}, "lea     ($10,PC), A0; ($1012)", 4},
        {1, {0x4868, 0x0010}, "pea     ($10,A0)", 4},
        {1, {0xC342}, "exg     D1, D2", 2},
        {1, {0xC34A}, "exg     A1, A2", 2},
        {1, {0xC38A}, "exg     D1, A2", 2},
        {1, {0x4E56, 0xFFF8}, "link    A6, #-$8", 4},
        {1, {0x4E5E}, "unlk    A6", 2},
    });
}

// Branch targets count from the opcode address plus 2, whether the displacement is a byte or a
// word. At 0x1000, 0x66FE gives 0x1002 - 2 = $1000, 0x6180 gives 0x1002 - 0x80 = $f82, and 0x6700
// with 0x0232 gives $1234. A zero low byte is what calls for the displacement word.
TEST(disasm_cases, program_control) {
    // Condition 1 prints as dbra in the decrement-and-branch family but as sf in the set family,
    // while condition 0 is dbt and st. In the last row 0xFFFFFFFC + 2 + 0x10 passes the top of the
    // address space and leaves $e.
    run_cases({
        {1, {0x66FE}, "bne     $1000", 2},
        {1, {0x6700, 0x0232}, "beq     $1234", 4},
        {1, {0x6180}, "bsr     $f82", 2},
        {1, {0x6100, 0x0010}, "bsr     $1012", 4},
        {1, {0x6010}, "bra     $1012", 2},
        {1, {0x6000, 0x0100}, "bra     $1102", 4},
        {1, {0x51C8, 0xFFFE}, "dbra    D0, $1000", 4},
        {1, {0x50C8, 0xFFFE}, "dbt     D0, $1000", 4},
        {1, {0x56C9, 0x0010}, "dbne    D1, $1012", 4},
        {1, {0x50C0}, "st      D0", 2},
        {1, {0x51C0}, "sf      D0", 2},
        {1, {0x56D0}, "sne     (A0)", 2},
        {1, {0x4ED0}, "jmp     (A0)", 2},
        {1, {0x4EBA, 0x0010}, "jsr     ($10,PC); ($1012)", 4},
        {1, {0x4E4F}, "trap    #$f", 2},
        {1, {0x4E72, 0x2700}, "stop    #$2700", 4},
        {1, {0x4E70}, "reset", 2},
        {1, {0x4E73}, "rte", 2},
        {1, {0x4E77}, "rtr", 2},
        {1, {0x4E75}, "rts", 2},
        {1, {0x4E76}, "trapv", 2},
        // a branch target wraps in 32 bits
        {4, {0x6000, 0xFFFE}, "bra     $0", 4, 0x0000},
        {4, {0x6000, 0x0010}, "bra     $e", 4, 0xFFFFFFFC},
    });
}

// Accepted instructions here mostly carry a note on the models that have them, such as (2+). The
// note comes before a PC-relative target, as in "(2+); ($1014)". Rows that repeat an opcode with
// another type pin the gate from both sides: 0x06D0 is callm for type 4 and ILLEGAL for type 6.
TEST(disasm_cases, later_models) {
    // Many forms are settled by the extension word. For 0x4C41, 0x0002 names different quotient
    // and remainder registers and prints divul.l D1, D2:D0, while 0x0000 names D0 twice and prints
    // divu.l D1, D0. In bit fields a width of 0 means 32, and bit 11 or bit 5 turns the offset or
    // width into a data register: 0x3862 gives {D1:D2}.
    run_cases({
        {2, {0x4E7B, 0x0801}, "movec D0, VBR; (1+)", 4},
        {5, {0x4E7A, 0x1002}, "movec CACR, D1; (2+)", 4},
        {5, {0x4E7A, 0x0FFF}, "movec $fff, D0; (?)", 4},
        {2, {0x4E7B, 0x8800}, "movec A0, USP; (1+)", 4},
        {4, {0x4E7A, 0x0802}, "movec CAAR, D0; (2,3)", 4},
        {9, {0x4E7A, 0x7807}, "movec SRP, D7; (4+)", 4},
        {2, {0x484B}, "bkpt #3; (1+)", 2},
        {2, {0x42C0}, "move    CCR, D0; (1+)", 2},
        {2, {0x0E90, 0x1000}, "moves.l (A0), D1; (1+)", 4},
        {2, {0x0E50, 0x9800}, "moves.w A1, (A0); (1+)", 4},
        {2, {0x0E39, 0x0800, 0x0012, 0x3456}, "moves.b D0, $123456.l; (1+)", 8},
        {2, {0x4E74, 0x0008}, "rtd     #$8; (1+)", 4},
        {2, {0x0C7A, 0x0001, 0x0010}, "cmpi.w  #$1, ($10,PC); (2+); ($1014)", 6},
        {9, {0x0C3B, 0x0001, 0x1000}, "cmpi.b  #$1, (PC,D1.w); (2+)", 6},
        {4, {0x66FF, 0x0000, 0x0010}, "bne     $1012; (2+)", 6},
        {4, {0x60FF, 0x0000, 0x0100}, "bra     $1102; (2+)", 6},
        {6, {0x61FF, 0xFFFF, 0xFFFE}, "bsr     $1000; (2+)", 6},
        {4, {0x4C01, 0x0C00}, "muls.l D1, D0:D0; (2+)", 4},
        {4, {0x4C01, 0x2000}, "mulu.l  D1, D2; (2+)", 4},
        {4, {0x4C41, 0x0000}, "divu.l  D1, D0; (2+)", 4},
        {4, {0x4C41, 0x0002}, "divul.l D1, D2:D0; (2+)", 4},
        {4, {0x4C41, 0x1C02}, "divs.l  D1, D2:D1; (2+)", 4},
        {4, {0xE9C0, 0x089F}, "bfextu  D0 {D2:31}, D0; (2+)", 4},
        {4, {0xE9C0, 0x0000}, "bfextu  D0 {0:32}, D0; (2+)", 4},
        {4, {0xE8D0, 0x0108}, "bftst   (A0) {4:8}; (2+)", 4},
        {4, {0xEAC0, 0x0001}, "bfchg   D0 {0:1}; (2+)", 4},
        {4, {0xEBE8, 0x5000, 0x0010}, "bfexts  ($10,A0) {0:32}, D5; (2+)", 6},
        {4, {0xECC0, 0x07C0}, "bfclr   D0 {31:32}; (2+)", 4},
        {4, {0xEDC1, 0x2000}, "bfffo   D1 {0:32}, D2; (2+)", 4},
        {4, {0xEED1, 0x0001}, "bfset   (A1) {0:1}; (2+)", 4},
        {4, {0xEFC0, 0x3862}, "bfins   D3, D0 {D1:D2}; (2+)", 4},
        {4, {0x0CD0, 0x0081}, "cas.w   D1, D2, (A0); (2+)", 4},
        {4, {0x0EFC, 0x8080, 0x90C1}, "cas2.l  D0:D1, D2:D3, (A0):(A1); (2+)", 6},
        {4, {0x4310}, "chk.l   (A0), D1; (2+)", 2},
        {4, {0x02D0, 0x1800}, "chk2.w  (A0), D1; (2+)", 4},
        {4, {0x00D0, 0xA000}, "cmp2.b  (A0), A2; (2+)", 4},
        {4, {0x49C0}, "extb.l  D0; (2+)", 2},
        {4, {0x480E, 0xFFFF, 0xFFF0}, "link    A6, #-$10; (2+)", 6},
        {4, {0x8340, 0x3030}, "pack    D0, D1, #$3030; (2+)", 4},
        {4, {0x8348, 0x0000}, "pack    -(A0), -(A1), #$0; (2+)", 4},
        {4, {0x8380, 0xFFFF}, "unpk    D0, D1, #$ffff; (2+)", 4},
        {4, {0x8388, 0x0101}, "unpk    -(A0), -(A1), #$101; (2+)", 4},
        {4, {0x50FC}, "trapt ; (2+)", 2},
        {4, {0x56FA, 0x1234}, "trapne  #$1234; (2+)", 4},
        {4, {0x57FB, 0x0001, 0x0000}, "trapeq  #$10000; (2+)", 6},
        {4, {0x4A3A, 0x0010}, "tst.b   ($10,PC); (2+); ($1012)", 4},
        {4, {0x4A3C, 0x00FF}, "tst.b   #$ff; (2+)", 4},
        {4, {0x4A48}, "tst.w   A0; (2+)", 2},
        {4, {0x4ABC, 0x0000, 0x0001}, "tst.l   #$1; (2+)", 6},
        {4, {0x06D0, 0x0005}, "callm   #$5, (A0); (2)", 4},
        {3, {0x06CB}, "rtm     A3; (2+)", 2},
        {6, {0x06D0, 0x0005}, "dc.w $06d0; ILLEGAL", 2},
        {9, {0xF4D8}, "cinva   3; (4)", 2},
        {9, {0xF4C0}, "cinv (illegal scope); (4)", 2},
        {9, {0xF48A}, "cinvl   2, (A2); (4)", 2},
        // the coprocessor decrement-and-branch row is more specific than cinv's
        {9, {0xF44A}, "2dbf    D2,#$0; 1002 (extension = 0) (2-3)", 10},
        {9, {0xF4B3}, "cpushp  2, (A3); (4)", 2},
        {9, {0xF4F8}, "cpusha  3; (4)", 2},
        {9, {0xF420}, "cpush (illegal scope); (4)", 2},
        {9, {0xF621, 0xA000}, "move16  (A1)+, (A2)+; (4)", 4},
        {9, {0xF600, 0x0000, 0x1000}, "move16  (A0)+, #$1000; (4)", 6},
        {8, {0xF609, 0x0012, 0x3400}, "move16  #$123400, (A1)+; (4)", 6},
        {7, {0xF612, 0x0000, 0x0010}, "move16  (A2), #$10; (4)", 6},
        {9, {0xF61B, 0x0000, 0x0020}, "move16  #$20, (A3); (4)", 6},
        {9, {0xF508}, "pflush(A0)", 2},
        {9, {0xF500}, "pflushn(A0)", 2},
        {9, {0xF518}, "pflusha", 2},
        {9, {0xF510}, "pflushan", 2},
        // gates refuse: line F for 0xFxxx words, ILLEGAL otherwise
        {4, {0xF620, 0xA000}, "dc.w    $f620; opcode 1111", 2},
        {6, {0xF4D8}, "dc.w    $f4d8; opcode 1111", 2},
        {1, {0x49C0}, "dc.w $49c0; ILLEGAL", 2},
        {2, {0x4C01, 0x0C00}, "dc.w $4c01; ILLEGAL", 2},
    });
}

// The leading digit of the general coprocessor forms is the number in bits 9 to 11 of the opcode:
// 0xF281 gives 1, 0xF550 gives 2 and 0xF800 gives 4. Branch targets count from the opcode address
// plus 2 even where other words precede the displacement, so 0x10 gives 1012 in the 1dbeq row as
// well.
TEST(disasm_cases, coprocessor_fpu_and_pmmu) {
    // The FPU register list depends on bit 12 of the extension word: the low byte 0x0F lists FP7
    // to FP4 in 0xF00F but FP0 to FP3 in 0xE00F. The packed format's constant is a signed 7-bit
    // number, so 0x7E prints as #-2. In the pmove rows bit 9 swaps the direction: 0x4800 loads srp
    // and 0x4A00 stores it.
    run_cases({
        {6, {0xF200, 0x0422}, "fadd.x   FP1, FP0", 4},
        {4, {0xF200, 0x0422}, "dc.w    $f200; opcode 1111", 2},
        {9, {0xF210, 0x4422}, "fadd.s   (A0), FP0", 4},
        {6, {0xF200, 0x5C32}, "fmovecr   #$32, fp0", 4},
        {6, {0xF227, 0xF00F}, "fmovem.x   FP7 FP6 FP5 FP4 , -(A7)", 4},
        {6, {0xF227, 0xE00F}, "fmovem.x   FP0 FP1 FP2 FP3 , -(A7)", 4},
        {6, {0xF200, 0x8400}, "fmovem.l   D0, /fpiar", 4},
        {6, {0xF210, 0x8800}, "fmovem.l   (A0), /fpsr", 4},
        {6, {0xF200, 0xBC00}, "fmovem.l   fpcr/fpsr/fpiar, D0", 4},
        {6, {0xF218, 0xD830}, "fmovem.x   (A0)+, D3", 4},
        {6, {0xF218, 0xD003}, "fmovem.x   (A0)+, FP7 FP6 ", 4},
        {6, {0xF227, 0xE820}, "fmovem.x   D2, -(A7)", 4},
        {6, {0xF210, 0x7CB0}, "fmove.p   FP1, (A0) {D3}", 4},
        {6, {0xF210, 0x6D7E}, "fmove.p   FP2, (A0) {#-2}", 4},
        {6, {0xF200, 0x7400}, "fmove.d   FP0, D0", 4},
        {6, {0xF200, 0x2000}, "FPU (?) ", 4},
        {6, {0xF200, 0x0405}, "FPU (?).x   FP1, FP0", 4},
        {6, {0xF200, 0x08B1}, "fsincos.x   FP2, FP1", 4},
        {9, {0xF23C, 0x4022, 0x0000, 0x0001}, "fadd.l   #$1, FP0", 8},
        // every source is read as a long, whatever its format
        {9, {0xF23C, 0x4822, 0x1234, 0x5678}, "fadd.x   #$12345678, FP0", 8},
        {4, {0xF281, 0x0000, 0x0010, 0x0000}, "1beq    #$0; 1012 (extension = 0) (2-3)", 8},
        {4, {0xF2C1, 0x0000, 0x0000, 0x0010, 0xFFFF}, "1beq    #-$1; 1012 (extension = 0) (2-3)", 10},
        {4, {0xF249, 0x0001, 0x0000, 0x0010, 0x0005}, "1dbeq   D1,#$5; 1012 (extension = 0) (2-3)", 10},
        {4, {0xF800, 0x1234, 0x5678}, "4gen    #$12345678; (2-3)", 6},
        {4, {0xF350}, "frestore (A0)", 2},
        {4, {0xF550}, "2restore (A0); (2-3)", 2},
        {4, {0xF310}, "fsave   (A0)", 2},
        {4, {0xF910}, "4save   (A0); (2-3)", 2},
        {4, {0xF250, 0x000F, 0x1234}, "1st     (A0); (extension = 1234) (2-3)", 6},
        {4, {0xF27C, 0x0001, 0x0000}, "1trapeq  ; (extension = 0) (2-3)", 6},
        {4, {0xF27A, 0x000E, 0x0000, 0x1234}, "1trapne   #$1234; (extension = 0) (2-3)", 8},
        {4, {0xF27B, 0x0000, 0x0005, 0x0001, 0x0000}, "1trapf    #$10000; (extension = 5) (2-3)", 10},
        {4, {0xF27C, 0x003F, 0x0000}, "1trap?   ; (extension = 0) (2-3)", 6},
        {1, {0xF27C, 0x0001, 0x0000}, "dc.w    $f27c; opcode 1111", 2},
        // the PMMU forms print for every CPU type
        {1, {0xF010, 0x4800}, "pmove  (A0), srp", 4},
        {1, {0xF010, 0x4A00}, "pmove  srp, (A0)", 4},
        {1, {0xF010, 0x4900}, "pmovefd  (A0), srp", 4},
        {1, {0xF010, 0x0000}, "pmove  (A0), tc", 4},
        {1, {0xF010, 0x6000}, "pmove  (A0), mmusr", 4},
        {1, {0xF010, 0x6200}, "pmove  mmusr, (A0)", 4},
        {1, {0xF010, 0xA000}, "pflushr (A0)", 4},
        {1, {0xF010, 0x2200}, "pload  #0, (A0)", 4},
        {1, {0xF010, 0x2000}, "pload  (A0), #0", 4},
        {1, {0xF010, 0x3045}, "pflushr 5, 2, (A0)", 4},
        // the flush rule comes first and takes the pvalid words too
        {1, {0xF010, 0x2800}, "pflushr 0, 0, (A0)", 4},
        {1, {0xF010, 0x2C03}, "pflushr 3, 0, (A0)", 4},
        {1, {0xF010, 0x8012}, "ptest #18, (A0)", 4},
        {1, {0xF010, 0xE000}, "pmove [unknown form] (A0)", 4},
        {9, {0xF039, 0x4800, 0x0012, 0x3456}, "pmove  $123456.l, srp", 8},
        {1, {0xF080, 0x0010}, "pbbs 1012", 4},
        {1, {0xF0C1, 0x0000, 0x0100}, "pbbc 1102", 6},
        {1, {0xF048, 0x0003, 0xFFFE}, "pblc 1000", 6},
        {1, {0xF040}, "MMU 001 group", 2},
        // the coprocessor trap rows are more specific than the PMMU group row
        {1, {0xF07A, 0x0000, 0x0000, 0x0000}, "dc.w    $f07a; opcode 1111", 2},
    });
}
