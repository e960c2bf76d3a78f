// BTST, BCHG, BCLR, BSET (bit number in a register or an extension word)
// and MOVEP.
#include "m68k/interp/interp_internal.h"

namespace {

// Executes the bit instructions by turning a bit number into a mask, recording the masked bit in
// st.flag_not_z and then, for the changing kinds, writing the operand back. The kind, the origin
// of the bit number and the addressing form are template arguments, so bit_op settles them at
// compile time. patterns_bit registers one handler per form with an opcode pattern and clocks from
// bit_clocks. MOVEP is separate code that moves a data register to or from alternate bytes and
// leaves the flags alone.
enum bit_kind { bk_tst, bk_chg, bk_clr, bk_set };

// Meant for the three changing kinds: bk_tst would fall into the last branch and set the bit, so
// bit_op guards the call.
template <int kind> inline uint32_t bit_apply(uint32_t v, uint32_t mask) {
    if constexpr (kind == bk_chg) return v ^ mask;
    else if constexpr (kind == bk_clr) return v & ~mask;
    else return v | mask;
}

// Z is the tested bit before any change; the other flags stay.
template <int kind, bool is_static, int f> inline void bit_op() {
    // The bit number word comes before extension words of the address, so it must be fetched
    // first. It is a copy, which matters when one register is both bit number and target.
    uint32_t n = is_static ? fetch16() : st.regs[hi_reg()];
    if constexpr (f == f_dn) {
        uint32_t& d = st.regs[ea_reg()];
        // Registers take the number modulo 32, memory modulo 8: number 13 is bit 13 of Dn but bit
        // 5 of a byte.
        uint32_t mask = 1u << (n & 31);
        st.flag_not_z = d & mask;
        if constexpr (kind != bk_tst) d = bit_apply<kind>(d, mask);
    } else if constexpr (f == f_imm) {
        // A byte immediate fills the low half of its extension word.
        uint32_t v = fetch16() & 0xFF;
        st.flag_not_z = v & (1u << (n & 7));
    } else {
        // Computed once and reused for the write, since a second call would step (An)+ or -(An)
        // again.
        uint32_t a = ea_address<1, f>(ea_reg());
        uint32_t v = (f == f_pcd || f == f_pci) ? read_pcrel<1>(a) : read_mem<1>(a);
        uint32_t mask = 1u << (n & 7);
        st.flag_not_z = v & mask;
        if constexpr (kind != bk_tst) write_mem<1>(a, bit_apply<kind>(v, mask));
    }
}

}  // namespace

template <bool is_static, int f> void op_btst() { bit_op<bk_tst, is_static, f>(); }
template <bool is_static, int f> void op_bchg() { bit_op<bk_chg, is_static, f>(); }
template <bool is_static, int f> void op_bclr() { bit_op<bk_clr, is_static, f>(); }
template <bool is_static, int f> void op_bset() { bit_op<bk_set, is_static, f>(); }

// opmode 4 word in, 5 long in, 6 word out, 7 long out; every other byte.
template <int opmode> void op_movep() {
    // The displacement is signed: 0xFFFE addresses An - 2.
    uint32_t a = st.regs[8 + ea_reg()] + uint32_t(int32_t(int16_t(fetch16())));
    uint32_t& dx = st.regs[hi_reg()];
    if constexpr (opmode == 4) {
        uint32_t hi = read_mem<1>(a);
        uint32_t lo = read_mem<1>(a + 2);
        // The word form keeps the upper half of Dx.
        dx = (dx & 0xFFFF0000) | hi << 8 | lo;
    } else if constexpr (opmode == 5) {
        uint32_t v = 0;
        for (uint32_t k = 0; k < 8; k += 2) v = v << 8 | read_mem<1>(a + k);
        dx = v;
    } else if constexpr (opmode == 6) {
        // With Dx = 0x11223344 this stores 0x33 at a and 0x44 at a + 2.
        write_mem<1>(a, dx >> 8);
        write_mem<1>(a + 2, dx);
    } else {
        write_mem<1>(a, dx >> 24);
        write_mem<1>(a + 2, dx >> 16);
        write_mem<1>(a + 4, dx >> 8);
        write_mem<1>(a + 6, dx);
    }
}

namespace {

template <int... fs> struct forms {};

// Register forms have whole costs in dn, by source and kind. Memory forms add the address time to
// a base: a register-numbered BCLR starts at 8, plus 2 more on the 68010.
clk5 bit_clocks(int kind, bool is_static, int f) {
    constexpr int t020[ea_form_count] = {4, 0, 8, 8, 9, 9, 11, 8, 8, 9, 11, 6, 8, 9};
    int c68000;
    if (f == f_dn) {
        static const int dn[2][4] = {{6, 8, 10, 8}, {10, 12, 14, 12}};
        c68000 = dn[is_static][kind];
    } else {
        int base = kind == bk_tst ? (is_static ? 8 : 4) : (is_static ? 12 : 8);
        c68000 = base + ea_time_68000(1, f);
    }
    int c68010 = c68000 + ((kind == bk_clr && !is_static && f != f_dn) ? 2 : 0);
    return clk(c68000, c68010, t020[f]);
}

template <int kind, bool is_static, int f> constexpr opcode_handler bit_handler() {
    if constexpr (kind == bk_tst) return op_btst<is_static, f>;
    else if constexpr (kind == bk_chg) return op_bchg<is_static, f>;
    else if constexpr (kind == bk_clr) return op_bclr<is_static, f>;
    else return op_bset<is_static, f>;
}

template <int kind, bool is_static, int... fs> void add_bit_rows(forms<fs...>) {
    // A static BCLR gives 0x0800 | 2 << 6 = 0x0880. Static rows pass false for the register field
    // because bits 9-11 belong to their opcode.
    const uint32_t base = (is_static ? 0x0800 : 0x0100) | uint32_t(kind) << 6;
    (add_ea_pattern(bit_handler<kind, is_static, fs>(), base, fs, !is_static,
                    bit_clocks(kind, is_static, fs)),
     ...);
}

using alterable = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>;
using readable = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7, f_pcd, f_pci>;

}  // namespace

void patterns_bit() {
    add_bit_rows<bk_tst, false>(readable{});
    // An immediate operand exists just for BTST with the number in a register.
    add_bit_rows<bk_tst, false>(forms<f_imm>{});
    add_bit_rows<bk_tst, true>(readable{});
    add_bit_rows<bk_chg, false>(alterable{});
    add_bit_rows<bk_chg, true>(alterable{});
    add_bit_rows<bk_clr, false>(alterable{});
    add_bit_rows<bk_clr, true>(alterable{});
    add_bit_rows<bk_set, false>(alterable{});
    add_bit_rows<bk_set, true>(alterable{});
    // MOVEP occupies the address register mode of the register-numbered bit opcodes, which is why
    // the form lists above omit f_an.
    add_ea_pattern(op_movep<4>, 0x0100, f_an, true, clk(16, 16, 12));
    add_ea_pattern(op_movep<5>, 0x0140, f_an, true, clk(24, 24, 18));
    add_ea_pattern(op_movep<6>, 0x0180, f_an, true, clk(16, 16, 11));
    add_ea_pattern(op_movep<7>, 0x01C0, f_an, true, clk(24, 24, 17));
}
