// ORI, ANDI, SUBI, ADDI, EORI, CMPI and the CCR/SR forms of ORI, ANDI, EORI.
#include "m68k/interp/interp_internal.h"

namespace {

// Combines an immediate operand from the instruction stream with a register, memory or the status
// register. The immediate precedes any extension words of the destination, so handlers fetch it
// before they touch the address. Results and flags then come from modify_ea with a lambda, except
// in CMPI, which stores nothing. patterns_immediate lays the operations out by size and form, with
// the CCR and SR variants as single fixed opcodes.
template <int sz> inline uint32_t immediate() {
    if constexpr (sz == 1) return fetch16() & 0xFF;
    else if constexpr (sz == 2) return fetch16();
    else return fetch32();
}

// The operation arrives as a lambda. Its result is cut to the operand size before flags_logic sees
// it, and the same value is handed to modify_ea to store.
template <int sz, int f, typename op_t> inline void logic_immediate(op_t op) {
    uint32_t s = immediate<sz>();
    modify_ea<sz, f>([s, op](uint32_t d) {
        uint32_t r = op(d, s) & size_mask<sz>();
        flags_logic<sz>(r);
        return r;
    });
}

}  // namespace

template <int sz, int f> void op_ori() {
    logic_immediate<sz, f>([](uint32_t d, uint32_t s) { return d | s; });
}
template <int sz, int f> void op_andi() {
    logic_immediate<sz, f>([](uint32_t d, uint32_t s) { return d & s; });
}
template <int sz, int f> void op_eori() {
    logic_immediate<sz, f>([](uint32_t d, uint32_t s) { return d ^ s; });
}
template <int sz, int f> void op_addi() {
    // Fetched outside the lambda, because modify_ea may itself consume extension words that follow
    // the immediate.
    uint32_t s = immediate<sz>();
    modify_ea<sz, f>([s](uint32_t d) { return add_flags<sz>(d, s); });
}
template <int sz, int f> void op_subi() {
    uint32_t s = immediate<sz>();
    modify_ea<sz, f>([s](uint32_t d) { return sub_flags<sz>(d, s); });
}
template <int sz, int f> void op_cmpi() {
    uint32_t s = immediate<sz>();
    uint32_t d;
    if constexpr (f == f_dn) d = st.regs[ea_reg()] & size_mask<sz>();
    else d = read_mem<sz>(ea_address<sz, f>(ea_reg()));
    // The difference is dropped. The extra false sets this call apart from SUBI, as a compare on
    // this processor leaves X alone.
    sub_flags<sz, false>(d, s);
}

// The upper byte of the extension word is ignored. Codes of 0x04 with an operand of 0x11 become
// 0x15. No privilege is needed for the CCR forms.
void op_ori_to_ccr() { unpack_ccr(compose_ccr() | (fetch16() & 0xFF)); }
void op_andi_to_ccr() { unpack_ccr(compose_ccr() & (fetch16() & 0xFF)); }
void op_eori_to_ccr() { unpack_ccr(compose_ccr() ^ (fetch16() & 0xFF)); }

void op_ori_to_sr() {
    // Checked before the fetch, so a refused instruction has not consumed its operand word.
    if (!st.sr_s) return raise_privilege_violation();
    uint32_t e = fetch16();
    write_sr(interp_compose_sr() | e);
}
void op_andi_to_sr() {
    if (!st.sr_s) return raise_privilege_violation();
    uint32_t e = fetch16();
    // An operand of 0xDFFF clears just S, bit 13, and drops to user mode; write_sr gets the full
    // new value to act on.
    write_sr(interp_compose_sr() & e);
}
void op_eori_to_sr() {
    if (!st.sr_s) return raise_privilege_violation();
    uint32_t e = fetch16();
    write_sr(interp_compose_sr() ^ e);
}

namespace {

// Selects timing alone; opcodes and handlers are paired in add_immediate_rows.
enum imm_op { io_or, io_and, io_sub, io_add, io_eor, io_cmp };

clk5 immediate_clocks(imm_op op, int sz, int f) {
    constexpr int t020_alu[ea_form_count] = {2, 0, 8, 8, 9, 9, 11, 8, 8, 0, 0, 0, 8, 9};
    constexpr int t020_cmp[ea_form_count] = {2, 0, 6, 6, 7, 7, 9, 6, 6, 0, 0, 0, 6, 7};
    int c68000, c68010;
    if (op == io_cmp) {
        // CMPI writes nothing back, so a long in memory starts from 12 where the other operations
        // start from 20.
        c68000 = f == f_dn ? (sz == 4 ? 14 : 8) : (sz == 4 ? 12 : 8) + ea_time_68000(sz, f);
        c68010 = (f == f_dn && sz == 4) ? 12 : c68000;
    } else {
        // A long in Dn costs 16, or 14 for ANDI. The 68010 brings the others down to 14 as well.
        if (f == f_dn) c68000 = sz == 4 ? (op == io_and ? 14 : 16) : 8;
        else c68000 = (sz == 4 ? 20 : 12) + ea_time_68000(sz, f);
        c68010 = (f == f_dn && sz == 4 && op != io_and) ? 14 : c68000;
    }
    return clk(c68000, c68010, op == io_cmp ? t020_cmp[f] : t020_alu[f]);
}

template <int sz, int f> void add_immediate_rows() {
    constexpr uint32_t size_bits = sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80;
    // Bits 9-11 name the operation here, not a register, hence the false argument in these rows.
    add_ea_pattern(op_ori<sz, f>, 0x0000 | size_bits, f, false, immediate_clocks(io_or, sz, f));
    add_ea_pattern(op_andi<sz, f>, 0x0200 | size_bits, f, false, immediate_clocks(io_and, sz, f));
    add_ea_pattern(op_subi<sz, f>, 0x0400 | size_bits, f, false, immediate_clocks(io_sub, sz, f));
    add_ea_pattern(op_addi<sz, f>, 0x0600 | size_bits, f, false, immediate_clocks(io_add, sz, f));
    add_ea_pattern(op_eori<sz, f>, 0x0A00 | size_bits, f, false, immediate_clocks(io_eor, sz, f));
    add_ea_pattern(op_cmpi<sz, f>, 0x0C00 | size_bits, f, false, immediate_clocks(io_cmp, sz, f));
}

template <int sz, int... fs> void add_immediate_forms() { (add_immediate_rows<sz, fs>(), ...); }

}  // namespace

void patterns_immediate() {
    add_immediate_forms<1, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>();
    add_immediate_forms<2, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
    add_immediate_forms<4, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
    const clk5 ccr = clk(20, 16, 12);
    // These opcodes use the immediate mode as destination, 0x3C in the low six bits, which the
    // form lists above leave free. The byte size means CCR and the word size, as in 0x007C, means
    // SR.
    add_pattern(op_ori_to_ccr, 0xFFFF, 0x003C, ccr);
    add_pattern(op_andi_to_ccr, 0xFFFF, 0x023C, ccr);
    add_pattern(op_eori_to_ccr, 0xFFFF, 0x0A3C, ccr);
    add_pattern(op_ori_to_sr, 0xFFFF, 0x007C, ccr);
    add_pattern(op_andi_to_sr, 0xFFFF, 0x027C, ccr);
    add_pattern(op_eori_to_sr, 0xFFFF, 0x0A7C, ccr);
}
