// LEA, PEA, MOVEM, LINK and UNLK.
#include "m68k/interp/interp_internal.h"

// The full 32-bit address; nothing is accessed.
template <int f> void op_lea() { st.regs[8 + hi_reg()] = ea_address<4, f>(ea_reg()); }

// The address is formed before push32 lowers A7, so PEA (A7) pushes the old A7.
template <int f> void op_pea() { push32(ea_address<4, f>(ea_reg())); }

namespace {
// The cost per register is a power of two: with a shift of 2, three registers take 12 clocks. An
// empty list costs nothing beyond the base clocks.
inline void charge_movem(int sz, uint32_t count) {
    st.remaining_clocks -=
        int32_t(count << st.extra_clock_constants[sz == 2 ? xc_movem_word_shift : xc_movem_long_shift]);
}
}  // namespace

template <int sz, int f> void op_movem_to_mem() {
    // The register list comes first in the instruction stream, so it must be fetched before
    // ea_address reads any extension words.
    const uint32_t list = fetch16();
    uint32_t count = 0;
    if constexpr (f == f_pd) {
        // The list is reversed: bit i names register 15 - i, stored at
        // descending addresses; An itself is stored with its old value.
        const uint32_t r = 8 + ea_reg();
        // The loop steps a local copy; An is written only after the last store, which is what
        // keeps its old value available for the list.
        uint32_t a = st.regs[r];
        for (uint32_t i = 0; i < 16; ++i) {
            if (!(list >> i & 1)) continue;
            const uint32_t v = st.regs[15 - i];
            if constexpr (sz == 2) {
                a -= 2;
                write_mem<2>(a, v);
            } else {
                // A long goes out as two words, low half first, so the writes keep descending.
                // write_mem<2> drops the upper half of v.
                write_mem<2>(a - 2, v);
                write_mem<2>(a - 4, v >> 16);
                a -= 4;
            }
            ++count;
        }
        st.regs[r] = a;
    } else {
        // Here bit i names register i and addresses ascend. An is not stepped.
        uint32_t a = ea_address<sz, f>(ea_reg());
        for (uint32_t i = 0; i < 16; ++i) {
            if (!(list >> i & 1)) continue;
            write_mem<sz>(a, st.regs[i]);
            a += sz;
            ++count;
        }
    }
    charge_movem(sz, count);
}

template <int sz, int f> void op_movem_to_reg() {
    const uint32_t list = fetch16();
    const uint32_t r = ea_reg();
    // For (An)+ the address is taken without ea_address, which would step An by a single operand.
    uint32_t a = f == f_pi ? st.regs[8 + r] : ea_address<sz, f>(r);
    uint32_t count = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (!(list >> i & 1)) continue;
        const uint32_t v = (f == f_pcd || f == f_pci) ? read_pcrel<sz>(a) : read_mem<sz>(a);
        // A word load fills the whole register, data registers included: 0x8000 becomes
        // 0xFFFF8000. The address is already in a, so loading the base register does not disturb
        // later reads.
        st.regs[i] = sign_extend<sz>(v);
        a += sz;
        ++count;
    }
    // Written after the loop, so the final address wins over a value loaded into An from the list.
    if constexpr (f == f_pi) st.regs[8 + r] = a;
    charge_movem(sz, count);
}

// With A7 = 0x1000 and a displacement of -8, the old An is stored at 0xFFC, An becomes 0xFFC and
// A7 ends at 0xFF4.
void op_link() {
    uint32_t& an = st.regs[8 + ea_reg()];
    push32(an);
    an = st.regs[15];
    st.regs[15] += uint32_t(int32_t(int16_t(fetch16())));
}
// LINK A7 stores the already decremented A7.
void op_link_a7() {
    st.regs[15] -= 4;
    write_mem<4>(st.regs[15], st.regs[15]);
    st.regs[15] += uint32_t(int32_t(int16_t(fetch16())));
}
void op_unlk() {
    uint32_t& an = st.regs[8 + ea_reg()];
    // Kept in a local because the frame address is needed both for the new A7 and for the read
    // that replaces An.
    const uint32_t old = an;
    st.regs[15] = old + 4;
    an = read_mem<4>(old);
}
// The loaded value itself becomes A7, so no step past the popped long is needed.
void op_unlk_a7() { st.regs[15] = read_mem<4>(st.regs[15]); }

namespace {

template <int... fs> struct forms {};

// These tables are indexed by ea_form; a 0 stands at forms that get no row. The 68000 figures also
// serve the 68010.
constexpr int lea_68000[ea_form_count] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0, 0, 0};
constexpr int lea_68020[ea_form_count] = {0, 0, 6, 0, 0, 7, 9, 6, 6, 7, 9, 0, 0, 0};
constexpr int pea_68000[ea_form_count] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0, 0, 0};
constexpr int pea_68020[ea_form_count] = {0, 0, 9, 0, 0, 10, 12, 9, 9, 10, 12, 0, 0, 0};
constexpr int to_mem_68000[ea_form_count] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0, 0, 0};
constexpr int to_mem_68020[ea_form_count] = {0, 0, 8, 0, 4, 9, 11, 8, 8, 0, 0, 0, 0, 0};
constexpr int to_reg_68000[ea_form_count] = {0, 0, 12, 12, 0, 16, 18, 16, 20, 16, 18, 0, 0, 0};
constexpr int to_reg_68020[ea_form_count] = {0, 0, 12, 8, 0, 13, 15, 12, 12, 9, 11, 0, 0, 0};

// LEA leaves bits 9-11 free for its destination register, so LEA (d16,An) becomes match 0x41E8
// with mask 0xF1F8. PEA has no such field and fixes those bits.
template <int... fs> void add_lea_pea(forms<fs...>) {
    (add_ea_pattern(op_lea<fs>, 0x41C0, fs, true, clk(lea_68000[fs], lea_68000[fs], lea_68020[fs])), ...);
    (add_ea_pattern(op_pea<fs>, 0x4840, fs, false, clk(pea_68000[fs], pea_68000[fs], pea_68020[fs])), ...);
}
template <int sz, int... fs> void add_to_mem(forms<fs...>) {
    // Bit 6 selects long operands; the to-register bases differ from these by bit 10.
    const uint32_t base = sz == 2 ? 0x4880 : 0x48C0;
    (add_ea_pattern(op_movem_to_mem<sz, fs>, base, fs, false,
                    clk(to_mem_68000[fs], to_mem_68000[fs], to_mem_68020[fs])),
     ...);
}
template <int sz, int... fs> void add_to_reg(forms<fs...>) {
    const uint32_t base = sz == 2 ? 0x4C80 : 0x4CC0;
    (add_ea_pattern(op_movem_to_reg<sz, fs>, base, fs, false,
                    clk(to_reg_68000[fs], to_reg_68000[fs], to_reg_68020[fs])),
     ...);
}

}  // namespace

// The form lists differ by direction: storing allows -(An) but no PC-relative form, loading allows
// (An)+ and both PC-relative forms.
void patterns_address() {
    using control = forms<f_ind, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci>;
    add_lea_pea(control{});
    using to_mem_forms = forms<f_ind, f_pd, f_d16, f_idx, f_absw, f_absl>;
    using to_reg_forms = forms<f_ind, f_pi, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci>;
    add_to_mem<2>(to_mem_forms{});
    add_to_mem<4>(to_mem_forms{});
    add_to_reg<2>(to_reg_forms{});
    add_to_reg<4>(to_reg_forms{});
    add_pattern(op_link, 0xFFF8, 0x4E50, clk(16, 16, 5));
    // The 0xFFF8 row above also matches this opcode; the full mask is applied later and so
    // overrides it.
    add_pattern(op_link_a7, 0xFFFF, 0x4E57, clk(16, 16, 5));
    add_pattern(op_unlk, 0xFFF8, 0x4E58, clk(12, 12, 6));
    add_pattern(op_unlk_a7, 0xFFFF, 0x4E5F, clk(12, 12, 6));
    // Later processors' BKPT, LINK.L and EXTB.L: illegal on the 68000.
    add_pattern(op_illegal, 0xFFF8, 0x4848, clk_all(0));
    // Base clocks are 0 because enter_exception accounts for the exception's cost.
    add_pattern(op_illegal, 0xFFF8, 0x4808, clk_all(0));
    add_pattern(op_illegal, 0xFFF8, 0x49C0, clk_all(0));
}
