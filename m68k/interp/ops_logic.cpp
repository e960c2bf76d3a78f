// OR, AND and EOR.
#include <initializer_list>

#include "m68k/interp/interp_internal.h"

namespace {

// Applies one bitwise operation between a data register and an operand, in either direction. The
// lambdas in op_or, op_and and op_eor supply the operation, while logic reads, masks to the
// operand size, stores and sets the flags from the masked result. patterns_logic registers both
// directions of OR and AND but just the register-to-operand direction of EOR.
template <int sz, int f, bool to_memory, typename op_t> inline void logic(op_t op) {
    if constexpr (to_memory) {
        // The whole register is taken; bits above the operand size go with the mask on the result.
        const uint32_t s = st.regs[hi_reg()];
        modify_ea<sz, f>([s, op](uint32_t d) {
            const uint32_t r = op(d, s) & size_mask<sz>();
            flags_logic<sz>(r);
            return r;
        });
    } else {
        const uint32_t s = read_ea<sz, f>(ea_reg());
        const uint32_t x = hi_reg();
        const uint32_t r = op(st.regs[x], s) & size_mask<sz>();
        // set_dn replaces just the low sz bytes: AND.B of 0x0F into 0x12345678 leaves 0x12345608.
        set_dn<sz>(x, r);
        flags_logic<sz>(r);
    }
}

}  // namespace

// <ea>,Dx (to_memory false) and Dx,<ea> (to_memory true).
template <int sz, int f, bool to_memory> void op_or() {
    logic<sz, f, to_memory>([](uint32_t a, uint32_t b) { return a | b; });
}
template <int sz, int f, bool to_memory> void op_and() {
    logic<sz, f, to_memory>([](uint32_t a, uint32_t b) { return a & b; });
}
// Dx,<ea> only; for a Dn destination the register in bits 0-2 changes.
template <int sz, int f> void op_eor() {
    logic<sz, f, true>([](uint32_t a, uint32_t b) { return a ^ b; });
}

namespace {

template <int... fs> struct forms {};

// The size field in bits 6-7: byte 0, word 1, long 2.
constexpr uint32_t size_bits(int sz) { return sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80; }

int source_clocks(int sz, int f) {
    // A long immediate costs 2 clocks beyond the formula for long memory sources.
    if (sz == 4) return f == f_dn ? 6 : 6 + ea_time_68000(4, f) + (f == f_imm ? 2 : 0);
    return 4 + ea_time_68000(sz, f);
}
int memory_clocks(int sz, int f) { return (sz == 4 ? 12 : 8) + ea_time_68000(sz, f); }

// Bit 8 of the opcode is the direction: clear here, set in the memory rows.
template <int sz, int... fs> void add_source_rows(forms<fs...>) {
    (add_ea_pattern(op_or<sz, fs, false>, 0x8000 | size_bits(sz), fs, true, clk_all(source_clocks(sz, fs))), ...);
    (add_ea_pattern(op_and<sz, fs, false>, 0xC000 | size_bits(sz), fs, true, clk_all(source_clocks(sz, fs))), ...);
}
// Dn is no destination for OR and AND here, because those encodings belong to SBCD, ABCD and EXG.
// EOR does allow it and gets its rows in patterns_logic.
template <int sz, int... fs> void add_memory_rows(forms<fs...>) {
    (add_ea_pattern(op_or<sz, fs, true>, 0x8100 | size_bits(sz), fs, true, clk_all(memory_clocks(sz, fs))), ...);
    (add_ea_pattern(op_and<sz, fs, true>, 0xC100 | size_bits(sz), fs, true, clk_all(memory_clocks(sz, fs))), ...);
    (add_ea_pattern(op_eor<sz, fs>, 0xB100 | size_bits(sz), fs, true, clk_all(memory_clocks(sz, fs))), ...);
}

}  // namespace

void patterns_logic() {
    using byte_sources = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm, f_pi7, f_pd7>;
    using sources = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm>;
    using byte_memory = forms<f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>;
    using memory = forms<f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>;
    add_source_rows<1>(byte_sources{});
    // Words and longs need no separate A7 forms; those exist for the byte step of 2.
    add_source_rows<2>(sources{});
    add_source_rows<4>(sources{});
    add_memory_rows<1>(byte_memory{});
    add_memory_rows<2>(memory{});
    add_memory_rows<4>(memory{});
    // The size is a run-time value here but a template argument of the handler, so the array maps
    // 1, 2, 4 to indexes 0, 1, 2.
    for (int sz : {1, 2, 4}) {
        static const opcode_handler eor_dn[3] = {op_eor<1, f_dn>, op_eor<2, f_dn>, op_eor<4, f_dn>};
        add_ea_pattern(eor_dn[sz == 1 ? 0 : sz == 2 ? 1 : 2], 0xB100 | size_bits(sz), f_dn, true,
                       clk_all(sz == 4 ? 8 : 4));
    }
}
