// Helpers shared by the unprefixed and the prefixed Z80 instruction sets:
// bus access, stack, R counting and the arithmetic with its flags.
#pragma once
#include <array>
#include <cstdint>
#include "board/sound/z80.h"

namespace z80_ops {

constexpr uint8_t fc = z80_flag_c, fn = z80_flag_n, fpv = z80_flag_pv, fx = z80_flag_x;
constexpr uint8_t fh = z80_flag_h, fy = z80_flag_y, fz = z80_flag_z, fs = z80_flag_s;
// X and Y are plain copies of two result bits in most operations, so the pair is masked as one
// wherever it has to come from some other byte.
constexpr uint8_t fyx = fy | fx;

// S, Z, Y and X of a byte; and the same with P/V as its even parity.
constexpr std::array<uint8_t, 256> make_sz(bool parity) {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t f = uint8_t(v & (fs | fyx));
        if (v == 0) f |= fz;
        if (parity) {
            int bits = 0;
            for (int k = 0; k < 8; ++k) bits += (v >> k) & 1;
            if ((bits & 1) == 0) f |= fpv;
        }
        t[v] = f;
    }
    return t;
}
inline constexpr std::array<uint8_t, 256> sz = make_sz(false);
inline constexpr std::array<uint8_t, 256> szp = make_sz(true);

inline uint8_t read8(z80_cpu* z, uint16_t a) { return z->mem_read(z->user, a); }
inline void write8(z80_cpu* z, uint16_t a, uint8_t v) { z->mem_write(z->user, a, v); }
// The low byte is read first and the address of the high one wraps, so a word at 0xFFFF takes its
// high byte from 0x0000.
inline uint16_t read16(z80_cpu* z, uint16_t a) {
    uint8_t lo = read8(z, a);
    return uint16_t(lo | read8(z, uint16_t(a + 1)) << 8);
}
inline void write16(z80_cpu* z, uint16_t a, uint16_t v) {
    write8(z, a, uint8_t(v));
    write8(z, uint16_t(a + 1), uint8_t(v >> 8));
}
// Moves pc on as it reads, so operand bytes must be fetched in the order they stand in the code
// and once each; pc wraps from 0xFFFF to 0.
inline uint8_t fetch8(z80_cpu* z) { return read8(z, z->pc++); }
inline uint16_t fetch16(z80_cpu* z) {
    uint8_t lo = fetch8(z);
    return uint16_t(lo | fetch8(z) << 8);
}
// The stack grows down: sp moves first and then points at the low byte, which is what pop16
// expects.
inline void push16(z80_cpu* z, uint16_t v) {
    z->sp = uint16_t(z->sp - 2);
    write16(z, z->sp, v);
}
inline uint16_t pop16(z80_cpu* z) {
    uint16_t v = read16(z, z->sp);
    z->sp = uint16_t(z->sp + 2);
    return v;
}
inline bool is_index_prefix(uint8_t op) { return op == 0xDD || op == 0xFD; }
// R counts in its low seven bits and bit 7 stays as last loaded: 0xFF goes to 0x80, not to 0x00.
inline void inc_r(z80_cpu* z) { z->r = uint8_t((z->r & 0x80) | ((z->r + 1) & 0x7F)); }
inline void dec_r(z80_cpu* z) { z->r = uint8_t((z->r & 0x80) | ((z->r - 1) & 0x7F)); }

inline uint16_t bc(const z80_cpu* z) { return uint16_t(z->b << 8 | z->c); }
inline uint16_t de(const z80_cpu* z) { return uint16_t(z->d << 8 | z->e); }
inline uint16_t hl(const z80_cpu* z) { return uint16_t(z->h << 8 | z->l); }
inline void set_bc(z80_cpu* z, uint16_t v) { z->b = uint8_t(v >> 8); z->c = uint8_t(v); }
inline void set_de(z80_cpu* z, uint16_t v) { z->d = uint8_t(v >> 8); z->e = uint8_t(v); }
inline void set_hl(z80_cpu* z, uint16_t v) { z->h = uint8_t(v >> 8); z->l = uint8_t(v); }

// 8-bit arithmetic on A.
inline void add_a(z80_cpu* z, uint8_t v, unsigned carry) {
    unsigned a = z->a, r = a + v + carry;
    z->f = uint8_t(sz[r & 0xFF] | ((a ^ v ^ r) & fh) | (((a ^ r) & (v ^ r) & 0x80) >> 5) | (r >> 8));
    z->a = uint8_t(r);
}
// Leaves A alone so that compare can share it. The unsigned difference wraps below zero, which
// makes bit 8 the borrow: 0x00 - 0x01 gives 0xFF and f = 0xBB.
inline uint8_t sub_flags(z80_cpu* z, uint8_t v, unsigned carry) {
    unsigned a = z->a, r = a - v - carry;
    z->f = uint8_t(sz[r & 0xFF] | ((a ^ v ^ r) & fh) | (((a ^ v) & (a ^ r) & 0x80) >> 5) | fn |
                   ((r >> 8) & 1));
    return uint8_t(r);
}
inline void sub_a(z80_cpu* z, uint8_t v, unsigned carry) { z->a = sub_flags(z, v, carry); }
// Comparing A = 0x28 with 0x28 gives f = 0x6A: Z and N from the zero difference, Y and X from the
// operand.
inline void cp_a(z80_cpu* z, uint8_t v) {
    sub_flags(z, v, 0);
    z->f = uint8_t((z->f & ~fyx) | (v & fyx));  // X and Y come from the operand
}
inline void and_a(z80_cpu* z, uint8_t v) { z->a &= v; z->f = uint8_t(szp[z->a] | fh); }
inline void xor_a(z80_cpu* z, uint8_t v) { z->a ^= v; z->f = szp[z->a]; }
inline void or_a(z80_cpu* z, uint8_t v) { z->a |= v; z->f = szp[z->a]; }

// The eight ALU operations of opcodes 0x80-0xBF and the immediates, by field.
inline void alu(z80_cpu* z, unsigned op, uint8_t v) {
    switch (op & 7) {
    case 0: add_a(z, v, 0); break;
    case 1: add_a(z, v, z->f & fc); break;
    case 2: sub_a(z, v, 0); break;
    case 3: sub_a(z, v, z->f & fc); break;
    case 4: and_a(z, v); break;
    case 5: xor_a(z, v); break;
    case 6: or_a(z, v); break;
    default: cp_a(z, v); break;
    }
}

// Carry survives, unlike in add_a. H is set when the low nibble rolls over to 0, and P/V for the
// one signed overflow, 0x7F to 0x80.
inline uint8_t inc8(z80_cpu* z, uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    z->f = uint8_t((z->f & fc) | sz[r] | ((r & 0x0F) == 0 ? fh : 0) | (v == 0x7F ? fpv : 0));
    return r;
}
inline uint8_t dec8(z80_cpu* z, uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    z->f = uint8_t((z->f & fc) | sz[r] | fn | ((v & 0x0F) == 0 ? fh : 0) | (v == 0x80 ? fpv : 0));
    return r;
}

// 16-bit arithmetic on HL (or an index register).
inline uint16_t add16(z80_cpu* z, uint16_t a, uint16_t v) {
    unsigned r = unsigned(a) + v;
    z->wz = uint16_t(a + 1);
    z->f = uint8_t((z->f & (fs | fz | fpv)) | (((a ^ v ^ r) >> 8) & fh) | ((r >> 8) & fyx) | (r >> 16));
    return uint16_t(r);
}
// Z covers all 16 bits of the result. 0xFFFF + 0 with carry set gives 0x0000 and f = 0x51: Z, H
// and C.
inline uint16_t adc16(z80_cpu* z, uint16_t a, uint16_t v) {
    unsigned r = unsigned(a) + v + (z->f & fc);
    z->wz = uint16_t(a + 1);
    z->f = uint8_t(((r >> 8) & (fs | fyx)) | ((r & 0xFFFF) == 0 ? fz : 0) | (((a ^ v ^ r) >> 8) & fh) |
                   ((~(a ^ v) & (a ^ r) & 0x8000) >> 13) | ((r >> 16) & 1));
    return uint16_t(r);
}
inline uint16_t sbc16(z80_cpu* z, uint16_t a, uint16_t v) {
    unsigned r = unsigned(a) - v - (z->f & fc);
    z->wz = uint16_t(a + 1);
    z->f = uint8_t(((r >> 8) & (fs | fyx)) | ((r & 0xFFFF) == 0 ? fz : 0) | (((a ^ v ^ r) >> 8) & fh) |
                   (((a ^ v) & (a ^ r) & 0x8000) >> 13) | fn | ((r >> 16) & 1));
    return uint16_t(r);
}

// CB rotates and shifts by field (op >> 3) & 7, with their flags.
inline uint8_t rot(z80_cpu* z, unsigned op, uint8_t v) {
    unsigned r, c;
    switch ((op >> 3) & 7) {
    case 0: c = v >> 7; r = (v << 1) | c; break;                  // RLC
    case 1: c = v & 1; r = (v >> 1) | (c << 7); break;            // RRC
    case 2: c = v >> 7; r = (v << 1) | (z->f & fc); break;        // RL
    case 3: c = v & 1; r = (v >> 1) | ((z->f & fc) << 7); break;  // RR
    case 4: c = v >> 7; r = v << 1; break;                        // SLA
    case 5: c = v & 1; r = (v >> 1) | (v & 0x80); break;          // SRA
    case 6: c = v >> 7; r = (v << 1) | 1; break;                  // SLL
    default: c = v & 1; r = v >> 1; break;                        // SRL
    }
    uint8_t res = uint8_t(r);
    z->f = uint8_t(szp[res] | c);
    return res;
}
// BIT b: X and Y come from `yx_source`, which differs by operand form.
inline void bit(z80_cpu* z, unsigned b, uint8_t v, uint8_t yx_source) {
    uint8_t f = uint8_t((z->f & fc) | fh | (yx_source & fyx));
    if (!(v & (1u << b))) f |= fz | fpv;
    else if (b == 7) f |= fs;
    z->f = f;
}

}  // namespace z80_ops
