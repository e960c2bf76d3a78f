// ADD, ADDA, ADDX, SUB, SUBA, SUBX, CMP, CMPA and CMPM.
#include "m68k/interp/interp_internal.h"

namespace {

// d + s + X or d - s - X; Z only ever cleared.
template <int sz, bool subtract> inline uint32_t extended_flags(uint32_t d, uint32_t s) {
    // X sits in bit 8 of flag_x; the other bits are garbage and must be masked off before the
    // arithmetic.
    const uint32_t x = (st.flag_x >> 8) & 1;
    const uint32_t r = subtract ? d - s - x : d + s + x;
    if constexpr (sz == 4) {
        st.flag_n = r >> 24;
        if constexpr (subtract) {
            st.flag_v = ((s ^ d) & (r ^ d)) >> 24;
            // A 32-bit result has no bit 32 to hold the borrow, so it is rebuilt from the top bits
            // of s, d and r. The shift by 23 moves bit 31 to bit 8, where flag_c is read.
            st.flag_c = ((s & r) | (~d & (s | r))) >> 23;
        } else {
            st.flag_v = ((s ^ r) & (d ^ r)) >> 24;
            st.flag_c = ((s & d) | (~r & (s | d))) >> 23;
        }
    } else {
        // The operands are zero-extended, so carry or borrow shows just above the operand: bit 8
        // for a byte, bit 16 for a word. Shifting a word by 8 brings sign and carry to bits 7 and
        // 8. For bytes, 0xFF + 0 + 1 = 0x100 sets C and returns 0.
        constexpr int sh = sz == 1 ? 0 : 8;
        st.flag_n = r >> sh;
        st.flag_v = (subtract ? ((s ^ d) & (r ^ d)) : ((s ^ r) & (d ^ r))) >> sh;
        st.flag_c = r >> sh;
    }
    st.flag_x = st.flag_c;
    // ORing lets a nonzero part clear Z but never lets a zero part set it, so after a multi-part
    // sum Z tells whether the whole was zero. Plain assignment would lose the earlier parts.
    st.flag_not_z |= r & size_mask<sz>();
    return r & size_mask<sz>();
}

// A byte through A7 steps it by 2.
template <int sz, bool a7> constexpr uint32_t x_step() { return sz == 1 && a7 ? 2 : sz; }

}  // namespace

// <ea>,Dx (to_memory false) and Dx,<ea> (to_memory true).
template <int sz, int f, bool to_memory> void op_add() {
    if constexpr (to_memory) {
        const uint32_t s = st.regs[hi_reg()] & size_mask<sz>();
        // modify_ea forms the address once and writes back what the lambda returns, so (An)+ and
        // -(An) step a single time.
        modify_ea<sz, f>([s](uint32_t d) { return add_flags<sz>(d, s); });
    } else {
        const uint32_t s = read_ea<sz, f>(ea_reg());
        const uint32_t x = hi_reg();
        // set_dn replaces only the low sz bytes; the upper part of Dx survives byte and word
        // operations.
        set_dn<sz>(x, add_flags<sz>(st.regs[x] & size_mask<sz>(), s));
    }
}
template <int sz, int f, bool to_memory> void op_sub() {
    if constexpr (to_memory) {
        const uint32_t s = st.regs[hi_reg()] & size_mask<sz>();
        modify_ea<sz, f>([s](uint32_t d) { return sub_flags<sz>(d, s); });
    } else {
        const uint32_t s = read_ea<sz, f>(ea_reg());
        const uint32_t x = hi_reg();
        set_dn<sz>(x, sub_flags<sz>(st.regs[x] & size_mask<sz>(), s));
    }
}
template <int sz, int f> void op_cmp() {
    const uint32_t s = read_ea<sz, f>(ea_reg());
    // with_x is false so that X is kept, and the difference is dropped because only the flags
    // matter.
    sub_flags<sz, false>(st.regs[hi_reg()] & size_mask<sz>(), s);
}

// Ax is read after the source has stepped its register.
template <int sz, int f> void op_adda() {
    // A word source is widened to 32 bits, so 0xFFFF adds -1 to the whole register; no flags
    // change. For ADDA.W (A0)+,A0 with A0 = 0x1000 and the word 4 there, A0 steps to 0x1002 and
    // ends at 0x1006.
    const uint32_t s = sign_extend<sz>(read_ea<sz, f>(ea_reg()));
    st.regs[8 + hi_reg()] += s;
}
template <int sz, int f> void op_suba() {
    const uint32_t s = sign_extend<sz>(read_ea<sz, f>(ea_reg()));
    st.regs[8 + hi_reg()] -= s;
}
template <int sz, int f> void op_cmpa() {
    const uint32_t s = sign_extend<sz>(read_ea<sz, f>(ea_reg()));
    // The comparison is 32 bits wide even for a word source: 0x8000 is compared as 0xFFFF8000.
    sub_flags<4, false>(st.regs[8 + hi_reg()], s);
}

template <int sz> void op_addx_reg() {
    const uint32_t x = hi_reg();
    // Dx is the destination operand and Dy the source; the order matters for op_subx_reg, which
    // computes Dx - Dy - X.
    set_dn<sz>(x, extended_flags<sz, false>(st.regs[x] & size_mask<sz>(), st.regs[ea_reg()] & size_mask<sz>()));
}
template <int sz> void op_subx_reg() {
    const uint32_t x = hi_reg();
    set_dn<sz>(x, extended_flags<sz, true>(st.regs[x] & size_mask<sz>(), st.regs[ea_reg()] & size_mask<sz>()));
}

// -(Ay),-(Ax): the source first, from the higher address when Ax = Ay.
template <int sz, bool subtract, bool ay7, bool ax7> inline void extended_memory() {
    // ay and ax may refer to the same register, so each step must be followed by its read before
    // the next step. With both at 0x1004 and long operands, the source comes from 0x1000, and the
    // destination is read and written at 0xFFC.
    uint32_t& ay = st.regs[8 + (ay7 ? 7 : ea_reg())];
    ay -= x_step<sz, ay7>();
    const uint32_t s = read_mem<sz>(ay);
    uint32_t& ax = st.regs[8 + (ax7 ? 7 : hi_reg())];
    ax -= x_step<sz, ax7>();
    const uint32_t d = read_mem<sz>(ax);
    write_mem<sz>(ax, extended_flags<sz, subtract>(d, s));
}
template <int sz, bool ay7, bool ax7> void op_addx_mem() { extended_memory<sz, false, ay7, ax7>(); }
template <int sz, bool ay7, bool ax7> void op_subx_mem() { extended_memory<sz, true, ay7, ax7>(); }

// (Ay)+,(Ax)+: the source first, from the lower address when Ax = Ay.
template <int sz, bool ay7, bool ax7> void op_cmpm() {
    uint32_t& ay = st.regs[8 + (ay7 ? 7 : ea_reg())];
    const uint32_t s = read_mem<sz>(ay);
    // Stepping before ax is read makes CMPM (A1)+,(A1)+ compare two neighbouring operands instead
    // of one with itself.
    ay += x_step<sz, ay7>();
    uint32_t& ax = st.regs[8 + (ax7 ? 7 : hi_reg())];
    const uint32_t d = read_mem<sz>(ax);
    ax += x_step<sz, ax7>();
    sub_flags<sz, false>(d, s);
}

namespace {

template <int... fs> struct forms {};

// Yields the size field in bits 6-7. The value 0xC0 is never returned; it marks the
// address-register opcodes in add_address_rows.
constexpr uint32_t size_bits(int sz) { return sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80; }

// Clocks of the <ea>,Dn forms: a base plus the operand's time; an
// immediate costs 2 more for ADD and SUB longs only.
int source_clocks(bool is_cmp, int sz, int f) {
    // ADD.L (d16,An) costs 6 + 8 + 4 = 18 clocks. A long immediate costs 6 + 8 + 2 = 16, or 14 for
    // CMP.
    if (sz == 4) {
        if (f == f_dn || f == f_an) return 6;
        return 6 + ea_time_68000(4, f) + (f == f_imm && !is_cmp ? 2 : 0);
    }
    return 4 + ea_time_68000(sz, f);
}
int adda_clocks(bool is_cmpa, int sz, int f) {
    if (sz == 4) {
        if (f == f_dn || f == f_an) return 6;
        return 6 + ea_time_68000(4, f) + (f == f_imm && !is_cmpa ? 2 : 0);
    }
    // The operand is timed as a word: from (An), ADDA.W costs 8 + 4 = 12 clocks and CMPA.W 6 + 4 =
    // 10.
    return (is_cmpa ? 6 : 8) + ea_time_68000(2, f);
}

// Each fold adds one row per form. ADD.W (An),Dn gets match 0xD050 with mask 0xF1F8, while the
// byte (A7)+ form gets mask 0xF1FF and so overrides the general (An)+ row.
template <int sz, int... fs> void add_source_rows(forms<fs...>) {
    (add_ea_pattern(op_add<sz, fs, false>, 0xD000 | size_bits(sz), fs, true, clk_all(source_clocks(false, sz, fs))), ...);
    (add_ea_pattern(op_sub<sz, fs, false>, 0x9000 | size_bits(sz), fs, true, clk_all(source_clocks(false, sz, fs))), ...);
    (add_ea_pattern(op_cmp<sz, fs>, 0xB000 | size_bits(sz), fs, true, clk_all(source_clocks(true, sz, fs))), ...);
}
// Bit 8 turns the direction round. The form lists must leave out f_dn and f_an, because with bit 8
// set those mode bits belong to the ADDX and SUBX rows.
template <int sz, int... fs> void add_memory_rows(forms<fs...>) {
    (add_ea_pattern(op_add<sz, fs, true>, 0xD100 | size_bits(sz), fs, true,
                    clk_all((sz == 4 ? 12 : 8) + ea_time_68000(sz, fs))),
     ...);
    (add_ea_pattern(op_sub<sz, fs, true>, 0x9100 | size_bits(sz), fs, true,
                    clk_all((sz == 4 ? 12 : 8) + ea_time_68000(sz, fs))),
     ...);
}
template <int sz, int... fs> void add_address_rows(forms<fs...>) {
    // Both values have 0xC0 in the size field; bit 8 then tells long from word.
    const uint32_t opm = sz == 2 ? 0x0C0 : 0x1C0;
    (add_ea_pattern(op_adda<sz, fs>, 0xD000 | opm, fs, true, clk_all(adda_clocks(false, sz, fs))), ...);
    (add_ea_pattern(op_suba<sz, fs>, 0x9000 | opm, fs, true, clk_all(adda_clocks(false, sz, fs))), ...);
    (add_ea_pattern(op_cmpa<sz, fs>, 0xB000 | opm, fs, true, clk_all(adda_clocks(true, sz, fs))), ...);
}

// Rows for the four register-7 variants of a byte -(Ay),-(Ax) or (Ay)+,(Ax)+
// handler; word and long forms have one row.
void add_xy_rows(uint32_t base, opcode_handler plain, opcode_handler ay7, opcode_handler ax7,
                 opcode_handler both, clk5 c) {
    // For ADDX.B the base is 0xD108 and the variants match 0xD10F, 0xDF08 and 0xDF0F. An opcode
    // with both registers 7 fits all four rows; the builder applies the 0xFFFF mask last, so the
    // handler for both wins.
    add_pattern(plain, 0xF1F8, base, c);
    // A null ay7 means there are no variants, and then ax7 and both are not looked at.
    if (!ay7) return;
    add_pattern(ay7, 0xF1FF, base | 7, c);
    add_pattern(ax7, 0xFFF8, base | 0x0E00, c);
    add_pattern(both, 0xFFFF, base | 0x0E07, c);
}

template <int sz> void add_extended_rows() {
    // Bit 8 is common to ADDX, SUBX and CMPM; bit 3, added in the bases below, selects the memory
    // forms.
    const uint32_t opm = 0x100 | size_bits(sz);
    add_pattern(op_addx_reg<sz>, 0xF1F8, 0xD000 | opm, clk_all(sz == 4 ? 8 : 4));
    add_pattern(op_subx_reg<sz>, 0xF1F8, 0x9000 | opm, clk_all(sz == 4 ? 8 : 4));
    const clk5 mem = clk_all(sz == 4 ? 30 : 18);
    const clk5 cmpm = clk_all(sz == 4 ? 20 : 12);
    // Only bytes need the A7 variants, since x_step returns sz for words and longs whatever the
    // register.
    if constexpr (sz == 1) {
        add_xy_rows(0xD008 | opm, op_addx_mem<1, false, false>, op_addx_mem<1, true, false>,
                    op_addx_mem<1, false, true>, op_addx_mem<1, true, true>, mem);
        add_xy_rows(0x9008 | opm, op_subx_mem<1, false, false>, op_subx_mem<1, true, false>,
                    op_subx_mem<1, false, true>, op_subx_mem<1, true, true>, mem);
        add_xy_rows(0xB008 | opm, op_cmpm<1, false, false>, op_cmpm<1, true, false>, op_cmpm<1, false, true>,
                    op_cmpm<1, true, true>, cmpm);
    } else {
        add_xy_rows(0xD008 | opm, op_addx_mem<sz, false, false>, nullptr, nullptr, nullptr, mem);
        add_xy_rows(0x9008 | opm, op_subx_mem<sz, false, false>, nullptr, nullptr, nullptr, mem);
        add_xy_rows(0xB008 | opm, op_cmpm<sz, false, false>, nullptr, nullptr, nullptr, cmpm);
    }
}

}  // namespace

// The byte lists drop f_an and add f_pi7 and f_pd7, which step A7 by 2. Word and long operands
// need no A7 forms, and the memory lists hold neither registers, immediates nor PC-relative forms.
void patterns_arith() {
    using byte_sources = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm, f_pi7, f_pd7>;
    using sources = forms<f_dn, f_an, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm>;
    using byte_memory = forms<f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>;
    using memory = forms<f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>;
    add_source_rows<1>(byte_sources{});
    add_source_rows<2>(sources{});
    add_source_rows<4>(sources{});
    add_memory_rows<1>(byte_memory{});
    add_memory_rows<2>(memory{});
    add_memory_rows<4>(memory{});
    // There is no byte call here: address-register arithmetic has word and long rows only.
    add_address_rows<2>(sources{});
    add_address_rows<4>(sources{});
    add_extended_rows<1>();
    add_extended_rows<2>();
    add_extended_rows<4>();
}
