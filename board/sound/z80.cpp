// Z80 state, stepping with interrupt service, and the unprefixed set.
#include "board/sound/z80.h"
#include <utility>
#include "board/sound/z80_ops.h"

using namespace z80_ops;

namespace {

// Base clocks by opcode; prefixes count 0 here, their own tables hold the
// whole count. Conditional forms add their extra clocks when taken.
constexpr uint8_t base_clocks[256] = {
    4, 10, 7, 6, 4, 4, 7, 4, 4, 11, 7, 6, 4, 4, 7, 4,
    8, 10, 7, 6, 4, 4, 7, 4, 12, 11, 7, 6, 4, 4, 7, 4,
    7, 10, 16, 6, 4, 4, 7, 4, 7, 11, 16, 6, 4, 4, 7, 4,
    7, 10, 13, 6, 11, 11, 10, 4, 7, 11, 13, 6, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    7, 7, 7, 7, 7, 7, 4, 7, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    5, 10, 10, 10, 10, 11, 7, 11, 5, 10, 10, 0, 10, 17, 7, 11,
    5, 10, 10, 11, 10, 11, 7, 11, 5, 4, 10, 11, 10, 0, 7, 11,
    5, 10, 10, 19, 10, 11, 7, 11, 5, 4, 10, 4, 10, 0, 7, 11,
    5, 10, 10, 4, 10, 11, 7, 11, 5, 6, 10, 4, 10, 0, 7, 11,
};

// Register field 0-7: B, C, D, E, H, L, (HL), A.
inline uint8_t get_reg(z80_cpu* z, unsigned n) {
    // Only the low three bits count, so callers can pass op or op >> 3 unmasked. Field 6 goes to
    // memory at HL rather than to a register.
    switch (n & 7) {
    case 0: return z->b;
    case 1: return z->c;
    case 2: return z->d;
    case 3: return z->e;
    case 4: return z->h;
    case 5: return z->l;
    case 6: return read8(z, hl(z));
    default: return z->a;
    }
}
inline void set_reg(z80_cpu* z, unsigned n, uint8_t v) {
    switch (n & 7) {
    case 0: z->b = v; break;
    case 1: z->c = v; break;
    case 2: z->d = v; break;
    case 3: z->e = v; break;
    case 4: z->h = v; break;
    case 5: z->l = v; break;
    case 6: write8(z, hl(z), v); break;
    default: z->a = v; break;
    }
}

// Condition field 0-7: NZ, Z, NC, C, PO, PE, P, M.
inline bool condition(const z80_cpu* z, unsigned cc) {
    // The upper two bits of the field pick the flag and the lowest picks the wanted state. Field 3
    // takes entry 1, the carry, and wants it set; field 2 wants it clear.
    static constexpr uint8_t mask[4] = {fz, fc, fpv, fs};
    bool set = (z->f & mask[(cc >> 1) & 3]) != 0;
    return (cc & 1) ? set : !set;
}

// Pair field 0-3: BC, DE, HL, SP. Opcodes up to 0x3F carry it in bits 4-5, so op >> 4 selects it.
inline uint16_t get_rr(const z80_cpu* z, unsigned n) {
    switch (n & 3) {
    case 0: return bc(z);
    case 1: return de(z);
    case 2: return hl(z);
    default: return z->sp;
    }
}
inline void set_rr(z80_cpu* z, unsigned n, uint16_t v) {
    switch (n & 3) {
    case 0: set_bc(z, v); break;
    case 1: set_de(z, v); break;
    case 2: set_hl(z, v); break;
    default: z->sp = v; break;
    }
}

// Corrects A to two decimal digits after an addition or subtraction, as told by the N flag. Both
// digit tests look at the original A, before any correction. 0x15 + 0x27 leaves 0x3C, whose low
// digit is above 9, so 6 is added to give 0x42. 0x9A needs both corrections and becomes 0x00 with
// carry.
void daa(z80_cpu* z) {
    uint8_t a = z->a, f = z->f;
    uint8_t lo = a & 0x0F;
    uint8_t corr = 0;
    if (lo > 9 || (f & fh)) corr |= 0x06;
    if (a > 0x99 || (f & fc)) corr |= 0x60;
    uint8_t res, h;
    if (f & fn) {
        res = uint8_t(a - corr);
        // On subtraction a half-carry remains only if taking 6 borrows from the upper digit, which
        // needs a low digit below 6.
        h = ((f & fh) && lo < 6) ? fh : 0;
    } else {
        res = uint8_t(a + corr);
        h = lo > 9 ? fh : 0;
    }
    // An incoming carry is kept, so that multi-byte decimal arithmetic can pass it on to the next
    // byte.
    uint8_t c = ((f & fc) || a > 0x99) ? fc : 0;
    z->a = res;
    z->f = uint8_t(szp[res] | h | (f & fn) | c);
}

}  // namespace

// The whole struct returns to its default value first, including anything the host has stored in
// it; SP, A and F are then set to all ones.
void z80_reset(z80_cpu* z) {
    *z = z80_cpu{};
    z->sp = 0xFFFF;
    z->a = 0xFF;
    z->f = 0xFF;
}

// Only latches the request. z80_step serves it after an instruction, and it stays pending through
// the EI window.
void z80_request_nmi(z80_cpu* z) { z->nmi_request = 1; }

// Runs one instruction, or idles 4 clocks while halted, then serves at most one interrupt. The
// interrupt's clocks belong to the same step, so the host must take elapsed time from cycles and
// not assume one instruction's worth.
void z80_step(z80_cpu* z) {
    if (z->halted) {
        z->cycles += 4;
        inc_r(z);
    } else {
        uint8_t op = fetch8(z);
        // The second byte is only peeked at; pc stays on it, so the next step fetches it as an
        // opcode.
        if (is_index_prefix(op) && is_index_prefix(read8(z, z->pc))) {
            // A prefix followed by another one is dropped: its fetch is a
            // step of its own, so a run of prefixes cannot hold the host
            // inside one step. It ends no instruction, so neither the EI
            // window nor an interrupt is served here.
            z->cycles += 4;
            inc_r(z);
            return;
        }
        z80_execute(z, op);
    }
    // EI sets the delay to 1 and this same step brings it to 0, enabling interrupts but returning
    // before any is served. The following instruction therefore always runs first, which lets a
    // handler end with EI and RET without nesting on its own return address.
    if (z->ei_delay) {
        if (--z->ei_delay == 0) z->iff1 = z->iff2 = 1;
        return;
    }
    // NMI is tested first and ignores iff1. It clears iff1 but leaves iff2 alone, so the earlier
    // enable state is still on record.
    if (z->nmi_request) {
        z->nmi_request = 0;
        z->iff1 = 0;
        z->halted = 0;
        inc_r(z);
        z->cycles += 11;
        push16(z, z->pc);
        z->pc = z->wz = 0x0066;
    } else if (z->iff1 && z->int_line) {
        // Both enables go off, so the handler runs masked until it enables interrupts again. The
        // line is cleared on acceptance, so one request is served once.
        z->iff1 = z->iff2 = 0;
        z->halted = 0;
        z->int_line = 0;
        inc_r(z);
        switch (z->im) {
        case 2: {
            z->cycles += 19;
            // The handler's address is read from a table: i = 0x12 and bus_data = 0x34 fetch it
            // from 0x1234.
            uint16_t vector = read16(z, uint16_t(z->i << 8 | z->bus_data));
            push16(z, z->pc);
            z->pc = z->wz = vector;
            break;
        }
        case 1:
            z->cycles += 13;
            push16(z, z->pc);
            z->pc = z->wz = 0x0038;
            break;
        default:
            z->cycles += 11;
            // The bus byte runs as an opcode without a fetch, so pc still points at the
            // interrupted program's next instruction. An RST here pushes exactly that address.
            z80_execute(z, z->bus_data);
            break;
        }
    }
}

// Expects pc just past op. Clocks and inc_r are accounted for before decoding; the regular blocks
// 0x40-0x7F and 0x80-0xBF are decoded by bit fields, everything else by the switch.
void z80_execute(z80_cpu* z, uint8_t op) {
    z->cycles += base_clocks[op];
    inc_r(z);

    if (op >= 0x40 && op < 0x80) {
        // By its fields this would be a load from (HL) to (HL), but the encoding means HALT. pc is
        // already past it, so an interrupt handler returns to the instruction after the HALT.
        if (op == 0x76) {
            z->halted = 1;
        } else {
            // Bits 3-5 name the destination and bits 0-2 the source: 0x78 gives fields 7 and 0,
            // loading A from B.
            set_reg(z, op >> 3, get_reg(z, op));
        }
        return;
    }
    if (op >= 0x80 && op < 0xC0) {
        alu(z, op >> 3, get_reg(z, op));
        return;
    }

    switch (op) {
    case 0x00: break;
    case 0x01: case 0x11: case 0x21: case 0x31: set_rr(z, op >> 4, fetch16(z)); break;
    // The low byte of wz wraps without carrying: A = 0x12 and C = 0xFF give 0x1200. The loads from
    // (BC) and (DE) below add 1 to the full 16 bits instead.
    case 0x02: write8(z, bc(z), z->a); z->wz = uint16_t(z->a << 8 | uint8_t(z->c + 1)); break;
    case 0x12: write8(z, de(z), z->a); z->wz = uint16_t(z->a << 8 | uint8_t(z->e + 1)); break;
    case 0x0A: z->a = read8(z, bc(z)); z->wz = uint16_t(bc(z) + 1); break;
    case 0x1A: z->a = read8(z, de(z)); z->wz = uint16_t(de(z) + 1); break;
    case 0x22: {
        uint16_t nn = fetch16(z);
        write16(z, nn, hl(z));
        z->wz = uint16_t(nn + 1);
        break;
    }
    case 0x2A: {
        uint16_t nn = fetch16(z);
        set_hl(z, read16(z, nn));
        z->wz = uint16_t(nn + 1);
        break;
    }
    case 0x32: {
        uint16_t nn = fetch16(z);
        write8(z, nn, z->a);
        z->wz = uint16_t(z->a << 8 | uint8_t(nn + 1));
        break;
    }
    case 0x3A: {
        uint16_t nn = fetch16(z);
        z->a = read8(z, nn);
        z->wz = uint16_t(nn + 1);
        break;
    }
    // 16-bit increments and decrements wrap and leave the flags alone, unlike the 8-bit forms.
    case 0x03: case 0x13: case 0x23: case 0x33: set_rr(z, op >> 4, uint16_t(get_rr(z, op >> 4) + 1)); break;
    case 0x0B: case 0x1B: case 0x2B: case 0x3B: set_rr(z, op >> 4, uint16_t(get_rr(z, op >> 4) - 1)); break;
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C:
        set_reg(z, op >> 3, inc8(z, get_reg(z, op >> 3)));
        break;
    case 0x34: {
        uint16_t a = hl(z);
        write8(z, a, inc8(z, read8(z, a)));
        break;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D:
        set_reg(z, op >> 3, dec8(z, get_reg(z, op >> 3)));
        break;
    case 0x35: {
        uint16_t a = hl(z);
        write8(z, a, dec8(z, read8(z, a)));
        break;
    }
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x36: case 0x3E:
        set_reg(z, op >> 3, fetch8(z));
        break;
    // The four accumulator rotates keep S, Z and P/V, clear H and N, and copy the fyx bits from
    // the new A. The carry flag is bit 0 of F, so the bit shifted out can be ORed in directly.
    // Here A = 0x81 becomes 0x03 with carry.
    case 0x07: {
        uint8_t c = z->a >> 7;
        z->a = uint8_t(z->a << 1 | c);
        z->f = uint8_t((z->f & (fs | fz | fpv)) | (z->a & fyx) | c);
        break;
    }
    case 0x0F: {
        uint8_t c = z->a & 1;
        z->a = uint8_t(z->a >> 1 | c << 7);
        z->f = uint8_t((z->f & (fs | fz | fpv)) | (z->a & fyx) | c);
        break;
    }
    case 0x17: {
        uint8_t c = z->a >> 7;
        z->a = uint8_t(z->a << 1 | (z->f & fc));
        z->f = uint8_t((z->f & (fs | fz | fpv)) | (z->a & fyx) | c);
        break;
    }
    // Rotates through the carry, so the old flag enters at bit 7: A = 0x01 with carry set becomes
    // 0x80, and carry stays set.
    case 0x1F: {
        uint8_t c = z->a & 1;
        z->a = uint8_t(z->a >> 1 | (z->f & fc) << 7);
        z->f = uint8_t((z->f & (fs | fz | fpv)) | (z->a & fyx) | c);
        break;
    }
    case 0x08: std::swap(z->a, z->a_alt); std::swap(z->f, z->f_alt); break;
    case 0x09: case 0x19: case 0x29: case 0x39: set_hl(z, add16(z, hl(z), get_rr(z, op >> 4))); break;
    case 0x10: {
        int8_t e = int8_t(fetch8(z));
        // B is decremented before the test, so starting at 0 it wraps to 255 and the loop runs 256
        // times. The displacement counts from the address after the operand; -2 jumps back to this
        // instruction.
        if (--z->b) {
            z->pc = uint16_t(z->pc + e);
            z->wz = z->pc;
            z->cycles += 5;
        }
        break;
    }
    case 0x18: {
        int8_t e = int8_t(fetch8(z));
        z->pc = uint16_t(z->pc + e);
        break;
    }
    case 0x20: case 0x28: case 0x30: case 0x38: {
        int8_t e = int8_t(fetch8(z));
        // These opcodes have only four conditions. Without the mask, 0x20 >> 3 = 4 would select PO
        // instead of NZ.
        if (condition(z, (op >> 3) & 3)) {
            z->pc = uint16_t(z->pc + e);
            z->wz = z->pc;
            z->cycles += 5;
        }
        break;
    }
    case 0x27: daa(z); break;
    case 0x2F:
        z->a = uint8_t(~z->a);
        z->f = uint8_t((z->f & (fs | fz | fpv | fc)) | fh | fn | (z->a & fyx));
        break;
    case 0x37: z->f = uint8_t((z->f & (fs | fz | fpv)) | fc | (z->a & fyx)); break;
    case 0x3F:
        // The old carry moves into H while C takes its inverse.
        z->f = uint8_t((z->f & (fs | fz | fpv)) | ((z->f & fc) ? fh : fc) | (z->a & fyx));
        break;

    case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
        if (condition(z, op >> 3)) {
            z->pc = z->wz = pop16(z);
            z->cycles += 6;
        }
        break;
    case 0xC9: z->pc = z->wz = pop16(z); break;
    // Pair 3 means AF in stack instructions but SP in set_rr, so the pops and pushes are written
    // out one by one.
    case 0xC1: set_bc(z, pop16(z)); break;
    case 0xD1: set_de(z, pop16(z)); break;
    case 0xE1: set_hl(z, pop16(z)); break;
    case 0xF1: {
        uint16_t v = pop16(z);
        z->a = uint8_t(v >> 8);
        z->f = uint8_t(v);
        break;
    }
    case 0xC5: push16(z, bc(z)); break;
    case 0xD5: push16(z, de(z)); break;
    case 0xE5: push16(z, hl(z)); break;
    case 0xF5: push16(z, uint16_t(z->a << 8 | z->f)); break;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA: {
        uint16_t nn = fetch16(z);
        // Set whether or not the jump is taken. The operand is fetched in both cases, so pc ends
        // up past it when the condition fails.
        z->wz = nn;
        if (condition(z, op >> 3)) z->pc = nn;
        break;
    }
    case 0xC3: z->pc = z->wz = fetch16(z); break;
    case 0xC4: case 0xCC: case 0xD4: case 0xDC: case 0xE4: case 0xEC: case 0xF4: case 0xFC: {
        uint16_t nn = fetch16(z);
        z->wz = nn;
        if (condition(z, op >> 3)) {
            // pc is pushed after the operand fetch, so a call at 0x1000 returns to 0x1003. A taken
            // call costs 10 + 7 = 17 clocks, the same as the unconditional one.
            push16(z, z->pc);
            z->pc = nn;
            z->cycles += 7;
        }
        break;
    }
    case 0xCD: {
        uint16_t nn = fetch16(z);
        z->wz = nn;
        push16(z, z->pc);
        z->pc = nn;
        break;
    }
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        // Bits 3-5 select the operation just as in the register block: 0x80 and 0xC6 both have
        // field 0, addition.
        alu(z, op >> 3, fetch8(z));
        break;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        push16(z, z->pc);
        // The target is encoded in the opcode itself: 0xDF & 0x38 = 0x18.
        z->pc = z->wz = uint16_t(op & 0x38);
        break;
    case 0xD3: {
        uint8_t n = fetch8(z);
        z->wz = uint16_t(z->a << 8 | uint8_t(n + 1));
        z->port_out(z, n, z->a);
        break;
    }
    case 0xDB: {
        uint8_t n = fetch8(z);
        z->wz = uint16_t(z->a << 8 | uint8_t(n + 1));
        z->a = z->port_in(z, n);
        break;
    }
    case 0xD9:
        std::swap(z->b, z->b_alt); std::swap(z->c, z->c_alt);
        std::swap(z->d, z->d_alt); std::swap(z->e, z->e_alt);
        std::swap(z->h, z->h_alt); std::swap(z->l, z->l_alt);
        break;
    case 0xE3: {
        // The stacked word must be read before HL overwrites it; SP does not move.
        uint16_t v = read16(z, z->sp);
        write16(z, z->sp, hl(z));
        set_hl(z, v);
        z->wz = v;
        break;
    }
    // Jumps to the address held in HL; no memory is read.
    case 0xE9: z->pc = hl(z); break;
    case 0xEB: std::swap(z->d, z->h); std::swap(z->e, z->l); break;
    case 0xF3: z->iff1 = z->iff2 = 0; break;
    case 0xF9: z->sp = hl(z); break;
    case 0xFB: z->ei_delay = 1; break;
    case 0xCB: z80_execute_cb(z, fetch8(z)); break;
    case 0xED: z80_execute_ed(z, fetch8(z)); break;
    // Both index prefixes share one decoder and differ only in the register handed over. z80_step
    // has already dropped a prefix that is followed by another.
    case 0xDD: z80_execute_index(z, fetch8(z), z->ix); break;
    case 0xFD: z80_execute_index(z, fetch8(z), z->iy); break;
    default: break;  // every opcode is covered above
    }
}
