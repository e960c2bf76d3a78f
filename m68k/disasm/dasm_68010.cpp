// Texts of the instructions that the 68010 and later added, and of the
// 68000 forms they extended. Every handler is gated by CPU family; the note
// at the end of a text names the first generation that has the instruction.
#include <cstdio>

#include "m68k/disasm/dasm_internal.h"

namespace {

// Turns an opcode that matched a row of dasm_rows_68010 into one line of assembler text. Control
// enters through that table: a handler takes fields from the shared dasm_opcode, pulls extension
// words from the instruction stream and passes the result to dasm_print. Each fetch depends on
// those before it, so reads follow the encoding: the instruction's own extension word or immediate
// first, then the effective address. When a handler needs two reads it stores them in locals
// first, because C++ leaves the evaluation order of call arguments open. Template argument S is
// the operand size: 0 byte, 1 word, 2 long.
constexpr char size_letter(int s) { return "bwl"[s]; }

// General register named by bits 15-12 of an extension word.
char rext_letter(uint32_t ext) { return (ext & 0x8000) ? 'A' : 'D'; }
// Bits 14-12 hold the number and bit 15 the register kind, so 0x9000 reads as A1 and 0x1000 as D1.
uint32_t rext_number(uint32_t ext) { return (ext >> 12) & 7; }

// The breakpoint number is the low three opcode bits, which the table row leaves unmasked: 0x484B
// prints as number 3. No extension word is read.
void dasm_op_bkpt() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    dasm_print("bkpt #%u; (1+)", dasm_opcode & 7);
}

void dasm_op_move_from_ccr() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    dasm_print("move    CCR, %s; (1+)", dasm_ea_text(dasm_ea_field(), 0));
}

// One MOVEC selector. The note goes into the text's closing parentheses as it stands, so it can
// also name single generations, as "2,3" does for CAAR, where "2+" would claim too much.
struct control_register {
    uint32_t code;
    const char* name;
    const char* note;
};
constexpr control_register control_registers[] = {
    {0x000, "SFC", "1+"},  {0x001, "DFC", "1+"},   {0x002, "CACR", "2+"},  {0x003, "TC", "4+"},
    {0x004, "ITT0", "4+"}, {0x005, "ITT1", "4+"},  {0x006, "DTT0", "4+"},  {0x007, "DTT1", "4+"},
    {0x800, "USP", "1+"},  {0x801, "VBR", "1+"},   {0x802, "CAAR", "2,3"}, {0x803, "MSP", "2+"},
    {0x804, "ISP", "2+"},  {0x805, "MMUSR", "4+"}, {0x806, "URP", "4+"},   {0x807, "SRP", "4+"},
};

// The extension word holds both operands: the general register in its top four bits and the
// control register code in the low twelve. A code absent from the table still yields a full line,
// with the code in hex as the name and "?" as the note.
void dasm_op_movec() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    uint32_t ext = dasm_fetch16();
    uint32_t code = ext & 0xFFF;
    // Must live as long as name, which may point into it until the print. Eight bytes are enough,
    // since a 12-bit code needs at most "$fff" and the terminator.
    char unknown[8];
    const char* name = nullptr;
    const char* note = "?";
    // The loop runs on after a hit, which is harmless while the codes are unique; with a duplicate
    // the later entry would win.
    for (const control_register& r : control_registers)
        if (r.code == code) {
            name = r.name;
            note = r.note;
        }
    if (!name) {
        snprintf(unknown, sizeof unknown, "$%x", code);
        name = unknown;
    }
    // The low opcode bit is the direction: 0x4E7B writes the control register from the general
    // one, 0x4E7A reads it. The table row masks this bit out so that both reach this handler.
    if (dasm_opcode & 1)
        dasm_print("movec %c%u, %s; (%s)", rext_letter(ext), rext_number(ext), name, note);
    else
        dasm_print("movec %s, %c%u; (%s)", name, rext_letter(ext), rext_number(ext), note);
}

// The general register is named in the extension word, not in the opcode, and may be a data or an
// address register.
template <int S> void dasm_op_moves() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    uint32_t ext = dasm_fetch16();
    // Comes after the extension word, because displacement or address words of the operand follow
    // it in the stream.
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    // Bit 11 set means register to memory, so the register is printed as the source.
    if (ext & 0x800)
        dasm_print("moves.%c %c%u, %s; (1+)", size_letter(S), rext_letter(ext), rext_number(ext), ea);
    else
        dasm_print("moves.%c %s, %c%u; (1+)", size_letter(S), ea, rext_letter(ext), rext_number(ext));
}

// The operand is a signed word that is added to the stack pointer after the return address is
// popped, hence the signed form of the immediate.
void dasm_op_rtd() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    dasm_print("rtd     %s; (1+)", dasm_signed_imm_text(1));
}

// Serves the program-counter-relative destinations, low opcode bits 0x3A and 0x3B.
template <int S> void dasm_op_cmpi_pcrel() {
    if (!dasm_gate(dasm_gate_010_up)) return;
    // The immediate lies ahead of the address extension in the stream. Swapping these two lines
    // would make each decode the other's words.
    const char* imm = dasm_signed_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("cmpi.%c  %s, %s; (2+)", size_letter(S), imm, ea);
}

// Target of a branch with a 32-bit displacement; consumes the two displacement words.
uint32_t t32() {
    // The displacement counts from its own first word, so the position is saved before the fetch.
    // With dasm_pc at 0x1002, a displacement of 0xFFFFFFFC wraps in unsigned arithmetic to 0xFFE,
    // which is the backward branch wanted.
    uint32_t at = dasm_pc;
    return at + dasm_fetch32();
}

void dasm_op_bcc_32() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // The condition is padded to two columns, which keeps the operands aligned with those of bra
    // and bsr.
    dasm_print("b%-2s     $%x; (2+)", dasm_cc(), t32());
}
void dasm_op_bra_32() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("bra     $%x; (2+)", t32());
}
void dasm_op_bsr_32() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("bsr     $%x; (2+)", t32());
}

// Bit fields: offset and width of the extension word, then the operand.
struct bitfield_operands {
    // Kept whole because the caller still needs bits 14-12, the data register of some forms.
    uint32_t ext;
    // The texts are stored in the struct itself, so they survive its return by value. The longest
    // offset is two characters, "31" or "D7".
    char offset[8];
    char width[8];
    // Borrowed from dasm_ea_text; the struct does not own it.
    const char* ea;
};

// Decodes the part common to the eight bit-field instructions. Extension word 0x1108 has bits 11
// and 5 clear, so the offset is the literal 4 and the width comes from table entry 8; bits 14-12
// name D1 for the caller.
bitfield_operands read_bitfield() {
    bitfield_operands b;
    b.ext = dasm_fetch16();
    b.ea = dasm_ea_text(dasm_ea_field(), 0);
    // Bit 11 chooses between a data register and a literal. A register needs three bits of the
    // field, a literal all five.
    if (b.ext & 0x800)
        snprintf(b.offset, sizeof b.offset, "D%u", (b.ext >> 6) & 7);
    else
        snprintf(b.offset, sizeof b.offset, "%u", (b.ext >> 6) & 31);
    // Bit 5 makes the same choice for the width. A literal goes through a table because the
    // encoding has no direct 32: a width field of zero means 32.
    if (b.ext & 0x20)
        snprintf(b.width, sizeof b.width, "D%u", b.ext & 7);
    else
        snprintf(b.width, sizeof b.width, "%u", dasm_bitfield_values[b.ext & 31]);
    return b;
}

// The mnemonic with its padding, by opcode bits 10-8.
constexpr const char* bitfield_names[8] = {"bftst   ", "bfextu  ", "bfchg   ", "bfexts  ",
                                           "bfclr   ", "bfffo   ", "bfset   ", "bfins   "};

void dasm_op_bitfield() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // The same three bits tell the table's eight bit-field rows apart, so one handler can serve
    // them: 0xE9C0 gives 1, bfextu.
    uint32_t kind = (dasm_opcode >> 8) & 7;
    bitfield_operands b = read_bitfield();
    uint32_t dn = (b.ext >> 12) & 7;
    const char* name = bitfield_names[kind];
    // The odd kinds use a data register: 1, 3 and 5 deliver their result in it, so it is printed
    // last, while 7 inserts from it and prints it first. The even kinds work on the field alone,
    // and their register bits are not shown.
    switch (kind) {
        case 1:
        case 3:
        case 5: dasm_print("%s%s {%s:%s}, D%u; (2+)", name, b.ea, b.offset, b.width, dn); break;
        case 7: dasm_print("%sD%u, %s {%s:%s}; (2+)", name, dn, b.ea, b.offset, b.width); break;
        default: dasm_print("%s%s {%s:%s}; (2+)", name, b.ea, b.offset, b.width); break;
    }
}

// Prints the compare register from bits 2-0, then the update register from bits 8-6, then the
// memory operand.
template <int S> void dasm_op_cas() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t ext = dasm_fetch16();
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("cas.%c   D%u, D%u, %s; (2+)", size_letter(S), ext & 7, (ext >> 6) & 7, ea);
}

template <int S> void dasm_op_cas2() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // Both extension words are read at once, so the first operand's fields sit 16 bits above the
    // second's: compare registers at 16 and 0, update registers at 22 and 6, address registers at
    // 28 and 12.
    uint32_t w = dasm_fetch32();
    dasm_print("cas2.%c  D%u:D%u, D%u:D%u, (%c%u):(%c%u); (2+)", size_letter(S), (w >> 16) & 7, w & 7,
               (w >> 22) & 7, (w >> 6) & 7, (w & 0x80000000) ? 'A' : 'D', (w >> 28) & 7, (w & 0x8000) ? 'A' : 'D',
               (w >> 12) & 7);
}

void dasm_op_chk_l() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    const char* ea = dasm_ea_text(dasm_ea_field(), 2);
    dasm_print("chk.l   %s, D%u; (2+)", ea, dasm_rx());
}

// One opcode covers two instructions; bit 11 of the extension word separates the trapping chk2
// from cmp2, which just sets flags.
template <int S> void dasm_op_chk2_cmp2() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t ext = dasm_fetch16();
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("%s.%c  %s, %c%u; (2+)", (ext & 0x800) ? "chk2" : "cmp2", size_letter(S), ea, rext_letter(ext),
               rext_number(ext));
}

// Three spellings share one opcode. Bit 10 marks a 64-bit dividend held in a register pair,
// printed high half first. Without it the dividend is 32 bits, and the pair names remainder and
// quotient.
void dasm_op_divl() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t ext = dasm_fetch16();
    const char* ea = dasm_ea_text(dasm_ea_field(), 2);
    char sign = (ext & 0x800) ? 's' : 'u';
    uint32_t dq = (ext >> 12) & 7, dr = ext & 7;
    // Test this bit before comparing the registers: equal numbers mean "no remainder wanted" only
    // for the 32-bit dividend. Extension word 0x1001 prints D1 alone, while 0x1002 prints D2:D1
    // with the "l" form.
    if (ext & 0x400)
        dasm_print("div%c.l  %s, D%u:D%u; (2+)", sign, ea, dr, dq);
    else if (dr == dq)
        dasm_print("div%c.l  %s, D%u; (2+)", sign, ea, dq);
    else
        dasm_print("div%cl.l %s, D%u:D%u; (2+)", sign, ea, dr, dq);
}

void dasm_op_mull() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    uint32_t ext = dasm_fetch16();
    const char* ea = dasm_ea_text(dasm_ea_field(), 2);
    char sign = (ext & 0x800) ? 's' : 'u';
    uint32_t dl = (ext >> 12) & 7, dh = ext & 7;
    // Bit 10 asks for the full 64-bit product, high register first. When it is clear the product
    // is cut to 32 bits, and the high register field is ignored.
    if (ext & 0x400)
        dasm_print("mul%c.l %s, D%u:D%u; (2+)", sign, ea, dh, dl);
    else
        dasm_print("mul%c.l  %s, D%u; (2+)", sign, ea, dl);
}

void dasm_op_extb() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("extb.l  D%u; (2+)", dasm_ry());
}

void dasm_op_link_l() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    // Size 2 reads a long displacement, the difference from the 68000 form. It is signed because a
    // frame is normally allocated with a negative value.
    dasm_print("link    A%u, %s; (2+)", dasm_ry(), dasm_signed_imm_text(2));
}

// Source register first, then destination, then the 16-bit adjustment word that follows the
// opcode. The three handlers after this one keep that order.
void dasm_op_pack_rr() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("pack    D%u, D%u, %s; (2+)", dasm_ry(), dasm_rx(), dasm_imm_text(1));
}
void dasm_op_pack_mm() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("pack    -(A%u), -(A%u), %s; (2+)", dasm_ry(), dasm_rx(), dasm_imm_text(1));
}
void dasm_op_unpk_rr() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("unpk    D%u, D%u, %s; (2+)", dasm_ry(), dasm_rx(), dasm_imm_text(1));
}
void dasm_op_unpk_mm() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("unpk    -(A%u), -(A%u), %s; (2+)", dasm_ry(), dasm_rx(), dasm_imm_text(1));
}

// The three trap forms differ in what follows the opcode: nothing, a word or a long. The operand
// has to be read, or the next instruction would be decoded from the middle of this one.
void dasm_op_trapcc() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("trap%-2s; (2+)", dasm_cc());
}
void dasm_op_trapcc_w() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("trap%-2s  %s; (2+)", dasm_cc(), dasm_imm_text(1));
}
void dasm_op_trapcc_l() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("trap%-2s  %s; (2+)", dasm_cc(), dasm_imm_text(2));
}

template <int S> void dasm_op_tst_020() {
    if (!dasm_gate(dasm_gate_020_up)) return;
    dasm_print("tst.%c   %s; (2+)", size_letter(S), dasm_ea_text(dasm_ea_field(), S));
}

void dasm_op_callm() {
    if (!dasm_gate(dasm_gate_020)) return;
    // The argument count is a byte immediate and precedes the extension words of the module
    // address.
    const char* imm = dasm_imm_text(0);
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    dasm_print("callm   %s, %s; (2)", imm, ea);
}

// Bit 3 selects an address register, so the low four opcode bits form one register number from D0
// to A7.
void dasm_op_rtm() {
    if (!dasm_gate(dasm_gate_020)) return;
    dasm_print("rtm     %c%u; (2+)", (dasm_opcode & 8) ? 'A' : 'D', dasm_opcode & 7);
}

// Shared by cinv and cpush. Opcode bits 7-6 select the caches and bits 4-3 the scope; 0xF4F8 has 3
// in both and prints cpusha with cache 3.
void cache_text(const char* name) {
    uint32_t cache = (dasm_opcode >> 6) & 3;
    uint32_t reg = dasm_ry();
    // The second letter of name decides between the two spellings, so a caller must pass "cinv" or
    // "cpush". The line and page scopes need an address register; the last one covers the whole
    // cache and prints none.
    switch ((dasm_opcode >> 3) & 3) {
        case 0: dasm_print("%s (illegal scope); (4)", name); break;
        case 1: dasm_print("%-8s%u, (A%u); (4)", name[1] == 'i' ? "cinvl" : "cpushl", cache, reg); break;
        case 2: dasm_print("%-8s%u, (A%u); (4)", name[1] == 'i' ? "cinvp" : "cpushp", cache, reg); break;
        default: dasm_print("%-8s%u; (4)", name[1] == 'i' ? "cinva" : "cpusha", cache); break;
    }
}

void dasm_op_cinv() {
    if (!dasm_gate(dasm_gate_040)) return;
    cache_text("cinv");
}
void dasm_op_cpush() {
    if (!dasm_gate(dasm_gate_040)) return;
    cache_text("cpush");
}

void dasm_op_move16_pp() {
    if (!dasm_gate(dasm_gate_040)) return;
    // The destination register does not fit in the opcode and comes from bits 14-12 of this word.
    // The four forms below carry a 32-bit absolute address instead.
    uint32_t ext = dasm_fetch16();
    dasm_print("move16  (A%u)+, (A%u)+; (4)", dasm_ry(), (ext >> 12) & 7);
}
void dasm_op_move16_pa() {
    if (!dasm_gate(dasm_gate_040)) return;
    dasm_print("move16  (A%u)+, %s; (4)", dasm_ry(), dasm_imm_text(2));
}
void dasm_op_move16_ap() {
    if (!dasm_gate(dasm_gate_040)) return;
    dasm_print("move16  %s, (A%u)+; (4)", dasm_imm_text(2), dasm_ry());
}
void dasm_op_move16_ia() {
    if (!dasm_gate(dasm_gate_040)) return;
    dasm_print("move16  (A%u), %s; (4)", dasm_ry(), dasm_imm_text(2));
}
void dasm_op_move16_ai() {
    if (!dasm_gate(dasm_gate_040)) return;
    dasm_print("move16  %s, (A%u); (4)", dasm_imm_text(2), dasm_ry());
}

void dasm_op_pflush_040() {
    if (!dasm_gate(dasm_gate_040)) return;
    // Bit 3 clear gives the "n" variant, which spares global entries. Bit 4 widens the flush to
    // all addresses: 0xF518 prints pflusha and 0xF510 pflushan.
    const char* n = (dasm_opcode & 8) ? "" : "n";
    if (dasm_opcode & 0x10)
        dasm_print("pflusha%s", n);
    else
        dasm_print("pflush%s(A%u)", n, dasm_ry());
}

}  // namespace

// Columns are the handler, the opcode mask, the value expected under it and a set of permitted
// addressing modes, zero where none is given. Some rows overlap: 0x60FF fits both the bcc row and
// the fully masked bra row, so the text depends on which row the lookup prefers. The null row
// marks the end.
const disasm_pattern dasm_rows_68010[] = {
    {dasm_op_bkpt, 0xFFF8, 0x4848, 0},
    {dasm_op_move_from_ccr, 0xFFC0, 0x42C0, 0xBF8},
    {dasm_op_movec, 0xFFFE, 0x4E7A, 0},
    {dasm_op_moves<0>, 0xFFC0, 0x0E00, 0x3F8},
    {dasm_op_moves<1>, 0xFFC0, 0x0E40, 0x3F8},
    {dasm_op_moves<2>, 0xFFC0, 0x0E80, 0x3F8},
    {dasm_op_rtd, 0xFFFF, 0x4E74, 0},
    {dasm_op_cmpi_pcrel<0>, 0xFFFF, 0x0C3A, 0},
    {dasm_op_cmpi_pcrel<0>, 0xFFFF, 0x0C3B, 0},
    {dasm_op_cmpi_pcrel<1>, 0xFFFF, 0x0C7A, 0},
    {dasm_op_cmpi_pcrel<1>, 0xFFFF, 0x0C7B, 0},
    {dasm_op_cmpi_pcrel<2>, 0xFFFF, 0x0CBA, 0},
    {dasm_op_cmpi_pcrel<2>, 0xFFFF, 0x0CBB, 0},
    {dasm_op_bcc_32, 0xF0FF, 0x60FF, 0},
    {dasm_op_bra_32, 0xFFFF, 0x60FF, 0},
    {dasm_op_bsr_32, 0xFFFF, 0x61FF, 0},
    {dasm_op_bitfield, 0xFFC0, 0xE8C0, 0xA7B},  // bftst
    {dasm_op_bitfield, 0xFFC0, 0xE9C0, 0xA7B},  // bfextu
    {dasm_op_bitfield, 0xFFC0, 0xEAC0, 0xA78},  // bfchg
    {dasm_op_bitfield, 0xFFC0, 0xEBC0, 0xA7B},  // bfexts
    {dasm_op_bitfield, 0xFFC0, 0xECC0, 0xA78},  // bfclr
    {dasm_op_bitfield, 0xFFC0, 0xEDC0, 0xA7B},  // bfffo
    {dasm_op_bitfield, 0xFFC0, 0xEEC0, 0xA78},  // bfset
    {dasm_op_bitfield, 0xFFC0, 0xEFC0, 0xA78},  // bfins
    {dasm_op_cas<0>, 0xFFC0, 0x0AC0, 0x3F8},
    {dasm_op_cas<1>, 0xFFC0, 0x0CC0, 0x3F8},
    {dasm_op_cas<2>, 0xFFC0, 0x0EC0, 0x3F8},
    {dasm_op_cas2<1>, 0xFFFF, 0x0CFC, 0},
    {dasm_op_cas2<2>, 0xFFFF, 0x0EFC, 0},
    {dasm_op_chk_l, 0xF1C0, 0x4100, 0xBFF},
    {dasm_op_chk2_cmp2<0>, 0xFFC0, 0x00C0, 0x27B},
    {dasm_op_chk2_cmp2<1>, 0xFFC0, 0x02C0, 0x27B},
    {dasm_op_chk2_cmp2<2>, 0xFFC0, 0x04C0, 0x27B},
    {dasm_op_divl, 0xFFC0, 0x4C40, 0xBFF},
    {dasm_op_mull, 0xFFC0, 0x4C00, 0xBFF},
    {dasm_op_extb, 0xFFF8, 0x49C0, 0},
    {dasm_op_link_l, 0xFFF8, 0x4808, 0},
    {dasm_op_pack_rr, 0xF1F8, 0x8140, 0},
    {dasm_op_pack_mm, 0xF1F8, 0x8148, 0},
    {dasm_op_unpk_rr, 0xF1F8, 0x8180, 0},
    {dasm_op_unpk_mm, 0xF1F8, 0x8188, 0},
    {dasm_op_trapcc, 0xF0FF, 0x50FC, 0},
    {dasm_op_trapcc_w, 0xF0FF, 0x50FA, 0},
    {dasm_op_trapcc_l, 0xF0FF, 0x50FB, 0},
    {dasm_op_tst_020<0>, 0xFFFF, 0x4A3A, 0},
    {dasm_op_tst_020<0>, 0xFFFF, 0x4A3B, 0},
    {dasm_op_tst_020<0>, 0xFFFF, 0x4A3C, 0},
    {dasm_op_tst_020<1>, 0xFFF8, 0x4A48, 0},
    {dasm_op_tst_020<1>, 0xFFFF, 0x4A7A, 0},
    {dasm_op_tst_020<1>, 0xFFFF, 0x4A7B, 0},
    {dasm_op_tst_020<1>, 0xFFFF, 0x4A7C, 0},
    {dasm_op_tst_020<2>, 0xFFF8, 0x4A88, 0},
    {dasm_op_tst_020<2>, 0xFFFF, 0x4ABA, 0},
    {dasm_op_tst_020<2>, 0xFFFF, 0x4ABB, 0},
    {dasm_op_tst_020<2>, 0xFFFF, 0x4ABC, 0},
    {dasm_op_callm, 0xFFC0, 0x06C0, 0x27B},
    {dasm_op_rtm, 0xFFF0, 0x06C0, 0},
    {dasm_op_cinv, 0xFF20, 0xF400, 0},
    {dasm_op_cpush, 0xFF20, 0xF420, 0},
    {dasm_op_move16_pp, 0xFFF8, 0xF620, 0},
    {dasm_op_move16_pa, 0xFFF8, 0xF600, 0},
    {dasm_op_move16_ap, 0xFFF8, 0xF608, 0},
    {dasm_op_move16_ia, 0xFFF8, 0xF610, 0},
    {dasm_op_move16_ai, 0xFFF8, 0xF618, 0},
    {dasm_op_pflush_040, 0xFFE0, 0xF500, 0},
    {nullptr, 0, 0, 0},
};
