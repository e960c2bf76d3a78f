// The CB, ED, DD/FD and DDCB/FDCB instruction sets.
#include <cstdio>
#include "board/sound/z80.h"
#include "board/sound/z80_ops.h"

using namespace z80_ops;

namespace {

// Whole count of an ED instruction, prefix included.
constexpr uint8_t ed_clocks[256] = {
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    12, 12, 15, 20, 8, 14, 8, 9, 12, 12, 15, 20, 8, 14, 8, 9,
    12, 12, 15, 20, 8, 14, 8, 9, 12, 12, 15, 20, 8, 14, 8, 9,
    12, 12, 15, 20, 8, 14, 8, 18, 12, 12, 15, 20, 8, 14, 8, 18,
    12, 12, 15, 20, 8, 14, 8, 8, 12, 12, 15, 20, 8, 14, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    16, 16, 16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 8, 8, 8,
    16, 16, 16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// DD/FD: the whole count of the forms handled here, the prefix's 4 for the
// rest (whose own base clocks are added when they run unprefixed).
constexpr uint8_t index_clocks[256] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 14, 20, 10, 8, 8, 11, 4, 4, 15, 20, 10, 8, 8, 11, 4,
    4, 4, 4, 4, 23, 23, 19, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    8, 8, 8, 8, 8, 8, 19, 8, 8, 8, 8, 8, 8, 8, 19, 8,
    19, 19, 19, 19, 19, 19, 4, 19, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 14, 4, 23, 4, 15, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 10, 4, 4, 4, 4, 4, 4,
};

// Register field 0-7 without memory: B, C, D, E, H, L, -, A.
inline uint8_t* reg_ptr(z80_cpu* z, unsigned n) {
    switch (n & 7) {
    case 0: return &z->b;
    case 1: return &z->c;
    case 2: return &z->d;
    case 3: return &z->e;
    case 4: return &z->h;
    case 5: return &z->l;
    default: return &z->a;  // 6 is never asked for
    }
}

// The same with H and L replaced by the index register's halves.
inline uint8_t get_reg_x(z80_cpu* z, unsigned n, uint16_t xy) {
    switch (n & 7) {
    case 4: return uint8_t(xy >> 8);
    case 5: return uint8_t(xy);
    default: return *reg_ptr(z, n);
    }
}
// Replaces one half and leaves the other: field 4 with 0x12 turns 0x3456 into 0x1256. Other fields
// write the ordinary register.
inline void set_reg_x(z80_cpu* z, unsigned n, uint16_t& xy, uint8_t v) {
    switch (n & 7) {
    case 4: xy = uint16_t((xy & 0x00FF) | v << 8); break;
    case 5: xy = uint16_t((xy & 0xFF00) | v); break;
    default: *reg_ptr(z, n) = v; break;
    }
}

// Consumes the displacement byte, so it must be called once per instruction and before any later
// operand is fetched. The byte is signed and the sum wraps: 0x1000 with 0xFE gives 0x0FFE.
inline uint16_t indexed_address(z80_cpu* z, uint16_t xy) {
    uint16_t a = uint16_t(xy + int8_t(fetch8(z)));
    z->wz = a;
    return a;
}

// S, Z and P/V describe the byte read, with P/V as parity; H and N end up clear and the carry is
// kept.
inline void in_flags(z80_cpu* z, uint8_t v) {
    z->f = uint8_t((z->f & (fc | fyx)) | (szp[v] & ~fyx));
}

// The flags of INI/IND/OUTI/OUTD after B has been decremented.
inline void block_io_flags(z80_cpu* z) {
    z->f = uint8_t((z->f & ~(fz | fn)) | (z->b == 0 ? fz : 0) | fn);
}

// One pass of LDI (step +1) or LDD (step -1).
void block_load(z80_cpu* z, int step) {
    uint16_t src = hl(z), dst = de(z);
    uint8_t v = read8(z, src);
    write8(z, dst, v);
    set_hl(z, uint16_t(src + step));
    set_de(z, uint16_t(dst + step));
    uint16_t count = uint16_t(bc(z) - 1);
    set_bc(z, count);
    // X is bit 3 and Y is bit 1 of the byte copied plus A, hence the shift by 4. A sum of 0x02
    // sets Y and not X.
    uint8_t n = uint8_t(v + z->a);
    z->f = uint8_t((z->f & (fs | fz | fc)) | (count ? fpv : 0) | (n & fx) | ((n << 4) & fy));
}

// One pass of CPI (step +1) or CPD (step -1).
void block_compare(z80_cpu* z, int step) {
    uint16_t src = hl(z);
    uint8_t v = read8(z, src);
    uint8_t res = uint8_t(z->a - v);
    uint8_t h = (z->a ^ v ^ res) & fh;
    set_hl(z, uint16_t(src + step));
    uint16_t count = uint16_t(bc(z) - 1);
    set_bc(z, count);
    // X and Y come from the difference less the half borrow. A = 0x10 against 0x01 differs by 0x0F
    // with H set, so n is 0x0E and both bits are set; S and Z still come from 0x0F.
    uint8_t n = uint8_t(res - (h ? 1 : 0));
    z->f = uint8_t((z->f & fc) | (sz[res] & (fs | fz)) | h | fn | (count ? fpv : 0) | (n & fx) |
                   ((n << 4) & fy));
    z->wz = uint16_t(z->wz + step);
}

// INI/IND: the port is read with B not yet decremented.
void block_in(z80_cpu* z, int step) {
    uint8_t v = z->port_in(z, z->c);
    uint16_t dst = hl(z);
    write8(z, dst, v);
    set_hl(z, uint16_t(dst + step));
    --z->b;
    block_io_flags(z);
    z->wz = uint16_t(bc(z) + (step > 0 ? 1 : -2));
}

void block_out(z80_cpu* z, int step) {
    uint16_t src = hl(z);
    z->port_out(z, z->c, read8(z, src));
    set_hl(z, uint16_t(src + step));
    --z->b;
    block_io_flags(z);
    z->wz = uint16_t(bc(z) + (step > 0 ? 1 : -2));
}

// Runs the instruction again in the next step: back onto its ED byte.
inline void repeat(z80_cpu* z) {
    z->pc = uint16_t(z->pc - 2);
    z->cycles += 5;
}

void unknown_ed(uint8_t op) { std::fprintf(stderr, "unknown ED opcode: %02X\n", op); }

// One DD/FD opcode that is not a further prefix.
void index_one(z80_cpu* z, uint8_t op, uint16_t& xy) {
    // The entry for 0xCB is 0 because z80_execute_index_cb adds the whole count itself.
    z->cycles += index_clocks[op];
    inc_r(z);
    switch (op) {
    case 0x09: case 0x19: case 0x29: case 0x39: {
        // 0x29 adds the index register to itself: HL is not reachable through this prefix.
        uint16_t v = op == 0x09 ? bc(z) : op == 0x19 ? de(z) : op == 0x29 ? xy : z->sp;
        xy = add16(z, xy, v);
        break;
    }
    case 0x21: xy = fetch16(z); break;
    case 0x22: write16(z, fetch16(z), xy); break;
    case 0x2A: xy = read16(z, fetch16(z)); break;
    case 0x23: xy = uint16_t(xy + 1); break;
    case 0x2B: xy = uint16_t(xy - 1); break;
    // inc8 gets a copy of the high half and sets the flags; a roll over from 0xFF to 0x00 does not
    // carry into the other half.
    case 0x24: set_reg_x(z, 4, xy, inc8(z, uint8_t(xy >> 8))); break;
    case 0x25: set_reg_x(z, 4, xy, dec8(z, uint8_t(xy >> 8))); break;
    case 0x26: set_reg_x(z, 4, xy, fetch8(z)); break;
    case 0x2C: set_reg_x(z, 5, xy, inc8(z, uint8_t(xy))); break;
    case 0x2D: set_reg_x(z, 5, xy, dec8(z, uint8_t(xy))); break;
    case 0x2E: set_reg_x(z, 5, xy, fetch8(z)); break;
    case 0x34: {
        uint16_t a = indexed_address(z, xy);
        write8(z, a, inc8(z, read8(z, a)));
        break;
    }
    case 0x35: {
        uint16_t a = indexed_address(z, xy);
        write8(z, a, dec8(z, read8(z, a)));
        break;
    }
    case 0x36: {
        // The displacement stands before the immediate in the code, so the address has to be
        // formed before the value is fetched.
        uint16_t a = indexed_address(z, xy);
        write8(z, a, fetch8(z));
        break;
    }
    case 0x44: case 0x45: case 0x4C: case 0x4D: case 0x54: case 0x55: case 0x5C: case 0x5D:
    case 0x7C: case 0x7D:
        *reg_ptr(z, op >> 3) = get_reg_x(z, op, xy);
        break;
    // Both fields go through the index register here. 0x65, for instance, copies its low half to
    // its high half, and 0x60 copies B to the high half.
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x67:
    case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6F:
        set_reg_x(z, op >> 3, xy, get_reg_x(z, op, xy));
        break;
    // With a memory operand the register field means the real H and L, so this uses reg_ptr and
    // not set_reg_x: 0x66 loads H. The stores below follow the same rule.
    case 0x46: case 0x4E: case 0x56: case 0x5E: case 0x66: case 0x6E: case 0x7E: {
        uint16_t a = indexed_address(z, xy);
        *reg_ptr(z, op >> 3) = read8(z, a);
        break;
    }
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x77: {
        uint16_t a = indexed_address(z, xy);
        write8(z, a, *reg_ptr(z, op));
        break;
    }
    case 0x84: case 0x85: case 0x8C: case 0x8D: case 0x94: case 0x95: case 0x9C: case 0x9D:
    case 0xA4: case 0xA5: case 0xAC: case 0xAD: case 0xB4: case 0xB5: case 0xBC: case 0xBD:
        alu(z, op >> 3, get_reg_x(z, op, xy));
        break;
    case 0x86: case 0x8E: case 0x96: case 0x9E: case 0xA6: case 0xAE: case 0xB6: case 0xBE:
        alu(z, op >> 3, read8(z, indexed_address(z, xy)));
        break;
    case 0xCB: {
        // In this form the displacement comes before the final opcode byte. Neither of the two is
        // counted in R, which is why z80_execute_index_cb has no inc_r.
        uint16_t a = indexed_address(z, xy);
        z80_execute_index_cb(z, fetch8(z), a);
        break;
    }
    case 0xE1: xy = pop16(z); break;
    case 0xE5: push16(z, xy); break;
    case 0xE3: {
        // The old stack word must be read before xy overwrites it. sp itself does not move.
        uint16_t v = read16(z, z->sp);
        write16(z, z->sp, xy);
        xy = z->wz = v;
        break;
    }
    // Jumps to the address held in the register; no memory is read.
    case 0xE9: z->pc = z->wz = xy; break;
    case 0xF9: z->sp = xy; break;
    default:
        // Runs as the unprefixed opcode; the prefixed instruction still
        // counts two in R.
        z80_execute(z, op);
        dec_r(z);
        break;
    }
}

}  // namespace

// The 8 clocks are the whole cost of a register form. Forms on (HL) add 7 for the read and write
// back, 15 in all, while BIT adds 4, 12 in all, as it writes nothing.
void z80_execute_cb(z80_cpu* z, uint8_t op) {
    z->cycles += 8;
    inc_r(z);
    unsigned field = op & 7;
    unsigned b = (op >> 3) & 7;
    if (field == 6) {
        uint16_t a = hl(z);
        uint8_t v = read8(z, a);
        switch (op >> 6) {
        case 0: write8(z, a, rot(z, op, v)); z->cycles += 7; break;
        // The operand byte does not supply X and Y here: they come from the high byte of wz, left
        // there by an earlier instruction. The register form below takes them from the register
        // tested.
        case 1: bit(z, b, v, uint8_t(z->wz >> 8)); z->cycles += 4; break;
        case 2: write8(z, a, uint8_t(v & ~(1u << b))); z->cycles += 7; break;
        default: write8(z, a, uint8_t(v | (1u << b))); z->cycles += 7; break;
        }
        return;
    }
    uint8_t* r = reg_ptr(z, field);
    switch (op >> 6) {
    case 0: *r = rot(z, op, *r); break;
    case 1: bit(z, b, *r, *r); break;
    case 2: *r = uint8_t(*r & ~(1u << b)); break;
    default: *r = uint8_t(*r | (1u << b)); break;
    }
}

// The operand is memory whatever the register field says. BIT returns early, since it has no
// result to store, and takes X and Y from the high byte of the address.
void z80_execute_index_cb(z80_cpu* z, uint8_t op, uint16_t address) {
    uint8_t v = read8(z, address);
    unsigned b = (op >> 3) & 7;
    uint8_t res;
    switch (op >> 6) {
    case 0: res = rot(z, op, v); break;
    case 1:
        bit(z, b, v, uint8_t(address >> 8));
        z->cycles += 20;
        return;
    case 2: res = uint8_t(v & ~(1u << b)); break;
    default: res = uint8_t(v | (1u << b)); break;
    }
    write8(z, address, res);
    // A field other than 6 also receives a copy of the result. Fields 4 and 5 mean the real H and
    // L, not the index register's halves.
    if ((op & 7) != 6) *reg_ptr(z, op) = res;
    z->cycles += 23;
}

void z80_execute_index(z80_cpu* z, uint8_t op, uint16_t& xy) {
    if (is_index_prefix(op)) {
        // The earlier prefix is dropped (4 clocks, its one R count given by
        // z80_execute); the further one is fetched again by the next step.
        // z80_step drops such prefixes itself; this is for an opcode handed
        // in at an interrupt acknowledge.
        z->pc = uint16_t(z->pc - 1);
        z->cycles += 4;
        return;
    }
    index_one(z, op, xy);
}

void z80_execute_ed(z80_cpu* z, uint8_t op) {
    z->cycles += ed_clocks[op];
    // Counted before the switch because two cases touch R: LD A,R must see this instruction's
    // count, and LD R,A must leave exactly A behind.
    inc_r(z);
    switch (op) {
    case 0x40: case 0x48: case 0x50: case 0x58: case 0x60: case 0x68: case 0x78: {
        // Held in a local because the target may be C, the port number itself.
        uint8_t v = z->port_in(z, z->c);
        *reg_ptr(z, op >> 3) = v;
        in_flags(z, v);
        if (op == 0x78) z->wz = uint16_t(bc(z) + 1);
        break;
    }
    // Reads the port for its flags alone; the byte goes to no register.
    case 0x70: in_flags(z, z->port_in(z, z->c)); break;
    case 0x41: case 0x49: case 0x51: case 0x59: case 0x61: case 0x69: case 0x79:
        z->port_out(z, z->c, *reg_ptr(z, op >> 3));
        if (op == 0x79) z->wz = uint16_t(bc(z) + 1);
        break;
    case 0x71: z->port_out(z, z->c, 0); break;
    // Reads the old carry as the borrow. With HL as both operands (0x62) the result is therefore
    // 0x0000 with carry clear and 0xFFFF with carry set.
    case 0x42: set_hl(z, sbc16(z, hl(z), bc(z))); break;
    case 0x52: set_hl(z, sbc16(z, hl(z), de(z))); break;
    case 0x62: set_hl(z, sbc16(z, hl(z), hl(z))); break;
    case 0x72: set_hl(z, sbc16(z, hl(z), z->sp)); break;
    case 0x4A: set_hl(z, adc16(z, hl(z), bc(z))); break;
    case 0x5A: set_hl(z, adc16(z, hl(z), de(z))); break;
    case 0x6A: set_hl(z, adc16(z, hl(z), hl(z))); break;
    case 0x7A: set_hl(z, adc16(z, hl(z), z->sp)); break;
    // These use the 16-bit address that follows the opcode: low byte first in the code, and the
    // register stored low byte first as well.
    case 0x43: case 0x53: case 0x63: case 0x73: {
        uint16_t nn = fetch16(z);
        uint16_t v = op == 0x43 ? bc(z) : op == 0x53 ? de(z) : op == 0x63 ? hl(z) : z->sp;
        write16(z, nn, v);
        z->wz = uint16_t(nn + 1);
        break;
    }
    case 0x4B: case 0x5B: case 0x6B: case 0x7B: {
        uint16_t nn = fetch16(z);
        uint16_t v = read16(z, nn);
        if (op == 0x4B) set_bc(z, v);
        else if (op == 0x5B) set_de(z, v);
        else if (op == 0x6B) set_hl(z, v);
        else z->sp = v;
        z->wz = uint16_t(nn + 1);
        break;
    }
    case 0x44: case 0x4C: case 0x54: case 0x5C: case 0x64: case 0x6C: case 0x74: case 0x7C: {
        // Negation is 0 - A through sub_a, so all flags follow from that subtraction: the carry is
        // clear only for A = 0, and 0x80 stays 0x80 with P/V set.
        uint8_t v = z->a;
        z->a = 0;
        sub_a(z, v, 0);
        break;
    }
    // RETI restores the enable as RETN does.
    case 0x45: case 0x55: case 0x5D: case 0x65: case 0x6D: case 0x75: case 0x7D: case 0x4D:
        z->iff1 = z->iff2;
        z->pc = z->wz = pop16(z);
        break;
    case 0x46: case 0x66: z->im = 0; break;
    case 0x56: case 0x76: z->im = 1; break;
    case 0x5E: case 0x7E: z->im = 2; break;
    case 0x47: z->i = z->a; break;
    // All eight bits are loaded, and this is how bit 7, which inc_r and dec_r preserve, gets
    // changed.
    case 0x4F: z->r = z->a; break;
    case 0x57:
    case 0x5F:
        // P/V receives iff2, which lets a program find out whether interrupts were enabled.
        z->a = op == 0x57 ? z->i : z->r;
        z->f = uint8_t((z->f & (fc | fyx)) | (sz[z->a] & (fs | fz)) | (z->iff2 ? fpv : 0));
        break;
    case 0x67: case 0x6F: {
        // Rotates three nibbles, A's low one and the two in memory; A's high nibble stays. From A
        // = 0x12 and memory 0x34, 0x67 leaves A = 0x14 and memory 0x23, while 0x6F leaves A = 0x13
        // and memory 0x42.
        uint16_t a = hl(z);
        // The byte is saved first because the write replaces it before A takes its nibble.
        uint8_t m = read8(z, a);
        if (op == 0x67) {
            write8(z, a, uint8_t((z->a << 4) | (m >> 4)));
            z->a = uint8_t((z->a & 0xF0) | (m & 0x0F));
        } else {
            write8(z, a, uint8_t((m << 4) | (z->a & 0x0F)));
            z->a = uint8_t((z->a & 0xF0) | (m >> 4));
        }
        z->f = uint8_t((z->f & fc) | szp[z->a]);
        z->wz = uint16_t(a + 1);
        break;
    }
    case 0xA0: block_load(z, 1); break;
    case 0xA8: block_load(z, -1); break;
    case 0xA1: block_compare(z, 1); break;
    case 0xA9: block_compare(z, -1); break;
    case 0xA2: block_in(z, 1); break;
    case 0xAA: block_in(z, -1); break;
    case 0xA3: block_out(z, 1); break;
    case 0xAB: block_out(z, -1); break;
    case 0xB0: case 0xB8:
        block_load(z, op == 0xB0 ? 1 : -1);
        if (bc(z) != 0) {
            repeat(z);
            // pc already points back at the ED byte, so wz becomes the address of the byte after
            // it. Set before repeat, it would come out 2 higher.
            z->wz = uint16_t(z->pc + 1);
        }
        break;
    case 0xB1:
        block_compare(z, 1);
        // Stops at a match or when the count runs out. On a match, HL has already moved past the
        // matching byte.
        if (bc(z) != 0 && !(z->f & fz)) {
            repeat(z);
            z->wz = uint16_t(z->pc + 1);
        } else {
            z->wz = uint16_t(z->wz + 1);
        }
        break;
    case 0xB9:
        block_compare(z, -1);
        if (bc(z) != 0 && !(z->f & fz)) repeat(z);
        else z->wz = uint16_t(z->wz + 1);
        break;
    case 0xB2: case 0xBA:
        block_in(z, op == 0xB2 ? 1 : -1);
        // B alone is the count, and it is decremented before this test, so starting with 0 gives
        // 256 passes.
        if (z->b != 0) repeat(z);
        break;
    case 0xB3: case 0xBB:
        block_out(z, op == 0xB3 ? 1 : -1);
        if (z->b != 0) repeat(z);
        break;
    default:
        // Beyond the message the opcode does nothing: 8 clocks and the R count have been added
        // above, and execution goes on after it.
        unknown_ed(op);
        break;
    }
}
