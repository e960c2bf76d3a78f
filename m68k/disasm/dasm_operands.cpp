// Operand texts: effective addresses, numbers, immediates, register lists.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "m68k/disasm/dasm_internal.h"

// Turns operand fields of an opcode, and the extension words behind it, into assembler text.
// Extension words are taken through dasm_fetch16 and dasm_fetch32, which advance dasm_pc, so
// operands must be formatted in the order their words sit in the instruction. Results live in
// static buffers that a later call overwrites; callers use or copy them first. The constant tables
// give the text or value for a raw bit field used as index.
const char* const dasm_cc_names[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                       "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

// A 3-bit count field of 0 stands for 8; 1 to 7 stand for themselves.
const uint32_t dasm_quick_values[8] = {8, 1, 2, 3, 4, 5, 6, 7};

// A 5-bit width field of 0 stands for 32; the rest stand for themselves.
const uint32_t dasm_bitfield_values[32] = {32, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The index is six bits wide, but just 0 to 31 are named conditions. Entries 32 to 63 give "?" so
// that an undefined code still prints instead of reading past the table.
const char* const dasm_fpu_cc_names[64] = {
    "f",  "eq",  "ogt", "oge", "olt",  "ole", "ogl", "or",  "un", "ueq", "ugt", "uge", "ult",
    "ule", "ne", "t",   "sf",  "seq",  "gt",  "ge",  "lt",  "le", "gl",  "gle", "ngle", "ngl",
    "nle", "nlt", "nge", "ngt", "sne", "st",  "?",   "?",   "?",  "?",   "?",   "?",   "?",
    "?",  "?",   "?",   "?",   "?",    "?",   "?",   "?",   "?",  "?",   "?",   "?",   "?",
    "?",  "?",   "?",   "?",   "?",    "?",   "?",   "?",   "?",  "?",   "?",   "?"};

const char* const dasm_fpu_size_suffixes[8] = {".l", ".s", ".x", ".p", ".w", ".d", ".b", ".p"};

const char* const dasm_pmmu_cc_names[16] = {"bs", "bc", "ls", "lc", "ss", "sc", "as", "ac",
                                            "ws", "wc", "is", "ic", "gs", "gc", "cs", "cc"};

const char* const dasm_mmu_reg_names[8] = {"tc", "drp", "srp", "crp", "cal", "val", "sccr", "acr"};

// Two buffers used in turn, so source and destination texts can both be arguments of one print
// call. A third dasm_ea_text call overwrites the first text.
static char ea_buffers[2][64];
static int ea_current;
static char hex8_buffer[16], hex16_buffer[16], hex32_buffer[16];
static char imm_buffer[16], signed_imm_buffer[24];
static char list_buffer[64];

// Writes the low bits of v as signed hex with the minus before the dollar sign. With bits = 8, $FE
// gives "-$2" and $7F gives "$7f".
static void signed_text(char* out, size_t size, uint32_t v, int bits) {
    uint32_t sign = 1u << (bits - 1);
    // Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
    uint32_t value_mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    v &= value_mask;
    // The most negative value needs its own case: for $80 the general formula would give $80 & $7F
    // = 0 and print "-$0".
    if (v == sign)
        snprintf(out, size, "-$%x", sign);
    else if (v & sign)
        snprintf(out, size, "-$%x", (0u - v) & (sign - 1));
    else
        snprintf(out, size, "$%x", v);
}

const char* dasm_signed_hex8(uint32_t v) {
    signed_text(hex8_buffer, sizeof hex8_buffer, v, 8);
    return hex8_buffer;
}

const char* dasm_signed_hex16(uint32_t v) {
    signed_text(hex16_buffer, sizeof hex16_buffer, v, 16);
    return hex16_buffer;
}

const char* dasm_signed_hex32(uint32_t v) {
    signed_text(hex32_buffer, sizeof hex32_buffer, v, 32);
    return hex32_buffer;
}

// size is 0 for byte, 1 for word, anything else for long. A byte immediate still occupies a whole
// word, so the full word is fetched and its high half dropped.
static uint32_t read_immediate(uint32_t size) {
    if (size == 0) return dasm_fetch16() & 0xFF;
    if (size == 1) return dasm_fetch16();
    return dasm_fetch32();
}

const char* dasm_imm_text(uint32_t size) {
    snprintf(imm_buffer, sizeof imm_buffer, "#$%x", read_immediate(size));
    return imm_buffer;
}

const char* dasm_signed_imm_text(uint32_t size) {
    uint32_t value = read_immediate(size);
    char number[16];
    signed_text(number, sizeof number, value, size == 0 ? 8 : size == 1 ? 16 : 32);
    snprintf(signed_imm_buffer, sizeof signed_imm_buffer, "#%s", number);
    return signed_imm_buffer;
}

// A text being appended to in a fixed buffer; output that would not fit is dropped.
namespace {
// used stays at or below size - 1, which leaves room for the terminator. size must be at least 1,
// since size - 1 is unsigned.
struct text_builder {
    char* out;
    size_t size;
    size_t used = 0;
};
}  // namespace

static void text_add(text_builder& b, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void text_add(text_builder& b, const char* format, ...) {
    if (b.used >= b.size - 1) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(b.out + b.used, b.size - b.used, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the sum is clamped: with size
    // 64, used 60 and n 10, used becomes 63, not 70.
    if (n > 0) b.used = std::min(b.size - 1, b.used + static_cast<size_t>(n));
}

// Index register part of an extension word: bit 15 picks A or D, bits 14-12 the number, bit 11
// long or word, bits 10-9 the scale as a power of two. $3C00 gives "D3.l*4"; scale 1 is not
// printed.
static void index_text(text_builder& b, uint32_t ext) {
    text_add(b, "%c%u.%c", (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7, (ext & 0x800) ? 'l' : 'w');
    uint32_t scale = (ext >> 9) & 3;
    if (scale) text_add(b, "*%u", 1u << scale);
}

// Modes 48-55 (base "A<reg>") and 59 (base "PC", reg < 0).
static void indexed_text(char* out, size_t size, int reg) {
    uint32_t ext = dasm_fetch16();
    text_builder b{out, size};
    char base[16];
    if (reg >= 0)
        snprintf(base, sizeof base, "A%d", reg);
    else
        snprintf(base, sizeof base, "PC");

    // Bit 8 clear means the brief format: an 8-bit displacement in the low byte and no further
    // words. A zero displacement is left out.
    if (!(ext & 0x100)) {
        uint32_t disp = ext & 0xFF;
        if (disp == 0) {
            text_add(b, "(%s,", base);
        } else {
            char number[16];
            signed_text(number, sizeof number, disp, 8);
            text_add(b, "(%s,%s,", number, base);
        }
        index_text(b, ext);
        text_add(b, ")");
        return;
    }

    // Base and index are both suppressed, there is no base displacement, and the low bits select
    // no outer one. Nothing remains to print, and no more words belong to the operand, so
    // returning here keeps dasm_pc right.
    if ((ext & 0xE4) == 0xC4 || (ext & 0xE2) == 0xC0) {
        text_add(b, "0");
        return;
    }
    bool base_suppressed = ext & 0x80;
    bool index_suppressed = ext & 0x40;
    uint32_t bd_size = (ext >> 4) & 3;
    uint32_t iis = ext & 7;

    // Sizes 0 and 1 fetch nothing. A zero displacement is not printed, but its words are still
    // consumed, or the following operand would be read from the wrong place.
    char bd[16] = "";
    if (bd_size == 2) {
        uint32_t v = dasm_fetch16();
        if (v) signed_text(bd, sizeof bd, v, 16);
    } else if (bd_size == 3) {
        uint32_t v = dasm_fetch32();
        if (v) signed_text(bd, sizeof bd, v, 32);
    }
    char od[16] = "";
    // The outer displacement follows the base displacement in the stream, so this fetch must stay
    // second. Low bits 2 mean a word, 3 a long; with the index suppressed, codes 6 and 7 read
    // none.
    if ((iis & 3) >= 2 && !(index_suppressed && (iis & 4))) {
        if ((iis & 3) == 3) {
            uint32_t v = dasm_fetch32();
            if (v) signed_text(od, sizeof od, v, 32);
        } else {
            uint32_t v = dasm_fetch16();
            if (v) signed_text(od, sizeof od, v, 16);
        }
    }
    char index[16] = "";
    if (!index_suppressed) {
        text_builder ib{index, sizeof index};
        index_text(ib, ext);
    }
    const char* base_text = base_suppressed ? "" : base;

    bool printed = false;
    text_add(b, "(");
    // Codes 1 to 3 put the index inside the brackets, 5 to 7 after them. With A0, base
    // displacement $10 and outer $4, extension $3D22 gives "([$10,A0,D3.l*4],$4)" and $3D26 gives
    // "([$10,A0],D3.l*4,$4)".
    bool pre = iis >= 1 && iis <= 3;
    bool post = iis >= 5;
    if (pre || post) text_add(b, "[");
    if (bd[0]) {
        text_add(b, "%s", bd);
        if (base_text[0]) text_add(b, ",%s", base_text);
        printed = true;
    } else if (base_text[0]) {
        text_add(b, "%s", base_text);
        printed = true;
    }
    if (iis <= 4) {
        if (index[0]) {
            text_add(b, printed ? ",%s" : "%s", index);
            printed = true;
        }
        if (pre) {
            text_add(b, "]");
            printed = true;
        }
    } else {
        text_add(b, "]");
        if (index[0]) text_add(b, ",%s", index);
        printed = true;
    }
    if (od[0]) text_add(b, printed ? ",%s" : "%s", od);
    text_add(b, ")");
}

const char* dasm_ea_text(uint32_t field, uint32_t size) {
    // Flipped before writing, so the text returned by the previous call survives this one.
    ea_current ^= 1;
    char* out = ea_buffers[ea_current];
    const size_t cap = sizeof ea_buffers[0];
    uint32_t f = field & 0x3F;
    uint32_t reg = f & 7;
    switch (f >> 3) {
        case 0: snprintf(out, cap, "D%u", reg); break;
        case 1: snprintf(out, cap, "A%u", reg); break;
        case 2: snprintf(out, cap, "(A%u)", reg); break;
        case 3: snprintf(out, cap, "(A%u)+", reg); break;
        case 4: snprintf(out, cap, "-(A%u)", reg); break;
        case 5: {
            char number[16];
            signed_text(number, sizeof number, dasm_fetch16(), 16);
            snprintf(out, cap, "(%s,A%u)", number, reg);
            break;
        }
        case 6: indexed_text(out, cap, static_cast<int>(reg)); break;
        default:
            switch (reg) {
                case 0: snprintf(out, cap, "$%x.w", dasm_fetch16()); break;
                case 1: snprintf(out, cap, "$%x.l", dasm_fetch32()); break;
                case 2: {
                    // A PC-relative displacement counts from its own extension word, so the
                    // address is saved before the fetch advances dasm_pc. With the word at $1002
                    // and displacement $10 the comment shows $1012.
                    uint32_t at = dasm_pc;
                    uint32_t disp = dasm_fetch16();
                    char number[16];
                    signed_text(number, sizeof number, disp, 16);
                    snprintf(out, cap, "(%s,PC)", number);
                    snprintf(dasm_comment, sizeof dasm_comment, "; ($%x)",
                             at + static_cast<uint32_t>(static_cast<int16_t>(disp)));
                    break;
                }
                case 3: indexed_text(out, cap, -1); break;
                // Copied into the effective-address buffer, so a later dasm_imm_text call does not
                // change this operand.
                case 4: snprintf(out, cap, "%s", dasm_imm_text(size)); break;
                default: snprintf(out, cap, "INVALID %x", f); break;
            }
    }
    return out;
}

const char* dasm_register_list(uint32_t mask, bool reversed) {
    uint32_t bits = mask & 0xFFFF;
    // Below, bit 0 is D0 and bit 15 is A7. The reversed order has A7 in bit 0, so bit i moves to
    // 15 - i: $8000 becomes $0001, which is D0.
    if (reversed) {
        uint32_t r = 0;
        for (int i = 0; i < 16; i++)
            if (bits & (1u << i)) r |= 1u << (15 - i);
        bits = r;
    }
    text_builder b{list_buffer, sizeof list_buffer};
    bool first = true;
    // Data and address registers are scanned apart so that a run never crosses from D7 to A0:
    // $0180 gives "D7/A0", while $C007 gives "D0-D2/A6-A7".
    for (int group = 0; group < 2; group++) {
        char letter = group ? 'A' : 'D';
        uint32_t regs = (bits >> (group * 8)) & 0xFF;
        int r = 0;
        while (r < 8) {
            if (!(regs & (1u << r))) {
                r++;
                continue;
            }
            int last = r;
            while (last + 1 < 8 && (regs & (1u << (last + 1)))) last++;
            text_add(b, "%s%c%d", first ? "" : "/", letter, r);
            if (last > r) text_add(b, "-%c%d", letter, last);
            first = false;
            r = last + 1;
        }
    }
    // For an empty mask nothing was added, and this is what clears the text of the previous call.
    list_buffer[b.used] = 0;
    return list_buffer;
}
