// The handler table against a classification of all 65,536 words written
// here from the 68000's instruction encodings.
#include <cstdio>
#include <map>
#include <string>

#include "test_support.h"

namespace {

// Operand form name of a mode/register pair; "" for mode 7 with register 5-7.
// Byte operands through (A7)+ and -(A7) are forms of their own.
std::string form(int mode, int reg, bool byte) {
    static const char* names[7] = {"Dn", "An", "(An)", "(An)+", "-(An)", "d16(An)", "d8(An,Xn)"};
    if (mode < 7) {
        // A byte step through A7 is 2 instead of 1, so these two get names of their own; word and
        // long callers pass false and get the ordinary name.
        if (byte && reg == 7 && mode == 3) return "(A7)+";
        if (byte && reg == 7 && mode == 4) return "-(A7)";
        return names[mode];
    }
    // In mode 7 the register field picks the form instead of a register.
    static const char* m7[5] = {"abs.W", "abs.L", "d16(PC)", "d8(PC,Xn)", "#imm"};
    return reg < 5 ? m7[reg] : "";
}

// Writable memory leaves out the PC-relative forms and the immediate, which are registers 2-4 of
// mode 7.
bool is_mem_alterable(int mode, int reg) { return (mode >= 2 && mode <= 6) || (mode == 7 && reg <= 1); }
bool is_data_alterable(int mode, int reg) { return mode == 0 || is_mem_alterable(mode, reg); }
bool is_any(int mode, int reg) { return mode < 7 || reg <= 4; }
bool is_data(int mode, int reg) { return mode != 1 && is_any(mode, reg); }
// Control forms are addresses that exist without an operand size, so (An)+ and -(An) are out:
// their step depends on the size.
bool is_control(int mode, int reg) {
    return mode == 2 || mode == 5 || mode == 6 || (mode == 7 && reg <= 3);
}

const char* size_name(int s) { return s == 0 ? ".b" : s == 1 ? ".w" : ".l"; }

// Turns an opcode word into a key naming the operation and whatever else gets a separate handler.
// Words that share a key must share a handler, so plain register numbers are left out: 0xD041 and
// 0xD242 both give "add.w Dn,Dn". An empty string means that the 68000 has no such instruction.
std::string classify(uint32_t w) {
    const int line = w >> 12, mode = (w >> 3) & 7, reg = w & 7, rx = (w >> 9) & 7;
    const int opmode = (w >> 6) & 7, size = (w >> 6) & 3;
    auto ea = [&](bool byte) { return form(mode, reg, byte); };
    switch (line) {
    case 0x0: {
        // MOVEP uses the An mode that bit operations cannot take, so it has to be picked out
        // before them.
        if ((w & 0x0100) && mode == 1) return "movep " + std::to_string(opmode);
        static const char* bitops[4] = {"btst", "bchg", "bclr", "bset"};
        int bop = (w >> 6) & 3;
        if (w & 0x0100) {
            // BTST reads its operand without writing it, so it also accepts PC-relative and
            // immediate forms; the other three need something they can alter.
            bool ok = bop == 0 ? is_data(mode, reg) : is_data_alterable(mode, reg);
            return ok ? std::string(bitops[bop]) + " dyn " + ea(true) : "";
        }
        if ((w & 0xFF00) == 0x0800) {
            // The bit number already takes the immediate word here, and an immediate operand is
            // not accepted for the static BTST.
            bool ok = bop == 0 ? is_data(mode, reg) && !(mode == 7 && reg == 4)
                               : is_data_alterable(mode, reg);
            return ok ? std::string(bitops[bop]) + " static " + ea(true) : "";
        }
        // Index 4 is empty because the static bit operations above own it, and index 7 is not a
        // 68000 instruction.
        static const char* imm_ops[8] = {"ori", "andi", "subi", "addi", "", "eori", "cmpi", ""};
        std::string op = imm_ops[rx];
        if (op.empty()) return "";
        // The CCR and SR forms are encoded as an immediate destination of byte or word size. They
        // must be matched before the data-alterable test, which would reject them.
        if ((w & 0xFF) == 0x3C && (rx == 0 || rx == 1 || rx == 5)) return op + " ccr";
        if ((w & 0xFF) == 0x7C && (rx == 0 || rx == 1 || rx == 5)) return op + " sr";
        if (size == 3 || !is_data_alterable(mode, reg)) return "";
        return op + size_name(size) + " " + ea(size == 0);
    }
    case 0x1:
    case 0x2:
    case 0x3: {
        const int s = line == 1 ? 0 : line == 3 ? 1 : 2;
        // The destination has mode and register swapped compared with the source: mode in bits
        // 6-8, register in bits 9-11.
        const int dmode = (w >> 6) & 7;
        if (!is_any(mode, reg) || (s == 0 && mode == 1)) return "";
        // An address register as destination makes it MOVEA, which has no byte size.
        if (dmode == 1) return s == 0 ? "" : std::string("movea") + size_name(s) + " " + ea(false);
        if (!is_data_alterable(dmode, rx)) return "";
        return std::string("move") + size_name(s) + " " + ea(s == 0) + "," + form(dmode, rx, s == 0);
    }
    case 0x4: {
        if (w == 0x4AFC) return "";
        if ((w & 0xF1C0) == 0x41C0) return is_control(mode, reg) ? "lea " + ea(false) : "";
        if ((w & 0xF1C0) == 0x4180) return is_data(mode, reg) ? "chk " + ea(false) : "";
        // LEA and CHK are the valid words with bit 8 set in this line, so both must be tested
        // first. Past this point sub is even.
        if ((w & 0xF100) == 0x4100) return "";
        const int sub = (w >> 8) & 0xF;
        if (sub == 0x0 || sub == 0x2 || sub == 0x4 || sub == 0x6) {
            static const char* ops[8] = {"negx", "", "clr", "", "neg", "", "not", ""};
            // Size 3 in these rows selects the status register moves. The gap at sub 2 is MOVE
            // from CCR, which belongs to later processors.
            if (size == 3) {
                if (sub == 0x0) return is_data_alterable(mode, reg) ? "move_from_sr " + ea(false) : "";
                if (sub == 0x2) return "";
                if (sub == 0x4) return is_data(mode, reg) ? "move_to_ccr " + ea(false) : "";
                return is_data(mode, reg) ? "move_to_sr " + ea(false) : "";
            }
            return is_data_alterable(mode, reg) ? std::string(ops[sub]) + size_name(size) + " " + ea(size == 0) : "";
        }
        if (sub == 0x8) {
            if (size == 0) return is_data_alterable(mode, reg) ? "nbcd " + ea(true) : "";
            if (size == 1) {
                if (mode == 0) return "swap";
                return is_control(mode, reg) ? "pea " + ea(false) : "";
            }
            if (mode == 0) return size == 2 ? "ext.w" : "ext.l";
            // Storing registers needs a writable address, so the PC-relative control forms drop
            // out and -(An) is added. Loading, further down, keeps them and adds (An)+ instead.
            bool ok = (is_control(mode, reg) && !(mode == 7 && reg >= 2)) || mode == 4;
            return ok ? std::string("movem_to_mem") + size_name(size - 1) + " " + ea(false) : "";
        }
        if (sub == 0xA) {
            if (size == 3) return is_data_alterable(mode, reg) ? "tas " + ea(true) : "";
            return is_data_alterable(mode, reg) ? std::string("tst") + size_name(size) + " " + ea(size == 0) : "";
        }
        if (sub == 0xC) {
            if (size < 2) return "";
            bool ok = is_control(mode, reg) || mode == 3;
            return ok ? std::string("movem_to_reg") + size_name(size - 1) + " " + ea(false) : "";
        }
        if (sub == 0xE) {
            if ((w & 0xFFF0) == 0x4E40) return "trap";
            // LINK and UNLK on A7 have keys of their own because there the frame register is also
            // the stack pointer being changed.
            if ((w & 0xFFF8) == 0x4E50) return reg == 7 ? "link A7" : "link";
            if ((w & 0xFFF8) == 0x4E58) return reg == 7 ? "unlk A7" : "unlk";
            if ((w & 0xFFF8) == 0x4E60) return "move_to_usp";
            if ((w & 0xFFF8) == 0x4E68) return "move_from_usp";
            switch (w) {
            case 0x4E70: return "reset";
            case 0x4E71: return "nop";
            case 0x4E72: return "stop";
            case 0x4E73: return "rte";
            case 0x4E75: return "rts";
            case 0x4E76: return "trapv";
            case 0x4E77: return "rtr";
            default: break;
            }
            // The fixed words 0x4E40-0x4E7F have size bits 1, so they cannot be mistaken for JSR
            // or JMP.
            if (size == 2) return is_control(mode, reg) ? "jsr " + ea(false) : "";
            if (size == 3) return is_control(mode, reg) ? "jmp " + ea(false) : "";
        }
        return "";
    }
    case 0x5: {
        const int cc = (w >> 8) & 15;
        if (size == 3) {
            if (mode == 1) return "dbcc " + std::to_string(cc);
            return is_data_alterable(mode, reg) ? "scc " + std::to_string(cc) + " " + ea(true) : "";
        }
        const char* op = (w & 0x100) ? "subq" : "addq";
        // Word and long share one key here, since arithmetic on an address register affects all 32
        // bits in either case.
        if (mode == 1) return size == 0 ? "" : std::string(op) + " An";
        return is_data_alterable(mode, reg) ? std::string(op) + size_name(size) + " " + ea(size == 0) : "";
    }
    case 0x6: {
        const int cc = (w >> 8) & 15;
        std::string op = cc == 0 ? "bra" : cc == 1 ? "bsr" : "bcc " + std::to_string(cc);
        // A zero displacement byte means that a word follows. 0xFF counts as an ordinary byte
        // displacement of -1 on the 68000.
        return op + ((w & 0xFF) == 0 ? " .w" : " .b");
    }
    case 0x7: return (w & 0x100) ? "" : "moveq";
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: {
        // True for opmodes 0 and 4, the byte sizes of the two directions.
        const bool byte = (opmode & 3) == 0;
        const char* names[16] = {"", "", "", "", "", "", "", "", "or", "sub", "", "cmp", "and", "add", "", ""};
        std::string op = names[line];
        // Word-sized multiply and divide.
        if ((line == 0x8 || line == 0xC) && (opmode == 3 || opmode == 7)) {
            static const char* md[2][2] = {{"divu", "divs"}, {"mulu", "muls"}};
            return is_data(mode, reg) ? std::string(md[line == 0xC][opmode == 7]) + " " + ea(false) : "";
        }
        // Opmodes 3 and 7 are used up by this test and the multiply/divide one above, so the code
        // below sees 0-2 (to Dn) and 4-6 (from Dn).
        if ((line == 0x9 || line == 0xB || line == 0xD) && (opmode == 3 || opmode == 7)) {
            std::string a = line == 0x9 ? "suba" : line == 0xB ? "cmpa" : "adda";
            return is_any(mode, reg) ? a + (opmode == 3 ? ".w " : ".l ") + ea(false) : "";
        }
        if (opmode < 3) {
            // An address register is a legal source for word and long add, subtract and compare,
            // but not for bytes or for AND and OR.
            if (!is_any(mode, reg) || (mode == 1 && (byte || line == 0x8 || line == 0xC))) return "";
            return op + size_name(opmode) + " " + ea(byte) + ",Dn";
        }
        const int s = opmode - 4;
        // Byte operations between two -(An) or (An)+ operands have up to four handlers, because
        // either register, or both, may be A7 and step by 2.
        const std::string a7 = std::string(reg == 7 ? " ay7" : "") + (rx == 7 ? " ax7" : "");
        // With a register mode in these opmodes there is no ordinary memory destination, so the
        // encodings are reused for BCD, EXG, EOR to Dn, CMPM, ADDX and SUBX.
        if (mode == 0 || mode == 1) {
            if (line == 0x8 || line == 0xC) {
                const char* bcd = line == 0x8 ? "sbcd" : "abcd";
                if (s == 0) return mode == 0 ? std::string(bcd) + " Dn" : std::string(bcd) + " mem" + a7;
                if (line == 0x8) return "";
                if (s == 1) return mode == 0 ? "exg dd" : "exg aa";
                return mode == 1 ? "exg da" : "";
            }
            if (line == 0xB) {
                if (mode == 0) return std::string("eor") + size_name(s) + " Dn";
                return std::string("cmpm") + size_name(s) + (s == 0 ? a7 : "");
            }
            const char* x = line == 0x9 ? "subx" : "addx";
            if (mode == 0) return std::string(x) + size_name(s) + " Dn";
            return std::string(x) + size_name(s) + " mem" + (s == 0 ? a7 : "");
        }
        if (!is_mem_alterable(mode, reg)) return "";
        if (line == 0xB) return std::string("eor") + size_name(s) + " " + ea(s == 0);
        return op + size_name(s) + " Dn," + ea(s == 0);
    }
    case 0xE: {
        if (size == 3) {
            // Bit 11 marks the bit-field instructions of later processors.
            if (w & 0x0800) return "";
            if (!is_mem_alterable(mode, reg)) return "";
            static const char* ops[4] = {"as", "ls", "rox", "ro"};
            // Memory shifts keep the operation in bits 9-10, where register shifts have their
            // count; register shifts use bits 3-4 below.
            return std::string(ops[(w >> 9) & 3]) + ((w & 0x100) ? "l" : "r") + " mem " + ea(false);
        }
        static const char* ops[4] = {"as", "ls", "rox", "ro"};
        return std::string(ops[(w >> 3) & 3]) + ((w & 0x100) ? "l" : "r") + size_name(size) +
               ((w & 0x20) ? " reg" : " imm");
    }
    // MOVE16 is no 68000 instruction but has a handler in the table, so it needs a key; the census
    // and the clock test treat it separately.
    case 0xF: return (w & 0xFFF8) == 0xF620 ? "move16" : "";
    default: return "";
    }
}

}  // namespace

TEST(opcode_table, agrees_with_independent_classification) {
    interp_init();
    // The two maps together demand a one-to-one match: the first catches one instruction form
    // split over two handlers, the second catches one handler serving two forms.
    std::map<std::string, opcode_handler> handler_of_key;
    std::map<opcode_handler, std::string> key_of_handler;
    int checked = 0;
    for (uint32_t w = 0; w < 0x10000; ++w) {
        const opcode_handler h = opcode_handler_table[w];
        const std::string key = classify(w);
        if (key.empty()) {
            // A word with no key must still reach the right exception: lines A and F have vectors
            // of their own, the rest is illegal.
            const opcode_handler expected = (w >> 12) == 0xA ? op_line_a : (w >> 12) == 0xF ? op_line_f : op_illegal;
            ASSERT_EQ(h, expected) << std::hex << "word " << w;
            continue;
        }
        ++checked;
        ASSERT_NE(h, op_illegal) << std::hex << "word " << w << " (" << key << ")";
        // emplace keeps an existing entry, so the first word with a key fixes the handler that
        // later words are compared with.
        auto [k, new_key] = handler_of_key.emplace(key, h);
        ASSERT_EQ(k->second, h) << std::hex << "word " << w << " (" << key << ") reaches two handlers";
        auto [hk, new_handler] = key_of_handler.emplace(h, key);
        ASSERT_EQ(hk->second, key) << std::hex << "word " << w << ": one handler serves " << hk->second
                                   << " and " << key;
    }
    // Guards against an empty pass, as would happen if classify returned no keys for most words.
    EXPECT_GT(checked, 20000);
}

TEST(opcode_table, line_words_and_named_illegals) {
    interp_init();
    EXPECT_EQ(opcode_handler_table[0x4AFC], op_illegal);
    EXPECT_EQ(opcode_handler_table[0x4E7A], op_illegal);
    EXPECT_EQ(opcode_handler_table[0xA123], op_line_a);
    EXPECT_EQ(opcode_handler_table[0xF000], op_line_f);
    // These are near misses of valid words: MOVEQ with bit 8 set, a byte move from An and one to
    // An, mode 7 with register 5 as source, a PC-relative destination, and Scc with mode 7
    // registers 2-4.
    for (uint32_t w : {0x7100u, 0x1008u, 0x1040u, 0x13FDu, 0x15C0u, 0x50FAu, 0x50FBu, 0x50FCu})
        EXPECT_EQ(opcode_handler_table[w], op_illegal) << std::hex << w;
}

TEST(opcode_table, second_init_does_not_rebuild) {
    interp_init();
    const opcode_handler saved = opcode_handler_table[0x4E71];
    // The NOP entry is changed on purpose. If a second init rebuilt the table, the change would be
    // gone.
    opcode_handler_table[0x4E71] = op_line_a;
    interp_init();
    EXPECT_EQ(opcode_handler_table[0x4E71], op_line_a);
    // The table is shared by the whole process and is not rebuilt, so without this line later
    // tests would run NOP as a line A exception. The check above is an EXPECT, which lets
    // execution reach this point.
    opcode_handler_table[0x4E71] = saved;
}

TEST(opcode_table, census_of_the_68000) {
    interp_init();
    int legal = 0, illegal = 0, line_a = 0, line_f = 0;
    int table_legal = 0, table_illegal = 0, table_line_a = 0, table_line_f = 0;
    for (uint32_t w = 0; w < 0x10000; ++w) {
        const std::string key = classify(w);
        // MOVE16 is left out of the legal count and falls through to line F, matching the extra
        // condition on the table side below.
        if (!key.empty() && key != "move16") ++legal;
        else if ((w >> 12) == 0xA) ++line_a;
        else if ((w >> 12) == 0xF) ++line_f;
        else ++illegal;
        const opcode_handler h = opcode_handler_table[w];
        const bool move16 = (w & 0xFFF8) == 0xF620;
        if (h == op_illegal) ++table_illegal;
        else if (h == op_line_a) ++table_line_a;
        else if (h == op_line_f || move16) ++table_line_f;
        else ++table_legal;
    }
    EXPECT_EQ(table_legal, legal);
    EXPECT_EQ(table_illegal, illegal);
    EXPECT_EQ(table_line_a, line_a);
    EXPECT_EQ(table_line_f, line_f);
    // Two complete lines of 4,096 words each, which holds only if MOVE16 is counted as line F.
    EXPECT_EQ(line_a + line_f, 8192);
    std::printf("68000 census: %d legal, %d illegal, %d line A, %d line F\n", legal, illegal, line_a, line_f);
}

namespace {

// The 68000's effective-address time of a mode/register pair.
int ea_time(int mode, int reg, bool is_long) {
    static const int t[7] = {0, 0, 4, 4, 6, 8, 10};
    static const int t7[5] = {8, 12, 8, 10, 4};
    // Mode 7 with registers 5-7 would read past the table, so callers pass operands that classify
    // has accepted.
    int v = mode < 7 ? t[mode] : t7[reg];
    // A long takes one more 16-bit bus access, 4 clocks, from memory or the instruction stream,
    // and nothing more from a register: abs.L takes 12 for a word and 16 for a long.
    return v + (is_long && mode >= 2 ? 4 : 0);
}

// The 68000 base clocks of a word, from the instruction timing tables.
int clocks_68000(uint32_t w) {
    const int line = w >> 12, mode = (w >> 3) & 7, reg = w & 7, opmode = (w >> 6) & 7, size = (w >> 6) & 3;
    const std::string key = classify(w);
    if (key.empty()) {
        // Coprocessor forms of line 1111 carry only later processors' clocks.
        if ((w & 0xF180) == 0xF080 || (w & 0xF1C0) == 0xF000 || (w & 0xF1C0) == 0xF040 ||
            (w & 0xFE00) == 0xF000)
            return 0;
        // Words without an instruction still have a table entry: 4 for lines A and F and for the
        // ILLEGAL word 0x4AFC, 0 for the others.
        return (line == 0xA || line == 0xF || w == 0x4AFC) ? 4 : 0;
    }
    const bool is_long_size = size == 2;
    // This is a prefix test, so order matters where one name begins another: "cmp" also matches
    // cmpa and cmpm keys, which are therefore handled before it.
    auto starts = [&](const char* p) { return key.rfind(p, 0) == 0; };
    switch (line) {
    case 0x0: {
        if (starts("movep")) return (opmode & 1) ? 24 : 16;
        if (starts("ori ccr") || starts("andi ccr") || starts("eori ccr") || starts("ori sr") ||
            starts("andi sr") || starts("eori sr"))
            return 20;
        const int bop = (w >> 6) & 3;
        if (w & 0x100) {
            // Indexed like the operations: test, change, clear, set. In memory the three that
            // write cost 4 more than BTST, and the static forms add 4 for the bit number's word.
            static const int dn[4] = {6, 8, 10, 8};
            return mode == 0 ? dn[bop] : (bop == 0 ? 4 : 8) + ea_time(mode, reg, false);
        }
        if ((w & 0xFF00) == 0x0800) {
            static const int dn[4] = {10, 12, 14, 12};
            return mode == 0 ? dn[bop] : (bop == 0 ? 8 : 12) + ea_time(mode, reg, false);
        }
        const bool cmpi = starts("cmpi"), andi = starts("andi");
        if (mode == 0) return is_long_size ? (cmpi || andi ? 14 : 16) : 8;
        return (cmpi ? (is_long_size ? 12 : 8) : (is_long_size ? 20 : 12)) + ea_time(mode, reg, is_long_size);
    }
    case 0x1:
    case 0x2:
    case 0x3: {
        const bool l = line == 2;
        const int dmode = (w >> 6) & 7, dreg = (w >> 9) & 7;
        // A -(An) destination is charged as (An), without the 2 extra clocks it costs as a source.
        // MOVE.W D0,-(A1) is 4 + 0 + 4 = 8, while MOVE.W -(A1),D0 is 4 + 6 = 10.
        const int dst = dmode == 1 ? 0 : ea_time(dmode == 4 ? 2 : dmode, dreg, l);
        return 4 + ea_time(mode, reg, l) + dst;
    }
    case 0x4: {
        // These tables hold whole instruction times, not address times to add. The first of each
        // pair is indexed by mode, the second by register in mode 7; a 0 marks a mode that the
        // instruction does not accept.
        static const int lea[8] = {0, 0, 4, 0, 0, 8, 12, 0}, lea7[4] = {8, 12, 8, 12};
        static const int pea[8] = {0, 0, 12, 0, 0, 16, 20, 0}, pea7[4] = {16, 20, 16, 20};
        static const int jsr[8] = {0, 0, 16, 0, 0, 18, 22, 0}, jsr7[4] = {18, 20, 18, 22};
        static const int jmp[8] = {0, 0, 8, 0, 0, 10, 14, 0}, jmp7[4] = {10, 12, 10, 14};
        static const int to_mem[8] = {0, 0, 8, 0, 8, 12, 14, 0}, to_mem7[2] = {12, 16};
        static const int to_reg[8] = {0, 0, 12, 12, 0, 16, 18, 0}, to_reg7[4] = {16, 20, 16, 18};
        auto control = [&](const int* t, const int* t7) { return mode < 7 ? t[mode] : t7[reg]; };
        if (starts("lea")) return control(lea, lea7);
        if (starts("pea")) return control(pea, pea7);
        if (starts("jsr")) return control(jsr, jsr7);
        if (starts("jmp")) return control(jmp, jmp7);
        if (starts("movem_to_mem")) return control(to_mem, to_mem7);
        if (starts("movem_to_reg")) return control(to_reg, to_reg7);
        if (starts("chk")) return 10 + ea_time(mode, reg, false);
        if (starts("move_from_sr")) return mode == 0 ? 6 : 8 + ea_time(mode, reg, false);
        if (starts("move_to_ccr") || starts("move_to_sr")) return 12 + ea_time(mode, reg, false);
        if (starts("nbcd")) return mode == 0 ? 6 : 8 + ea_time(mode, reg, false);
        if (starts("tas")) return mode == 0 ? 4 : 14 + ea_time(mode, reg, false);
        if (starts("tst")) return mode == 0 ? 4 : 4 + ea_time(mode, reg, is_long_size);
        if (starts("negx") || starts("clr") || starts("neg") || starts("not")) {
            if (mode == 0) return is_long_size ? 6 : 4;
            return (is_long_size ? 12 : 8) + ea_time(mode, reg, is_long_size);
        }
        if (starts("swap") || starts("ext") || starts("trap") || starts("move_to_usp") ||
            starts("move_from_usp") || starts("nop") || starts("stop"))
            return 4;
        if (starts("link")) return 16;
        if (starts("unlk")) return 12;
        if (starts("reset")) return 0;
        if (starts("rte") || starts("rtr")) return 20;
        if (starts("rts")) return 16;
        // A key that no branch above names gives -1, which stands apart from the real 0 that RESET
        // has.
        return -1;
    }
    case 0x5:
        if (starts("dbcc")) return 12;
        // On a data register, condition 0 (always true) costs 6 and the other conditions are
        // listed at 4.
        if (starts("scc")) return mode == 0 ? (((w >> 8) & 15) == 0 ? 6 : 4) : 8 + ea_time(mode, reg, false);
        if (mode == 1) return 8;
        if (mode == 0) return is_long_size ? 8 : 4;
        return (is_long_size ? 12 : 8) + ea_time(mode, reg, is_long_size);
    case 0x6: return ((w >> 8) & 15) == 1 ? 18 : 10;
    case 0x7: return 4;
    case 0xE:
        if (size == 3) return 8 + ea_time(mode, reg, false);
        // This is the part that does not depend on the count; the shift tests show 2 more clocks
        // per step on top of it.
        return is_long_size ? 8 : 6;
    default: break;
    }
    // Lines 8, 9, B, C and D.
    if (starts("divu")) return 140 + ea_time(mode, reg, false);
    if (starts("divs")) return 158 + ea_time(mode, reg, false);
    // 38 is what a multiply by 0 takes; the part that depends on the source bits is not in the
    // table.
    if (starts("mulu") || starts("muls")) return 38 + ea_time(mode, reg, false);
    if (starts("abcd") || starts("sbcd")) return mode == 0 ? 6 : 18;
    if (starts("exg")) return 6;
    // Matches opmodes 2 and 6, the long size in both directions.
    const bool l = (opmode & 3) == 2;
    if (starts("addx") || starts("subx")) return mode == 0 ? (l ? 8 : 4) : (l ? 30 : 18);
    if (starts("cmpm")) return l ? 20 : 12;
    const bool is_imm = mode == 7 && reg == 4;
    if (starts("adda") || starts("suba") || starts("cmpa")) {
        const bool cmpa = starts("cmpa");
        if (opmode == 3) return (cmpa ? 6 : 8) + ea_time(mode, reg, false);
        if (mode <= 1) return 6;
        // A long immediate costs 2 more for ADDA and SUBA but not for CMPA: ADDA.L #n is 6 + 8 + 2
        // = 16, CMPA.L #n is 14.
        return 6 + ea_time(mode, reg, true) + (is_imm && !cmpa ? 2 : 0);
    }
    // The ",Dn" text marks operations whose result goes to a data register. The opposite direction
    // has "Dn," in its key and drops through to the memory formula at the end.
    if (key.find(",Dn") != std::string::npos) {
        if (!l) return 4 + ea_time(mode, reg, false);
        if (mode <= 1) return 6;
        return 6 + ea_time(mode, reg, true) + (is_imm && !starts("cmp") ? 2 : 0);
    }
    if (starts("eor") && mode == 0) return l ? 8 : 4;
    // What remains reads, changes and writes memory: ADD.L Dn,(An) is 12 + 8 = 20.
    return (l ? 12 : 8) + ea_time(mode, reg, l);
}

}  // namespace

TEST(opcode_table, base_clocks_of_every_68000_word) {
    interp_init();
    int failures = 0;
    for (uint32_t w = 0; w < 0x10000; ++w) {
        // MOVE16 has a key but no timing branch, so clocks_68000 would fall through to the last
        // formula and give 14; the 68000 table is expected to hold 0.
        const int expected = (w & 0xFFF8) == 0xF620 ? 0 : clocks_68000(w);
        // The counter moves on a mismatch alone, so all failures are counted while ten at most are
        // printed.
        if (opcode_clock_tables[0][w] != expected && ++failures <= 10)
            ADD_FAILURE() << std::hex << "word " << w << " (" << classify(w) << "): " << std::dec
                          << int(opcode_clock_tables[0][w]) << " clocks, expected " << expected;
    }
    EXPECT_EQ(failures, 0);
}

TEST(opcode_table, clocks_of_later_families) {
    // Family numbers index the clock tables: 0 is the 68000 and 1 to 4 are the 68010, 68020, 68030
    // and 68040.
    struct clock_case {
        int family;
        uint32_t word;
        int clocks;
    };
    const clock_case cases[] = {
        {1, 0x4290, 12},  // 68010 CLR.L (A0)
        {1, 0x42B0, 20},  // 68010 CLR.L d8(A0,Xn)
        {1, 0x4E73, 24},  // 68010 RTE
        {1, 0x4180, 8},   // 68010 CHK.W D0,D0
        {1, 0x0190, 14},  // 68010 BCLR D0,(A0)
        {1, 0x0880, 14},  // 68010 BCLR #n,D0
        {1, 0x0080, 14},  // 68010 ORI.L #,D0
        {1, 0x0280, 14},  // 68010 ANDI.L #,D0
        {1, 0x0C80, 12},  // 68010 CMPI.L #,D0
        {1, 0x40C0, 4},   // 68010 MOVE SR,D0
        {1, 0x4E74, 16},  // 68010 RTD row, illegal handler
        {1, 0x2F00, 14},  // 68010 MOVE.L D0,-(A7)
        {2, 0x4E71, 2},   // 68020 NOP
        {2, 0xE088, 4},   // 68020 LSR.L #8
        {2, 0xE0A8, 6},   // 68020 LSR.L D0
        {3, 0xE1D0, 10},  // 68030 ASL (A0)
        {4, 0xE7D0, 11},  // 68040 ROL (A0)
        {4, 0x4CD8, 8},   // 68040 MOVEM.L (A0)+
        {2, 0x48E0, 4},   // 68020 MOVEM.L -(A0)
        {2, 0x46FC, 10},  // 68020 MOVE #,SR
        {2, 0x44FC, 6},   // 68020 MOVE #,CCR
        {2, 0x4A48, 2},   // 68020 TST.W A0 row, illegal handler on the 68000
        {2, 0x4AC0, 4},   // 68020 TAS D0
        {2, 0x4AD0, 16},  // 68020 TAS (A0)
        {2, 0x4810, 10},  // 68020 NBCD (A0)
        {4, 0xF620, 4},   // 68040 MOVE16
        {2, 0xF000, 8},   // 68020 coprocessor form
        {0, 0xF620, 0},   // 68000 MOVE16: only the exception's clocks
    };
    interp_init();
    for (const auto& c : cases)
        EXPECT_EQ(opcode_clock_tables[c.family][c.word], c.clocks) << std::hex << c.word << " family " << c.family;
    // A clock entry does not make a word executable: 0x4A48 has a 68020 time in the table above
    // and still reaches the illegal handler.
    EXPECT_EQ(opcode_handler_table[0x4A48], op_illegal);
}
