// MULU, MULS, DIVU, DIVS, ABCD, SBCD and EXG.
#include <cstdint>
#include <initializer_list>

#include "m68k/interp/interp_internal.h"

// Multiplies, divides, does packed decimal arithmetic and exchanges registers. Multiplication
// takes 16-bit factors to a 32-bit register, and division packs remainder and quotient into one
// register. Decimal add and subtract share bcd_memory for the memory forms and chain through X and
// Z across bytes. patterns_muldiv charges fixed base clocks, to which the multiply handlers add a
// part that depends on the source bits.
template <int f> void op_mulu() {
    const uint32_t s = read_ea<2, f>(ea_reg());
    const uint32_t x = hi_reg();
    // The largest product, 0xFFFF * 0xFFFF = 0xFFFE0001, still fits in 32 bits.
    const uint32_t p = (st.regs[x] & 0xFFFF) * s;
    st.regs[x] = p;
    flags_logic<4>(p);
    // Two clocks for each set bit of the source: 0x00FF adds 16 to the base.
    st.remaining_clocks -= 2 * __builtin_popcount(s);
}

// The signed product fits too: -32768 squared is 0x40000000. For the timing, a source of 0x000F
// changes twice, at its bottom and above bit 3, and adds 4 clocks.
template <int f> void op_muls() {
    const uint32_t s = read_ea<2, f>(ea_reg());
    const uint32_t x = hi_reg();
    const uint32_t p = uint32_t(int32_t(int16_t(st.regs[x])) * int32_t(int16_t(s)));
    st.regs[x] = p;
    flags_logic<4>(p);
    // Two clocks for every change between neighbouring bits of the source
    // with a 0 below bit 0.
    st.remaining_clocks -= 2 * __builtin_popcount((s ^ (s << 1)) & 0xFFFF);
}

namespace {
// A quotient that does not fit: V set, C cleared, Dn and X, N, Z kept.
inline void division_overflow() {
    st.flag_v = 0x80;
    st.flag_c = 0;
}
inline void division_result(uint32_t x, uint32_t q, uint32_t r) {
    // Remainder above, quotient below: 100000 / 7 is 14285 remainder 5 and gives 0x000537CD.
    st.regs[x] = (r & 0xFFFF) << 16 | (q & 0xFFFF);
    // N lives in bit 7 of flag_n, so the shift brings down bit 15, the sign of the quotient.
    st.flag_n = q >> 8;
    st.flag_not_z = q & 0xFFFF;
    st.flag_v = st.flag_c = 0;
}
}  // namespace

template <int f> void op_divu() {
    const uint32_t s = read_ea<2, f>(ea_reg());
    // Tested before dividing, which would be undefined on the host. Dn is unchanged when vector 5
    // is raised.
    if (s == 0) return raise_trap_vector(5);
    const uint32_t x = hi_reg();
    const uint32_t d = st.regs[x];
    const uint32_t q = d / s;
    // 0x10000 / 1 has a valid result but does not fit in 16 bits.
    if (q > 0xFFFF) return division_overflow();
    division_result(x, q, d % s);
}

template <int f> void op_divs() {
    const uint32_t s = read_ea<2, f>(ea_reg());
    if (s == 0) return raise_trap_vector(5);
    const uint32_t x = hi_reg();
    const int32_t d = int32_t(st.regs[x]);
    const int32_t divisor = int16_t(s);
    // Decided before dividing: the host cannot divide this pair.
    if (d == INT32_MIN && divisor == -1) return division_overflow();
    // C++ truncates toward zero, so the remainder takes the sign of the dividend: -7 / 2 gives -3
    // and -1, stored as 0xFFFFFFFD.
    const int32_t q = d / divisor;
    if (q < -32768 || q > 32767) return division_overflow();
    division_result(x, uint32_t(q), uint32_t(d - q * divisor));
}

namespace {

inline uint32_t abcd(uint32_t s, uint32_t d) {
    const uint32_t x = (st.flag_x >> 8) & 1;
    const uint32_t low = (s & 0x0F) + (d & 0x0F) + x;
    // A low digit sum above 9 skips the six unused codes. For 0x58 + 0x47, low is 15, becomes 21,
    // and r is 0xA5.
    uint32_t r = (low < 10 ? low : low + 6) + (s & 0xF0) + (d & 0xF0);
    // 0x99 is the largest two-digit result. Here 0xA5 carries and leaves 0x05, with C and X
    // holding the hundred.
    const bool carry = r >= 0x9A;
    if (carry) r -= 0xA0;
    r &= 0xFF;
    st.flag_c = st.flag_x = carry ? 0x100 : 0;
    st.flag_v = ~low & r;
    st.flag_n = r;
    // Z can be cleared here but not set, so after a chain of bytes it tells whether the whole
    // number is zero, provided it was set beforehand.
    st.flag_not_z |= r;
    return r;
}

inline uint32_t sbcd(uint32_t s, uint32_t d) {
    const uint32_t x = (st.flag_x >> 8) & 1;
    const uint32_t low = (d & 0x0F) - (s & 0x0F) - x;  // as unsigned: a borrow is >= 10
    // For 0x42 - 0x17, low is -5, the extra 6 makes it -11, and adding 0x30 gives 0x25.
    uint32_t r = (low >= 10 ? low - 6 : low) + (d & 0xF0) - (s & 0xF0);
    // A negative total wraps to a huge unsigned value: 0x10 - 0x20 is -16, and adding 0xA0 gives
    // 0x90 with a borrow.
    const bool borrow = r >= 0x9A;
    if (borrow) r += 0xA0;
    r &= 0xFF;
    st.flag_c = st.flag_x = borrow ? 0x100 : 0;
    st.flag_v = ~low & r;
    st.flag_n = r;
    st.flag_not_z |= r;
    return r;
}

// A7 steps by 2 for a byte so that the stack pointer stays even.
template <bool a7> constexpr uint32_t bcd_step() { return a7 ? 2 : 1; }

// The source steps and is read before the destination steps. If both are the same register at
// 0x1002, the source is at 0x1001 and the destination at 0x1000.
template <bool subtract, bool ay7, bool ax7> inline void bcd_memory() {
    uint32_t& ay = st.regs[8 + (ay7 ? 7 : ea_reg())];
    ay -= bcd_step<ay7>();
    const uint32_t s = read_mem<1>(ay);
    uint32_t& ax = st.regs[8 + (ax7 ? 7 : hi_reg())];
    ax -= bcd_step<ax7>();
    const uint32_t d = read_mem<1>(ax);
    write_mem<1>(ax, subtract ? sbcd(s, d) : abcd(s, d));
}

}  // namespace

void op_abcd_reg() {
    const uint32_t x = hi_reg();
    // The upper 24 bits of the destination register are kept.
    set_dn<1>(x, abcd(st.regs[ea_reg()] & 0xFF, st.regs[x] & 0xFF));
}
void op_sbcd_reg() {
    const uint32_t x = hi_reg();
    set_dn<1>(x, sbcd(st.regs[ea_reg()] & 0xFF, st.regs[x] & 0xFF));
}
template <bool ay7, bool ax7> void op_abcd_mem() { bcd_memory<false, ay7, ax7>(); }
template <bool ay7, bool ax7> void op_sbcd_mem() { bcd_memory<true, ay7, ax7>(); }

// rx_base and ry_base: 0 for a data register, 8 for an address register.
template <int rx_base, int ry_base> void op_exg() {
    uint32_t& a = st.regs[rx_base + hi_reg()];
    uint32_t& b = st.regs[ry_base + ea_reg()];
    // The copy also makes exchanging a register with itself harmless. All 32 bits move and no
    // flags change.
    const uint32_t t = a;
    a = b;
    b = t;
}

namespace {

template <int... fs> struct forms {};

// Divisions are charged a flat cost whatever the operands, while the 38 for a multiplication is a
// minimum.
template <int... fs> void add_muldiv_rows(forms<fs...>) {
    (add_ea_pattern(op_mulu<fs>, 0xC0C0, fs, true, clk_all(38 + ea_time_68000(2, fs))), ...);
    (add_ea_pattern(op_muls<fs>, 0xC1C0, fs, true, clk_all(38 + ea_time_68000(2, fs))), ...);
    (add_ea_pattern(op_divu<fs>, 0x80C0, fs, true, clk_all(140 + ea_time_68000(2, fs))), ...);
    (add_ea_pattern(op_divs<fs>, 0x81C0, fs, true, clk_all(158 + ea_time_68000(2, fs))), ...);
}

}  // namespace

void patterns_muldiv() {
    add_muldiv_rows(forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm>{});
    add_pattern(op_sbcd_reg, 0xF1F8, 0x8100, clk_all(6));
    add_pattern(op_abcd_reg, 0xF1F8, 0xC100, clk_all(6));
    const clk5 mem = clk_all(18);
    add_pattern(op_sbcd_mem<false, false>, 0xF1F8, 0x8108, mem);
    // The A7 rows lie inside the general one and must win over it, since they choose the step of 2
    // at compile time. 0x810F fixes the source as A7, 0x8F08 the destination, and 0x8F0F both.
    add_pattern(op_sbcd_mem<true, false>, 0xF1FF, 0x810F, mem);
    add_pattern(op_sbcd_mem<false, true>, 0xFFF8, 0x8F08, mem);
    add_pattern(op_sbcd_mem<true, true>, 0xFFFF, 0x8F0F, mem);
    add_pattern(op_abcd_mem<false, false>, 0xF1F8, 0xC108, mem);
    add_pattern(op_abcd_mem<true, false>, 0xF1FF, 0xC10F, mem);
    add_pattern(op_abcd_mem<false, true>, 0xFFF8, 0xCF08, mem);
    add_pattern(op_abcd_mem<true, true>, 0xFFFF, 0xCF0F, mem);
    add_pattern(op_exg<0, 0>, 0xF1F8, 0xC140, clk_all(6));
    add_pattern(op_exg<8, 8>, 0xF1F8, 0xC148, clk_all(6));
    // In the mixed exchange the data register is in bits 9-11 and the address register in bits
    // 0-2.
    add_pattern(op_exg<0, 8>, 0xF1F8, 0xC188, clk_all(6));
    // PACK and UNPK of later processors: illegal on the 68000.
    for (uint32_t m : {0x8140u, 0x8148u, 0x8180u, 0x8188u}) add_pattern(op_illegal, 0xF1F8, m, clk_all(0));
}
