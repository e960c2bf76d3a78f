// Texts of the 68000's own instruction set; printed alike for every CPU type.
// Operand texts are built into locals in stream order before the text is
// written, because the extension words must be read in that order.
#include "m68k/disasm/dasm_internal.h"

namespace {

// The index is the size code that the handlers also pass to dasm_ea_text: 0 byte, 1 word, 2 long.
// A 3 would yield the string's terminating zero; no row of the table lets one through.
constexpr char size_letter(int s) { return "bwl"[s]; }

// A word displacement counts from the address of its own extension word, so dasm_pc is copied
// before the fetch moves it on. The word is sign-extended and the sum wraps at 32 bits: 0xFFFE
// read at 0x1002 gives 0x1000.
uint32_t t16() {
    uint32_t at = dasm_pc;
    return at + static_cast<uint32_t>(static_cast<int16_t>(dasm_fetch16()));
}

// Arithmetic and logic.

template <int S> void dasm_op_add_er() {
    // The address text may read extension words, hence the local. dasm_rx takes the register from
    // bits 11-9, which the row's mask 0xF1C0 leaves free: 0xD243 is an add.w from D3 to D1.
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("add.%c   %s, D%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_add_re() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("add.%c   D%u, %s", size_letter(S), dasm_rx(), ea);
}
// Sizes 1 and 2 only, since address registers take no byte arithmetic. Bits 7-6 are 11 in both
// rows, and bit 8 tells word from long.
template <int S> void dasm_op_adda() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("adda.%c  %s, A%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_addi() {
    // The immediate stands in the stream before the destination's extension words. In the words
    // 0679 0001 0000 1234 (hexadecimal) the 1 is the immediate and the rest the long address
    // $1234; swapped calls would take each operand from the wrong words.
    const char* imm = dasm_signed_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("addi.%c  %s, %s", size_letter(S), imm, ea);
}
// The field that dasm_rx reads is a count here, not a register. It goes through a table because
// the 68000 encodes a count of 8 as 0.
template <int S> void dasm_op_addq() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("addq.%c  #%u, %s", size_letter(S), dasm_quick_values[dasm_rx()], ea);
}
// The source is the register in bits 2-0, the destination the one in bits 11-9, hence dasm_ry
// before dasm_rx. Both fit in the opcode, so nothing is fetched.
template <int S> void dasm_op_addx_rr() { dasm_print("addx.%c  D%u, D%u", size_letter(S), dasm_ry(), dasm_rx()); }
template <int S> void dasm_op_addx_mm() {
    dasm_print("addx.%c  -(A%u), -(A%u)", size_letter(S), dasm_ry(), dasm_rx());
}

// The sub, suba and subx rows are the add ones with 9 instead of D in the top four bits. subi
// differs from addi in bit 9, subq from addq in bit 8.
template <int S> void dasm_op_sub_er() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("sub.%c   %s, D%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_sub_re() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("sub.%c   D%u, %s", size_letter(S), dasm_rx(), ea);
}
template <int S> void dasm_op_suba() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("suba.%c  %s, A%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_subi() {
    const char* imm = dasm_signed_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("subi.%c  %s, %s", size_letter(S), imm, ea);
}
template <int S> void dasm_op_subq() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("subq.%c  #%u, %s", size_letter(S), dasm_quick_values[dasm_rx()], ea);
}
template <int S> void dasm_op_subx_rr() { dasm_print("subx.%c  D%u, D%u", size_letter(S), dasm_ry(), dasm_rx()); }
template <int S> void dasm_op_subx_mm() {
    dasm_print("subx.%c  -(A%u), -(A%u)", size_letter(S), dasm_ry(), dasm_rx());
}

// Compares only run towards the register. The patterns with bit 8 set, where add has its reverse
// form, belong to eor, cmpm and the long cmpa.
template <int S> void dasm_op_cmp() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("cmp.%c   %s, D%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_cmpa() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("cmpa.%c  %s, A%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_cmpi() {
    const char* imm = dasm_signed_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("cmpi.%c  %s, %s", size_letter(S), imm, ea);
}
template <int S> void dasm_op_cmpm() {
    dasm_print("cmpm.%c  (A%u)+, (A%u)+", size_letter(S), dasm_ry(), dasm_rx());
}

template <int S> void dasm_op_and_er() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("and.%c   %s, D%u", size_letter(S), ea, dasm_rx());
}
// abcd and exg lie inside this range: 0xC100, 0xC108, 0xC140, 0xC148 and 0xC188 also match an
// and_re row by mask and value. Their own rows fix bits 5-3 as well.
template <int S> void dasm_op_and_re() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("and.%c   D%u, %s", size_letter(S), dasm_rx(), ea);
}
// Logical immediates go through dasm_imm_text, those of addi, subi and cmpi through
// dasm_signed_imm_text. The reading order, immediate before address, is the same.
template <int S> void dasm_op_andi() {
    const char* imm = dasm_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("andi.%c  %s, %s", size_letter(S), imm, ea);
}
// The size argument follows the register's width, 0 for CCR and 1 for SR. The target is implied,
// so the row fixes all 16 opcode bits.
void dasm_op_andi_ccr() { dasm_print("andi    %s, CCR", dasm_imm_text(0)); }
void dasm_op_andi_sr() { dasm_print("andi    %s, SR", dasm_imm_text(1)); }

template <int S> void dasm_op_or_er() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("or.%c    %s, D%u", size_letter(S), ea, dasm_rx());
}
template <int S> void dasm_op_or_re() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("or.%c    D%u, %s", size_letter(S), dasm_rx(), ea);
}
template <int S> void dasm_op_ori() {
    const char* imm = dasm_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("ori.%c   %s, %s", size_letter(S), imm, ea);
}
void dasm_op_ori_ccr() { dasm_print("ori     %s, CCR", dasm_imm_text(0)); }
void dasm_op_ori_sr() { dasm_print("ori     %s, SR", dasm_imm_text(1)); }

template <int S> void dasm_op_eor() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("eor.%c   D%u, %s", size_letter(S), dasm_rx(), ea);
}
template <int S> void dasm_op_eori() {
    const char* imm = dasm_imm_text(S);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("eori.%c  %s, %s", size_letter(S), imm, ea);
}
void dasm_op_eori_ccr() { dasm_print("eori    %s, CCR", dasm_imm_text(0)); }
void dasm_op_eori_sr() { dasm_print("eori    %s, SR", dasm_imm_text(1)); }

// Multiply and divide read a word source, hence the fixed size 1. They fill the patterns with 11
// in bits 7-6, which the and and or rows leave free.
void dasm_op_muls() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 1);
    dasm_print("muls.w  %s, D%u", ea, dasm_rx());
}
void dasm_op_mulu() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 1);
    dasm_print("mulu.w  %s, D%u", ea, dasm_rx());
}
void dasm_op_divs() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 1);
    dasm_print("divs.w  %s, D%u", ea, dasm_rx());
}
void dasm_op_divu() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 1);
    dasm_print("divu.w  %s, D%u", ea, dasm_rx());
}

void dasm_op_abcd_rr() { dasm_print("abcd    D%u, D%u", dasm_ry(), dasm_rx()); }
void dasm_op_abcd_mm() { dasm_print("abcd    -(A%u), -(A%u)", dasm_ry(), dasm_rx()); }
void dasm_op_sbcd_rr() { dasm_print("sbcd    D%u, D%u", dasm_ry(), dasm_rx()); }
void dasm_op_sbcd_mm() { dasm_print("sbcd    -(A%u), -(A%u)", dasm_ry(), dasm_rx()); }
void dasm_op_nbcd() { dasm_print("nbcd    %s", dasm_ea_text(dasm_ea_field(), 0)); }

// One-operand instructions can call dasm_ea_text inside the argument list: it is the only argument
// that reads the stream, so the order of evaluation cannot mix up words.
template <int S> void dasm_op_neg() { dasm_print("neg.%c   %s", size_letter(S), dasm_ea_text(dasm_ea_field(), S)); }
template <int S> void dasm_op_negx() { dasm_print("negx.%c  %s", size_letter(S), dasm_ea_text(dasm_ea_field(), S)); }
template <int S> void dasm_op_not() { dasm_print("not.%c   %s", size_letter(S), dasm_ea_text(dasm_ea_field(), S)); }
template <int S> void dasm_op_clr() { dasm_print("clr.%c   %s", size_letter(S), dasm_ea_text(dasm_ea_field(), S)); }
template <int S> void dasm_op_tst() { dasm_print("tst.%c   %s", size_letter(S), dasm_ea_text(dasm_ea_field(), S)); }
void dasm_op_tas() { dasm_print("tas     %s", dasm_ea_text(dasm_ea_field(), 0)); }
// ext and swap match 13 bits inside wider ranges: 0x4880 and 0x48C0 are also the bases of movem,
// 0x4840 that of pea.
void dasm_op_ext_w() { dasm_print("ext.w   D%u", dasm_ry()); }
void dasm_op_ext_l() { dasm_print("ext.l   D%u", dasm_ry()); }
void dasm_op_swap() { dasm_print("swap    D%u", dasm_ry()); }
void dasm_op_chk_w() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 1);
    dasm_print("chk.w   %s, D%u", ea, dasm_rx());
}

// Bit operations: static forms take the bit number from a word read first.

const char* const bit_names[4] = {"btst", "bchg", "bclr", "bset"};

// Bits 7-6 choose among the four names, so one handler serves four rows: 0x0100 gives btst, 0x01C0
// bset. Bits 11-9 name the register that holds the bit number.
void dasm_op_bit_dynamic() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    dasm_print("%-8sD%u, %s", bit_names[(dasm_opcode >> 6) & 3], dasm_rx(), ea);
}
void dasm_op_bit_static() {
    const char* imm = dasm_imm_text(0);
    const char* ea = dasm_ea_text(dasm_ea_field(), 0);
    dasm_print("%-8s%s, %s", bit_names[(dasm_opcode >> 6) & 3], imm, ea);
}

// Shifts and rotates: the kind is bits 4-3 (register forms) or 10-9 (memory
// form), the direction bit 8.

const char* shift_name(uint32_t kind, uint32_t left) {
    // Right comes before left because a clear bit 8 means right. Both indexes are masked below, so
    // callers may pass the shifted opcode without cutting off its upper bits.
    static const char* const names[4][2] = {{"asr", "asl"}, {"lsr", "lsl"}, {"roxr", "roxl"}, {"ror", "rol"}};
    return names[kind & 3][left & 1];
}

// Holds one mnemonic at a time: the next shift_mnemonic_text call overwrites it. The longest text,
// such as roxr.w, takes 7 of the 8 bytes with its terminator.
char shift_mnemonic[8];
// Joins name and size into one string so that the callers' %-8s pads it as a whole and the
// operands start at column 8.
const char* shift_mnemonic_text(uint32_t kind, char size) {
    const char* name = shift_name(kind, dasm_opcode >> 8);
    int n = 0;
    while (name[n]) {
        shift_mnemonic[n] = name[n];
        n++;
    }
    shift_mnemonic[n++] = '.';
    shift_mnemonic[n++] = size;
    shift_mnemonic[n] = 0;
    return shift_mnemonic;
}

// In 0xE14B bits 4-3 are 1 and bit 8 is set, giving lsl; bits 7-6 are 1, giving w; the count field
// is 0, which stands for 8; bits 2-0 are 3. So it is lsl.w #8, D3.
void dasm_op_shift_imm() {
    const char* m = shift_mnemonic_text(dasm_opcode >> 3, size_letter((dasm_opcode >> 6) & 3));
    dasm_print("%-8s#%u, D%u", m, dasm_quick_values[dasm_rx()], dasm_ry());
}
// Bits 11-9 name the register holding the count here; bit 5 separates this form from the immediate
// one in the table.
void dasm_op_shift_reg() {
    const char* m = shift_mnemonic_text(dasm_opcode >> 3, size_letter((dasm_opcode >> 6) & 3));
    dasm_print("%-8sD%u, D%u", m, dasm_rx(), dasm_ry());
}
// The memory form has 11 in the size bits and its kind in bits 10-9. It shifts a word by one
// place, so the size is fixed and no count is printed.
void dasm_op_shift_mem() {
    const char* m = shift_mnemonic_text(dasm_opcode >> 9, 'w');
    dasm_print("%-8s%s", m, dasm_ea_text(dasm_ea_field(), 1));
}

// Data movement.

template <int S> void dasm_op_move() {
    // Source before destination, as their extension words follow each other in the stream. Both
    // texts are still in use at the print, so dasm_ea_text must not hand out the same buffer twice
    // in a row.
    const char* src = dasm_ea_text(dasm_ea_field(), S);
    // The destination field has register and mode the other way round, in bits 11-9 and 8-6; this
    // restores the usual order. For 0x3541 the parts are 0x28 and 2, so 0x2A: mode 5, register 2.
    const char* dst = dasm_ea_text(((dasm_opcode >> 3) & 0x38) | ((dasm_opcode >> 9) & 7), S);
    dasm_print("move.%c  %s, %s", size_letter(S), src, dst);
}
// A move whose destination mode is 1. The general move rows fix only the top four bits and match
// these opcodes too, so the longer mask has to win.
template <int S> void dasm_op_movea() {
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("movea.%c %s, A%u", size_letter(S), ea, dasm_rx());
}
void dasm_op_moveq() { dasm_print("moveq   #%s, D%u", dasm_signed_hex8(dasm_opcode), dasm_rx()); }
void dasm_op_move_to_ccr() { dasm_print("move    %s, CCR", dasm_ea_text(dasm_ea_field(), 0)); }
void dasm_op_move_to_sr() { dasm_print("move    %s, SR", dasm_ea_text(dasm_ea_field(), 1)); }
void dasm_op_move_from_sr() { dasm_print("move    SR, %s", dasm_ea_text(dasm_ea_field(), 1)); }
void dasm_op_move_to_usp() { dasm_print("move    A%u, USP", dasm_ry()); }
void dasm_op_move_from_usp() { dasm_print("move    USP, A%u", dasm_ry()); }

template <int S> void dasm_op_movem_predec() {
    // The register mask directly follows the opcode, ahead of any words of the address. For a
    // predecrement address the 68000 reverses it: bit 0 is A7 and bit 15 D0, whereas in the other
    // forms bit 0 is D0.
    const char* list = dasm_register_list(dasm_fetch16(), true);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("movem.%c %s, %s", size_letter(S), list, ea);
}
template <int S> void dasm_op_movem_re() {
    const char* list = dasm_register_list(dasm_fetch16(), false);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("movem.%c %s, %s", size_letter(S), list, ea);
}
template <int S> void dasm_op_movem_er() {
    // The mask is read first although its text is printed last: the stream order is the same in
    // both directions.
    const char* list = dasm_register_list(dasm_fetch16(), false);
    const char* ea = dasm_ea_text(dasm_ea_field(), S);
    dasm_print("movem.%c %s, %s", size_letter(S), ea, list);
}
template <int S> void dasm_op_movep_er() {
    // The displacement is the one extension word. Bit 7 of the opcode tells the two directions
    // apart, and the movep rows lie inside those of the dynamic bit operations.
    uint32_t disp = dasm_fetch16();
    dasm_print("movep.%c ($%x,A%u), D%u", size_letter(S), disp, dasm_ry(), dasm_rx());
}
template <int S> void dasm_op_movep_re() {
    uint32_t disp = dasm_fetch16();
    dasm_print("movep.%c D%u, ($%x,A%u)", size_letter(S), dasm_rx(), disp, dasm_ry());
}
void dasm_op_lea() {
    const char* ea = dasm_ea_text(dasm_ea_field(), 2);
    dasm_print("lea     %s, A%u", ea, dasm_rx());
}
void dasm_op_pea() { dasm_print("pea     %s", dasm_ea_text(dasm_ea_field(), 2)); }
// exg prints bits 11-9 first, the reverse of addx. In the mixed form they hold the data register.
void dasm_op_exg_dd() { dasm_print("exg     D%u, D%u", dasm_rx(), dasm_ry()); }
void dasm_op_exg_aa() { dasm_print("exg     A%u, A%u", dasm_rx(), dasm_ry()); }
void dasm_op_exg_da() { dasm_print("exg     D%u, A%u", dasm_rx(), dasm_ry()); }
void dasm_op_link() { dasm_print("link    A%u, %s", dasm_ry(), dasm_signed_imm_text(1)); }
void dasm_op_unlk() { dasm_print("unlk    A%u", dasm_ry()); }

// Program control.

uint32_t t8() { return dasm_pc + static_cast<uint32_t>(static_cast<int8_t>(dasm_opcode & 0xFF)); }

void dasm_op_bcc_8() { dasm_print("b%-2s     $%x", dasm_cc(), t8()); }
// A zero low byte means that the displacement is in the next word; the row's mask 0xF0FF tests for
// it. bcc_8 matches such an opcode too, so the longer mask must win.
void dasm_op_bcc_16() { dasm_print("b%-2s     $%x", dasm_cc(), t16()); }
void dasm_op_bra_8() { dasm_print("bra     $%x", t8()); }
void dasm_op_bra_16() { dasm_print("bra     $%x", t16()); }
void dasm_op_bsr_8() { dasm_print("bsr     $%x", t8()); }
void dasm_op_bsr_16() { dasm_print("bsr     $%x", t16()); }
void dasm_op_dbcc() { dasm_print("db%-2s    D%u, $%x", dasm_cc(), dasm_ry(), t16()); }
// Condition 1 never holds, so the loop ends by count alone. The dbcc row matches 0x51C8 as well.
void dasm_op_dbra() { dasm_print("dbra    D%u, $%x", dasm_ry(), t16()); }
// Condition codes 0 and 1 are real conditions here, while among the branches they are bra and bsr.
// %-2s keeps the operand at column 8 after a one-letter condition.
void dasm_op_scc() { dasm_print("s%-2s     %s", dasm_cc(), dasm_ea_text(dasm_ea_field(), 0)); }
void dasm_op_jmp() { dasm_print("jmp     %s", dasm_ea_text(dasm_ea_field(), 2)); }
void dasm_op_jsr() { dasm_print("jsr     %s", dasm_ea_text(dasm_ea_field(), 2)); }
void dasm_op_trap() { dasm_print("trap    #$%x", dasm_opcode & 15); }
void dasm_op_stop() { dasm_print("stop    %s", dasm_signed_imm_text(1)); }
void dasm_op_nop() { dasm_print("nop"); }
void dasm_op_reset() { dasm_print("reset"); }
void dasm_op_rte() { dasm_print("rte"); }
void dasm_op_rtr() { dasm_print("rtr"); }
void dasm_op_rts() { dasm_print("rts"); }
void dasm_op_trapv() { dasm_print("trapv"); }

}  // namespace

// These have external linkage, so code outside this file can name the move handlers, which the
// unnamed namespace hides. For move the opcode's own size code is 1 byte, 3 word, 2 long in bits
// 13-12, as the rows show, while the template argument keeps 0, 1, 2.
void dasm_op_move_b() { dasm_op_move<0>(); }
void dasm_op_move_w() { dasm_op_move<1>(); }
void dasm_op_move_l() { dasm_op_move<2>(); }

// Each row gives a handler, a mask, the value the masked opcode must equal, and a fourth value
// that is 0 where bits 5-0 are not a general address field. Rows overlap by mask and value, and
// position does not settle which applies: the wide bcc_8 precedes the narrower bra_8, but the
// narrow movem_predec precedes the wider movem_re. The table therefore suits a lookup that prefers
// the mask with more bits, and a new row can stand with its group. The null handler marks the end.
const disasm_pattern dasm_rows_68000[] = {
    // Arithmetic and logic.
    {dasm_op_add_er<0>, 0xF1C0, 0xD000, 0xBFF},
    {dasm_op_add_er<1>, 0xF1C0, 0xD040, 0xFFF},
    {dasm_op_add_er<2>, 0xF1C0, 0xD080, 0xFFF},
    {dasm_op_add_re<0>, 0xF1C0, 0xD100, 0x3F8},
    {dasm_op_add_re<1>, 0xF1C0, 0xD140, 0x3F8},
    {dasm_op_add_re<2>, 0xF1C0, 0xD180, 0x3F8},
    {dasm_op_adda<1>, 0xF1C0, 0xD0C0, 0xFFF},
    {dasm_op_adda<2>, 0xF1C0, 0xD1C0, 0xFFF},
    {dasm_op_addi<0>, 0xFFC0, 0x0600, 0xBF8},
    {dasm_op_addi<1>, 0xFFC0, 0x0640, 0xBF8},
    {dasm_op_addi<2>, 0xFFC0, 0x0680, 0xBF8},
    {dasm_op_addq<0>, 0xF1C0, 0x5000, 0xBF8},
    {dasm_op_addq<1>, 0xF1C0, 0x5040, 0xFF8},
    {dasm_op_addq<2>, 0xF1C0, 0x5080, 0xFF8},
    {dasm_op_addx_rr<0>, 0xF1F8, 0xD100, 0},
    {dasm_op_addx_rr<1>, 0xF1F8, 0xD140, 0},
    {dasm_op_addx_rr<2>, 0xF1F8, 0xD180, 0},
    {dasm_op_addx_mm<0>, 0xF1F8, 0xD108, 0},
    {dasm_op_addx_mm<1>, 0xF1F8, 0xD148, 0},
    {dasm_op_addx_mm<2>, 0xF1F8, 0xD188, 0},
    {dasm_op_sub_er<0>, 0xF1C0, 0x9000, 0xBFF},
    {dasm_op_sub_er<1>, 0xF1C0, 0x9040, 0xFFF},
    {dasm_op_sub_er<2>, 0xF1C0, 0x9080, 0xFFF},
    {dasm_op_sub_re<0>, 0xF1C0, 0x9100, 0x3F8},
    {dasm_op_sub_re<1>, 0xF1C0, 0x9140, 0x3F8},
    {dasm_op_sub_re<2>, 0xF1C0, 0x9180, 0x3F8},
    {dasm_op_suba<1>, 0xF1C0, 0x90C0, 0xFFF},
    {dasm_op_suba<2>, 0xF1C0, 0x91C0, 0xFFF},
    {dasm_op_subi<0>, 0xFFC0, 0x0400, 0xBF8},
    {dasm_op_subi<1>, 0xFFC0, 0x0440, 0xBF8},
    {dasm_op_subi<2>, 0xFFC0, 0x0480, 0xBF8},
    {dasm_op_subq<0>, 0xF1C0, 0x5100, 0xBF8},
    {dasm_op_subq<1>, 0xF1C0, 0x5140, 0xFF8},
    {dasm_op_subq<2>, 0xF1C0, 0x5180, 0xFF8},
    {dasm_op_subx_rr<0>, 0xF1F8, 0x9100, 0},
    {dasm_op_subx_rr<1>, 0xF1F8, 0x9140, 0},
    {dasm_op_subx_rr<2>, 0xF1F8, 0x9180, 0},
    {dasm_op_subx_mm<0>, 0xF1F8, 0x9108, 0},
    {dasm_op_subx_mm<1>, 0xF1F8, 0x9148, 0},
    {dasm_op_subx_mm<2>, 0xF1F8, 0x9188, 0},
    {dasm_op_cmp<0>, 0xF1C0, 0xB000, 0xBFF},
    {dasm_op_cmp<1>, 0xF1C0, 0xB040, 0xFFF},
    {dasm_op_cmp<2>, 0xF1C0, 0xB080, 0xFFF},
    {dasm_op_cmpa<1>, 0xF1C0, 0xB0C0, 0xFFF},
    {dasm_op_cmpa<2>, 0xF1C0, 0xB1C0, 0xFFF},
    {dasm_op_cmpi<0>, 0xFFC0, 0x0C00, 0xBF8},
    {dasm_op_cmpi<1>, 0xFFC0, 0x0C40, 0xBF8},
    {dasm_op_cmpi<2>, 0xFFC0, 0x0C80, 0xBF8},
    {dasm_op_cmpm<0>, 0xF1F8, 0xB108, 0},
    {dasm_op_cmpm<1>, 0xF1F8, 0xB148, 0},
    {dasm_op_cmpm<2>, 0xF1F8, 0xB188, 0},
    {dasm_op_and_er<0>, 0xF1C0, 0xC000, 0xBFF},
    {dasm_op_and_er<1>, 0xF1C0, 0xC040, 0xBFF},
    {dasm_op_and_er<2>, 0xF1C0, 0xC080, 0xBFF},
    {dasm_op_and_re<0>, 0xF1C0, 0xC100, 0x3F8},
    {dasm_op_and_re<1>, 0xF1C0, 0xC140, 0x3F8},
    {dasm_op_and_re<2>, 0xF1C0, 0xC180, 0x3F8},
    {dasm_op_andi<0>, 0xFFC0, 0x0200, 0xBF8},
    {dasm_op_andi<1>, 0xFFC0, 0x0240, 0xBF8},
    {dasm_op_andi<2>, 0xFFC0, 0x0280, 0xBF8},
    {dasm_op_andi_ccr, 0xFFFF, 0x023C, 0},
    {dasm_op_andi_sr, 0xFFFF, 0x027C, 0},
    {dasm_op_or_er<0>, 0xF1C0, 0x8000, 0xBFF},
    {dasm_op_or_er<1>, 0xF1C0, 0x8040, 0xBFF},
    {dasm_op_or_er<2>, 0xF1C0, 0x8080, 0xBFF},
    {dasm_op_or_re<0>, 0xF1C0, 0x8100, 0x3F8},
    {dasm_op_or_re<1>, 0xF1C0, 0x8140, 0x3F8},
    {dasm_op_or_re<2>, 0xF1C0, 0x8180, 0x3F8},
    {dasm_op_ori<0>, 0xFFC0, 0x0000, 0xBF8},
    {dasm_op_ori<1>, 0xFFC0, 0x0040, 0xBF8},
    {dasm_op_ori<2>, 0xFFC0, 0x0080, 0xBF8},
    {dasm_op_ori_ccr, 0xFFFF, 0x003C, 0},
    {dasm_op_ori_sr, 0xFFFF, 0x007C, 0},
    {dasm_op_eor<0>, 0xF1C0, 0xB100, 0xBF8},
    {dasm_op_eor<1>, 0xF1C0, 0xB140, 0xBF8},
    {dasm_op_eor<2>, 0xF1C0, 0xB180, 0xBF8},
    {dasm_op_eori<0>, 0xFFC0, 0x0A00, 0xBF8},
    {dasm_op_eori<1>, 0xFFC0, 0x0A40, 0xBF8},
    {dasm_op_eori<2>, 0xFFC0, 0x0A80, 0xBF8},
    {dasm_op_eori_ccr, 0xFFFF, 0x0A3C, 0},
    {dasm_op_eori_sr, 0xFFFF, 0x0A7C, 0},
    {dasm_op_muls, 0xF1C0, 0xC1C0, 0xBFF},
    {dasm_op_mulu, 0xF1C0, 0xC0C0, 0xBFF},
    {dasm_op_divs, 0xF1C0, 0x81C0, 0xBFF},
    {dasm_op_divu, 0xF1C0, 0x80C0, 0xBFF},
    {dasm_op_abcd_rr, 0xF1F8, 0xC100, 0},
    {dasm_op_abcd_mm, 0xF1F8, 0xC108, 0},
    {dasm_op_sbcd_rr, 0xF1F8, 0x8100, 0},
    {dasm_op_sbcd_mm, 0xF1F8, 0x8108, 0},
    {dasm_op_nbcd, 0xFFC0, 0x4800, 0xBF8},
    {dasm_op_neg<0>, 0xFFC0, 0x4400, 0xBF8},
    {dasm_op_neg<1>, 0xFFC0, 0x4440, 0xBF8},
    {dasm_op_neg<2>, 0xFFC0, 0x4480, 0xBF8},
    {dasm_op_negx<0>, 0xFFC0, 0x4000, 0xBF8},
    {dasm_op_negx<1>, 0xFFC0, 0x4040, 0xBF8},
    {dasm_op_negx<2>, 0xFFC0, 0x4080, 0xBF8},
    {dasm_op_not<0>, 0xFFC0, 0x4600, 0xBF8},
    {dasm_op_not<1>, 0xFFC0, 0x4640, 0xBF8},
    {dasm_op_not<2>, 0xFFC0, 0x4680, 0xBF8},
    {dasm_op_clr<0>, 0xFFC0, 0x4200, 0xBF8},
    {dasm_op_clr<1>, 0xFFC0, 0x4240, 0xBF8},
    {dasm_op_clr<2>, 0xFFC0, 0x4280, 0xBF8},
    {dasm_op_tst<0>, 0xFFC0, 0x4A00, 0xBF8},
    {dasm_op_tst<1>, 0xFFC0, 0x4A40, 0xBF8},
    {dasm_op_tst<2>, 0xFFC0, 0x4A80, 0xBF8},
    {dasm_op_tas, 0xFFC0, 0x4AC0, 0xBF8},
    {dasm_op_ext_w, 0xFFF8, 0x4880, 0},
    {dasm_op_ext_l, 0xFFF8, 0x48C0, 0},
    {dasm_op_swap, 0xFFF8, 0x4840, 0},
    {dasm_op_chk_w, 0xF1C0, 0x4180, 0xBFF},

    // Bit operations: dynamic and static form of each.
    {dasm_op_bit_dynamic, 0xF1C0, 0x0100, 0xBFF},
    {dasm_op_bit_static, 0xFFC0, 0x0800, 0xBFB},
    {dasm_op_bit_dynamic, 0xF1C0, 0x0140, 0xBF8},
    {dasm_op_bit_static, 0xFFC0, 0x0840, 0xBF8},
    {dasm_op_bit_dynamic, 0xF1C0, 0x0180, 0xBF8},
    {dasm_op_bit_static, 0xFFC0, 0x0880, 0xBF8},
    {dasm_op_bit_dynamic, 0xF1C0, 0x01C0, 0xBF8},
    {dasm_op_bit_static, 0xFFC0, 0x08C0, 0xBF8},

    // Shifts and rotates: immediate count, register count, memory.
#define SHIFT_ROWS(imm, reg, mem)                                                                  \
    {dasm_op_shift_imm, 0xF1F8, imm, 0}, {dasm_op_shift_imm, 0xF1F8, imm + 0x40, 0},              \
        {dasm_op_shift_imm, 0xF1F8, imm + 0x80, 0}, {dasm_op_shift_reg, 0xF1F8, reg, 0},           \
        {dasm_op_shift_reg, 0xF1F8, reg + 0x40, 0}, {dasm_op_shift_reg, 0xF1F8, reg + 0x80, 0},    \
        {dasm_op_shift_mem, 0xFFC0, mem, 0x3F8}
    SHIFT_ROWS(0xE000, 0xE020, 0xE0C0),  // asr
    SHIFT_ROWS(0xE100, 0xE120, 0xE1C0),  // asl
    SHIFT_ROWS(0xE008, 0xE028, 0xE2C0),  // lsr
    SHIFT_ROWS(0xE108, 0xE128, 0xE3C0),  // lsl
    SHIFT_ROWS(0xE010, 0xE030, 0xE4C0),  // roxr
    SHIFT_ROWS(0xE110, 0xE130, 0xE5C0),  // roxl
    SHIFT_ROWS(0xE018, 0xE038, 0xE6C0),  // ror
    SHIFT_ROWS(0xE118, 0xE138, 0xE7C0),  // rol
#undef SHIFT_ROWS

    // Data movement.
    {dasm_op_move_b, 0xF000, 0x1000, 0xBFF},
    {dasm_op_move_w, 0xF000, 0x3000, 0xFFF},
    {dasm_op_move_l, 0xF000, 0x2000, 0xFFF},
    {dasm_op_movea<1>, 0xF1C0, 0x3040, 0xFFF},
    {dasm_op_movea<2>, 0xF1C0, 0x2040, 0xFFF},
    {dasm_op_moveq, 0xF100, 0x7000, 0},
    {dasm_op_move_to_ccr, 0xFFC0, 0x44C0, 0xBFF},
    {dasm_op_move_to_sr, 0xFFC0, 0x46C0, 0xBFF},
    {dasm_op_move_from_sr, 0xFFC0, 0x40C0, 0xBF8},
    {dasm_op_move_to_usp, 0xFFF8, 0x4E60, 0},
    {dasm_op_move_from_usp, 0xFFF8, 0x4E68, 0},
    {dasm_op_movem_predec<1>, 0xFFF8, 0x48A0, 0},
    {dasm_op_movem_predec<2>, 0xFFF8, 0x48E0, 0},
    {dasm_op_movem_re<1>, 0xFFC0, 0x4880, 0x2F8},
    {dasm_op_movem_re<2>, 0xFFC0, 0x48C0, 0x2F8},
    {dasm_op_movem_er<1>, 0xFFC0, 0x4C80, 0x37B},
    {dasm_op_movem_er<2>, 0xFFC0, 0x4CC0, 0x37B},
    {dasm_op_movep_er<1>, 0xF1F8, 0x0108, 0},
    {dasm_op_movep_er<2>, 0xF1F8, 0x0148, 0},
    {dasm_op_movep_re<1>, 0xF1F8, 0x0188, 0},
    {dasm_op_movep_re<2>, 0xF1F8, 0x01C8, 0},
    {dasm_op_lea, 0xF1C0, 0x41C0, 0x27B},
    {dasm_op_pea, 0xFFC0, 0x4840, 0x27B},
    {dasm_op_exg_dd, 0xF1F8, 0xC140, 0},
    {dasm_op_exg_aa, 0xF1F8, 0xC148, 0},
    {dasm_op_exg_da, 0xF1F8, 0xC188, 0},
    {dasm_op_link, 0xFFF8, 0x4E50, 0},
    {dasm_op_unlk, 0xFFF8, 0x4E58, 0},

    // Program control.
    {dasm_op_bcc_8, 0xF000, 0x6000, 0},
    {dasm_op_bcc_16, 0xF0FF, 0x6000, 0},
    {dasm_op_bra_8, 0xFF00, 0x6000, 0},
    {dasm_op_bra_16, 0xFFFF, 0x6000, 0},
    {dasm_op_bsr_8, 0xFF00, 0x6100, 0},
    {dasm_op_bsr_16, 0xFFFF, 0x6100, 0},
    {dasm_op_dbcc, 0xF0F8, 0x50C8, 0},
    {dasm_op_dbra, 0xFFF8, 0x51C8, 0},
    {dasm_op_scc, 0xF0C0, 0x50C0, 0xBF8},
    {dasm_op_jmp, 0xFFC0, 0x4EC0, 0x27B},
    {dasm_op_jsr, 0xFFC0, 0x4E80, 0x27B},
    {dasm_op_trap, 0xFFF0, 0x4E40, 0},
    {dasm_op_stop, 0xFFFF, 0x4E72, 0},
    {dasm_op_nop, 0xFFFF, 0x4E71, 0},
    {dasm_op_reset, 0xFFFF, 0x4E70, 0},
    {dasm_op_rte, 0xFFFF, 0x4E73, 0},
    {dasm_op_rtr, 0xFFFF, 0x4E77, 0},
    {dasm_op_rts, 0xFFFF, 0x4E75, 0},
    {dasm_op_trapv, 0xFFFF, 0x4E76, 0},

    // Data words.
    {dasm_illegal, 0xFFFF, 0x4AFC, 0},
    {dasm_op_line_a, 0xF000, 0xA000, 0},
    {dasm_op_line_f, 0xF000, 0xF000, 0},
    {nullptr, 0, 0, 0},
};
