// NEGX, CLR, NEG, NOT, TST, TAS, NBCD, EXT and SWAP.
#include <initializer_list>

#include "m68k/interp/interp_internal.h"

namespace {

// 0 - d - x with the flags of NEGX (sticky Z) or NEG.
template <int sz, bool extended> inline uint32_t negate(uint32_t d) {
    // X must be read before it is overwritten with the new carry below.
    const uint32_t x = extended ? (st.flag_x >> 8) & 1 : 0;
    const uint32_t r = 0 - d - x;
    if constexpr (sz == 4) {
        st.flag_n = r >> 24;
        st.flag_v = (d & r) >> 24;
        // A 32-bit result has no spare bit for the borrow, so it is rebuilt: there is one exactly
        // when d or r has bit 31 set. Shifting by 23 puts it in bit 8.
        st.flag_c = (d | r) >> 23;
    } else {
        constexpr int sh = sz == 1 ? 0 : 8;
        st.flag_n = r >> sh;
        st.flag_v = (d & r) >> sh;
        // For byte 0x01, r is 0xFFFFFFFF, so bit 8 is set and the stored byte is 0xFF. For a word,
        // bit 16 moves down to bit 8.
        st.flag_c = r >> sh;
    }
    st.flag_x = st.flag_c;
    // A zero result leaves Z as it was, so a chain of NEGX over a long number ends with Z set only
    // if every part was zero and Z was set beforehand.
    if constexpr (extended) st.flag_not_z |= r & size_mask<sz>();
    else st.flag_not_z = r & size_mask<sz>();
    return r & size_mask<sz>();
}

}  // namespace

template <int sz, int f> void op_negx() {
    modify_ea<sz, f>([](uint32_t d) { return negate<sz, true>(d); });
}
template <int sz, int f> void op_neg() {
    modify_ea<sz, f>([](uint32_t d) { return negate<sz, false>(d); });
}
template <int sz, int f> void op_not() {
    modify_ea<sz, f>([](uint32_t d) {
        uint32_t r = ~d & size_mask<sz>();
        flags_logic<sz>(r);
        return r;
    });
}
// Writes without reading the operand.
template <int sz, int f> void op_clr() {
    if constexpr (f == f_dn) set_dn<sz>(ea_reg(), 0);
    else write_mem<sz>(ea_address<sz, f>(ea_reg()), 0);
    // A zero flag_not_z means Z is set. X is not touched.
    st.flag_n = st.flag_not_z = st.flag_v = st.flag_c = 0;
}
template <int sz, int f> void op_tst() { flags_logic<sz>(read_ea<sz, f>(ea_reg())); }

// An ordinary read followed by an ordinary write.
template <int f> void op_tas() {
    modify_ea<1, f>([](uint32_t d) {
        // The flags describe the byte before bit 7 is set: an operand of 0 gives Z set and is
        // stored as 0x80.
        flags_logic<1>(d);
        return d | 0x80;
    });
}

// Decimal 0 - d - X. The operand is always written back, unchanged when
// the negation is zero with no borrow.
template <int f> void op_nbcd() {
    modify_ea<1, f>([](uint32_t s) {
        const uint32_t x = (st.flag_x >> 8) & 1;
        // These are the two cases where 0x9A - s - x is 0x9A in eight bits, whose bit 7 is the N
        // stored here. Z keeps its earlier value.
        if (s + x == 0 || s + x == 256) {
            st.flag_v = 0;
            st.flag_c = st.flag_x = 0;
            st.flag_n = 0x80;
            return s;
        }
        // Subtracting from 0x9A gives the tens complement, with a low digit of 0xA carried into
        // the high one. With X clear, 0x25 gives 0x75, while 0x30 gives 0x6A and then 0x70.
        const uint32_t u = (0x9A - s - x) & 0xFF;
        const uint32_t r = (u & 0x0F) == 0x0A ? ((u & 0xF0) + 0x10) & 0xFF : u;
        st.flag_c = st.flag_x = 0x100;
        st.flag_n = r;
        // Bit 7 is set when the digit adjustment turns the sign on, as when 0x20 gives 0x7A and
        // then 0x80.
        st.flag_v = ~u & r;
        st.flag_not_z |= r;
        return r;
    });
}

template <int sz> void op_ext() {
    const uint32_t y = ea_reg();
    // The word form extends the low byte (0x80 becomes 0xFF80); the long form extends the low word
    // and replaces the whole register.
    if constexpr (sz == 2) {
        uint32_t r = uint32_t(int32_t(int8_t(st.regs[y]))) & 0xFFFF;
        set_dn<2>(y, r);
        flags_logic<2>(r);
    } else {
        uint32_t r = uint32_t(int32_t(int16_t(st.regs[y])));
        st.regs[y] = r;
        flags_logic<4>(r);
    }
}

void op_swap() {
    uint32_t& d = st.regs[ea_reg()];
    d = d << 16 | d >> 16;
    flags_logic<4>(d);
}

namespace {

// The order must match bases in add_single_rows, which is indexed by these values.
enum single_kind { sg_negx, sg_clr, sg_neg, sg_not, sg_tst };

template <int kind, int sz, int f> constexpr opcode_handler single_handler() {
    if constexpr (kind == sg_negx) return op_negx<sz, f>;
    else if constexpr (kind == sg_clr) return op_clr<sz, f>;
    else if constexpr (kind == sg_neg) return op_neg<sz, f>;
    else if constexpr (kind == sg_not) return op_not<sz, f>;
    else return op_tst<sz, f>;
}

// Also the base for the memory forms of TAS, which add 8, and NBCD, which add 2.
constexpr int t020_neg[ea_form_count] = {2, 2, 8, 8, 9, 9, 11, 8, 8, 0, 0, 0, 8, 9};
constexpr int t020_tst[ea_form_count] = {2, 2, 6, 6, 7, 7, 9, 6, 6, 7, 9, 6, 6, 7};

clk5 single_clocks(int kind, int sz, int f) {
    const bool is_long = sz == 4;
    int c68000;
    if (kind == sg_tst) c68000 = f == f_dn ? 4 : 4 + ea_time_68000(sz, f);
    else if (f == f_dn) c68000 = is_long ? 6 : 4;
    else c68000 = (is_long ? 12 : 8) + ea_time_68000(sz, f);
    int c68010 = c68000;
    if (kind == sg_clr && f != f_dn) {
        // The 68010 clears memory without the read cycle's cost.
        constexpr int bw[ea_form_count] = {0, 0, 8, 8, 10, 12, 14, 12, 14, 0, 0, 0, 8, 10};
        // These totals include the address time, since they replace the whole sum.
        constexpr int l[ea_form_count] = {0, 0, 12, 12, 14, 16, 20, 16, 20, 0, 0, 0, 12, 14};
        c68010 = is_long ? l[f] : bw[f];
    }
    return clk(c68000, c68010, kind == sg_tst ? t020_tst[f] : t020_neg[f]);
}

template <int kind, int sz, int... fs> void add_single_rows() {
    constexpr uint32_t bases[5] = {0x4000, 0x4200, 0x4400, 0x4600, 0x4A00};
    constexpr uint32_t size_bits = sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80;
    (add_ea_pattern(single_handler<kind, sz, fs>(), bases[kind] | size_bits, fs, false,
                    single_clocks(kind, sz, fs)),
     ...);
}

template <int kind> void add_single_family() {
    // Only the byte rows list f_pi7 and f_pd7. On the 68000 a byte postincrement or predecrement
    // through A7 moves it by 2, not 1.
    add_single_rows<kind, 1, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>();
    add_single_rows<kind, 2, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
    add_single_rows<kind, 4, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
}

template <int... fs> void add_tas_nbcd_rows() {
    (add_ea_pattern(op_tas<fs>, 0x4AC0, fs, false,
                    clk(fs == f_dn ? 4 : 14 + ea_time_68000(1, fs), fs == f_dn ? 4 : 14 + ea_time_68000(1, fs),
                        fs == f_dn ? 4 : t020_neg[fs] + 8)),
     ...);
    (add_ea_pattern(op_nbcd<fs>, 0x4800, fs, false,
                    clk(fs == f_dn ? 6 : 8 + ea_time_68000(1, fs), fs == f_dn ? 6 : 8 + ea_time_68000(1, fs),
                        fs == f_dn ? 6 : t020_neg[fs] + 2)),
     ...);
}

}  // namespace

void patterns_single() {
    add_single_family<sg_negx>();
    add_single_family<sg_clr>();
    add_single_family<sg_neg>();
    add_single_family<sg_not>();
    add_single_family<sg_tst>();
    add_tas_nbcd_rows<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>();
    add_pattern(op_ext<2>, 0xFFF8, 0x4880, clk_all(4));
    add_pattern(op_ext<4>, 0xFFF8, 0x48C0, clk_all(4));
    add_pattern(op_swap, 0xFFF8, 0x4840, clk_all(4));
    // TST forms of later processors: illegal on the 68000.
    for (int sz : {2, 4}) {
        const uint32_t base = 0x4A00 | (sz == 2 ? 0x40 : 0x80);
        add_pattern(op_illegal, 0xFFF8, base | 0x08, clk(0, 0, t020_tst[f_an]));
    }
    for (int sz : {1, 2, 4}) {
        const uint32_t base = 0x4A00 | (sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80);
        // The form fills all six low bits, leaving no register field, so the mask covers the whole
        // opcode.
        for (int f : {f_pcd, f_pci, f_imm}) add_pattern(op_illegal, 0xFFFF, base | form_bits(f), clk(0, 0, t020_tst[f]));
    }
}
