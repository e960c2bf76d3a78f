// ASL, ASR, LSL, LSR, ROL, ROR, ROXL, ROXR: register forms by an immediate
// or register count, and the one-place memory forms.
#include "m68k/interp/interp_internal.h"

namespace {

// The values are part of the encoding: add_register_row places kind at bit 3 and add_memory_rows
// at bit 9, so reordering the enumerators would register handlers under the wrong opcodes.
enum shift_kind { sk_as, sk_ls, sk_rox, sk_ro };

// r is already cut to the operand width, so shift_flags can move the sign bit down to bit 7 with
// nothing above it. v stays 0 except for a left arithmetic shift.
struct shift_result {
    uint32_t r;
    uint32_t c, v;  // 0 or 1
};

// d is a W-bit operand, n a count of 1 to 63.
template <int kind, bool left, int W> inline shift_result shift_compute(uint32_t d, uint32_t n) {
    // 64 bits are needed because W can be 32, and shifting a 32-bit 1 by 32 is undefined.
    constexpr uint64_t mask = (uint64_t(1) << W) - 1;
    const uint64_t v = d;
    shift_result out{0, 0, 0};
    if constexpr (kind == sk_as || kind == sk_ls) {
        if constexpr (left) {
            out.r = n >= W ? 0 : uint32_t((v << n) & mask);
            // Carry is the last bit pushed out of the top: byte 0x81 by 1 gives r 0x02 and C 1. At
            // n equal to W that is bit 0. Past W only zeros leave, and the test keeps W - n from
            // wrapping.
            out.c = n <= W ? uint32_t((v >> (W - n)) & 1) : 0;
            if constexpr (kind == sk_as) {
                if (n < W) {
                    // V records a sign change at any step, which happens unless the top n + 1 bits
                    // are all equal. For a byte shifted by 1, top is 0xC0: operand 0x40 gives V 1,
                    // operand 0xC0 gives V 0.
                    const uint64_t top = mask & ~((uint64_t(1) << (W - n - 1)) - 1);
                    const uint64_t bits = v & top;
                    out.v = bits != 0 && bits != top;
                } else {
                    // Each operand bit has passed through the sign position with a zero behind it,
                    // so any 1 among them changed the sign.
                    out.v = d != 0;
                }
            }
        } else if constexpr (kind == sk_as) {
            const uint32_t sign = uint32_t(v >> (W - 1)) & 1;
            if (n >= W) {
                out.r = sign ? uint32_t(mask) : 0;
                out.c = sign;
            } else {
                // Copies of the sign fill the bits above W, so the unsigned shift brings them
                // down: byte 0x90 by 2 gives 0xE4.
                uint64_t ext = sign ? (v | ~mask) : v;
                out.r = uint32_t((ext >> n) & mask);
                out.c = uint32_t(v >> (n - 1)) & 1;
            }
        } else {
            out.r = n >= W ? 0 : uint32_t(v >> n);
            out.c = n <= W ? uint32_t(v >> (n - 1)) & 1 : 0;
        }
    } else if constexpr (kind == sk_ro) {
        const uint32_t k = n % W;
        uint64_t r = v;
        if (k) r = left ? ((v << k) | (v >> (W - k))) & mask : ((v >> k) | (v << (W - k))) & mask;
        out.r = uint32_t(r);
        // The bit last rotated out has landed at the opposite end of the result. C is taken even
        // when k is 0: byte 0x81 rotated left by 8 stays 0x81 with C 1.
        out.c = left ? uint32_t(r & 1) : uint32_t(r >> (W - 1)) & 1;
    } else {
        // Through X: a W + 1-bit rotation with X above the operand.
        constexpr uint64_t mask1 = (uint64_t(1) << (W + 1)) - 1;
        const uint64_t x = (st.flag_x >> 8) & 1;
        const uint64_t wide = x << W | v;
        // The cycle is W + 1 places long, so a byte count of 9 leaves both operand and X as they
        // were.
        const uint32_t k = n % (W + 1);
        uint64_t r = wide;
        if (k)
            r = left ? ((wide << k) | (wide >> (W + 1 - k))) & mask1
                     : ((wide >> k) | (wide << (W + 1 - k))) & mask1;
        out.r = uint32_t(r & mask);
        // Bit W now holds the new X, which C shares. Byte 0x80 left by 1 with X 0 goes from 0x080
        // to 0x100: r 0, C 1.
        out.c = uint32_t(r >> W) & 1;
    }
    return out;
}

// N and V are kept in bit 7 of their fields, C and X in bit 8, and flag_not_z is zero exactly when
// Z is set.
template <int kind, int W> inline void shift_flags(const shift_result& s) {
    st.flag_n = s.r >> (W - 8);
    st.flag_not_z = s.r;
    st.flag_v = s.v << 7;
    st.flag_c = s.c << 8;
    if constexpr (kind != sk_ro) st.flag_x = st.flag_c;
}

template <int kind, bool left, int sz, bool reg_count> inline void shift_register() {
    constexpr int W = sz * 8;
    // An immediate field of 0 means 8: (0 - 1) & 7 is 7, plus 1. A register count uses its low six
    // bits, so it can exceed the operand width.
    const uint32_t n = reg_count ? (st.regs[hi_reg()] & 63) : ((((st.opcode >> 9) & 7) - 1) & 7) + 1;
    const uint32_t y = ea_reg();
    const uint32_t d = st.regs[y] & size_mask<sz>();
    // Only a register count can be zero. The operand and X stay unchanged, no per-bit clocks are
    // charged, and shift_compute is skipped because it would shift by n - 1.
    if (n == 0) {
        st.flag_n = d >> (W - 8);
        st.flag_not_z = d;
        st.flag_v = 0;
        st.flag_c = kind == sk_rox ? st.flag_x : 0;
        return;
    }
    // The whole count is charged, even the part beyond the operand width.
    st.remaining_clocks -= int32_t(n << st.extra_clock_constants[xc_shift_per_bit]);
    const shift_result s = shift_compute<kind, left, W>(d, n);
    set_dn<sz>(y, s.r);
    shift_flags<kind, W>(s);
}

template <int kind, bool left, int f> inline void shift_memory() {
    // The address is formed once and used for both read and write, so any side effect of forming
    // it happens once.
    uint32_t a = ea_address<2, f>(ea_reg());
    const shift_result s = shift_compute<kind, left, 16>(read_mem<2>(a), 1);
    write_mem<2>(a, s.r);
    shift_flags<kind, 16>(s);
}

}  // namespace

template <int sz, bool reg_count> void op_asr() { shift_register<sk_as, false, sz, reg_count>(); }
template <int sz, bool reg_count> void op_asl() { shift_register<sk_as, true, sz, reg_count>(); }
template <int sz, bool reg_count> void op_lsr() { shift_register<sk_ls, false, sz, reg_count>(); }
template <int sz, bool reg_count> void op_lsl() { shift_register<sk_ls, true, sz, reg_count>(); }
template <int sz, bool reg_count> void op_roxr() { shift_register<sk_rox, false, sz, reg_count>(); }
template <int sz, bool reg_count> void op_roxl() { shift_register<sk_rox, true, sz, reg_count>(); }
template <int sz, bool reg_count> void op_ror() { shift_register<sk_ro, false, sz, reg_count>(); }
template <int sz, bool reg_count> void op_rol() { shift_register<sk_ro, true, sz, reg_count>(); }

template <int f> void op_asr_mem() { shift_memory<sk_as, false, f>(); }
template <int f> void op_asl_mem() { shift_memory<sk_as, true, f>(); }
template <int f> void op_lsr_mem() { shift_memory<sk_ls, false, f>(); }
template <int f> void op_lsl_mem() { shift_memory<sk_ls, true, f>(); }
template <int f> void op_roxr_mem() { shift_memory<sk_rox, false, f>(); }
template <int f> void op_roxl_mem() { shift_memory<sk_rox, true, f>(); }
template <int f> void op_ror_mem() { shift_memory<sk_ro, false, f>(); }
template <int f> void op_rol_mem() { shift_memory<sk_ro, true, f>(); }

namespace {

template <int kind, bool left, int sz, bool reg_count> constexpr opcode_handler register_handler() {
    if constexpr (kind == sk_as) return left ? op_asl<sz, reg_count> : op_asr<sz, reg_count>;
    else if constexpr (kind == sk_ls) return left ? op_lsl<sz, reg_count> : op_lsr<sz, reg_count>;
    else if constexpr (kind == sk_rox) return left ? op_roxl<sz, reg_count> : op_roxr<sz, reg_count>;
    else return left ? op_rol<sz, reg_count> : op_ror<sz, reg_count>;
}
template <int kind, bool left, int f> constexpr opcode_handler memory_handler() {
    if constexpr (kind == sk_as) return left ? op_asl_mem<f> : op_asr_mem<f>;
    else if constexpr (kind == sk_ls) return left ? op_lsl_mem<f> : op_lsr_mem<f>;
    else if constexpr (kind == sk_rox) return left ? op_roxl_mem<f> : op_roxr_mem<f>;
    else return left ? op_rol_mem<f> : op_ror_mem<f>;
}

// The 68020 family's register-form clocks by kind and direction, for an
// immediate count and a register count.
int register_clocks_68020(int kind, bool left, bool reg_count) {
    switch (kind) {
    case sk_as: return left ? 8 : 6;
    case sk_ls: return reg_count ? 6 : 4;
    case sk_rox: return 12;
    default: return 8;
    }
}
// The tables are indexed by addressing form. A left arithmetic shift costs one clock more than
// plain and a rotation without X two more; the rotations through X use plain.
int memory_clocks_68020(int kind, bool left, int f) {
    constexpr int plain[ea_form_count] = {0, 0, 9, 9, 10, 10, 12, 9, 9, 0, 0, 0, 0, 0};
    constexpr int asl[ea_form_count] = {0, 0, 10, 10, 11, 11, 13, 10, 10, 0, 0, 0, 0, 0};
    constexpr int ro[ea_form_count] = {0, 0, 11, 11, 12, 12, 14, 11, 11, 0, 0, 0, 0, 0};
    if (kind == sk_ro) return ro[f];
    if (kind == sk_as && left) return asl[f];
    return plain[f];
}

template <int kind, bool left, int sz, bool reg_count> void add_register_row() {
    constexpr uint32_t size_bits = sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80;
    // The mask 0xF1F8 leaves bits 9-11 (count or count register) and bits 0-2 (operand register)
    // free. A word LSL by register count matches 0xE168.
    const uint32_t match = 0xE000 | (left ? 0x100 : 0) | size_bits | (reg_count ? 0x20 : 0) | uint32_t(kind) << 3;
    // Base clocks only; shift_register subtracts the per-bit part at run time.
    const int c = sz == 4 ? 8 : 6;
    add_pattern(register_handler<kind, left, sz, reg_count>(), 0xF1F8, match,
                clk(c, c, register_clocks_68020(kind, left, reg_count)));
}

template <int kind, bool left, int... fs> void add_memory_rows() {
    // Both size bits are set here, a value that the register rows never use, so the two groups
    // cannot collide. ROXL gives 0xE5C0.
    const uint32_t base = 0xE0C0 | uint32_t(kind) << 9 | (left ? 0x100 : 0);
    (add_ea_pattern(memory_handler<kind, left, fs>(), base, fs, false,
                    clk(8 + ea_time_68000(2, fs), 8 + ea_time_68000(2, fs), memory_clocks_68020(kind, left, fs))),
     ...);
}

template <int kind, bool left> void add_shift_family() {
    add_register_row<kind, left, 1, false>();
    add_register_row<kind, left, 2, false>();
    add_register_row<kind, left, 4, false>();
    add_register_row<kind, left, 1, true>();
    add_register_row<kind, left, 2, true>();
    add_register_row<kind, left, 4, true>();
    add_memory_rows<kind, left, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
}

}  // namespace

void patterns_shift() {
    add_shift_family<sk_as, false>();
    add_shift_family<sk_as, true>();
    add_shift_family<sk_ls, false>();
    add_shift_family<sk_ls, true>();
    add_shift_family<sk_rox, false>();
    add_shift_family<sk_rox, true>();
    add_shift_family<sk_ro, false>();
    add_shift_family<sk_ro, true>();
}
