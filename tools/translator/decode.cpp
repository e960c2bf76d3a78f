#include "tools/translator/decode.h"

namespace {

// Mode classes as bit sets over ea_mode.
constexpr uint16_t m_all = 0x0FFF;
constexpr uint16_t m_data = m_all & ~(1u << ea_areg);
constexpr uint16_t m_mem = m_all & ~(1u << ea_dreg | 1u << ea_areg);
constexpr uint16_t m_ctrl = 1u << ea_ind | 1u << ea_disp | 1u << ea_index | 1u << ea_absw | 1u << ea_absl |
                            1u << ea_pcdisp | 1u << ea_pcindex;
constexpr uint16_t m_alt = 0x01FF;
constexpr uint16_t m_dalt = m_alt & ~(1u << ea_areg);
constexpr uint16_t m_malt = m_alt & ~(1u << ea_dreg | 1u << ea_areg);
constexpr uint16_t m_calt = m_ctrl & m_alt;

ea_mode mode_of(unsigned mode, unsigned reg) {
    if (mode < 7) return ea_mode(mode);
    return reg <= 4 ? ea_mode(7 + reg) : ea_none;
}

struct reader {
    const code_image& image;
    uint32_t start;
    uint32_t pos;
    uint32_t end;
    bool ok = true;

    uint16_t word() {
        if (pos + 2 > end) {
            ok = false;
            return 0;
        }
        uint16_t w = image_word(image, pos);
        pos += 2;
        return w;
    }
};

// Reads the extension words of an operand. false when the mode is not in
// the allowed set (or does not exist).
bool operand(reader& r, unsigned mode, unsigned reg, int size, uint16_t allowed, ea& out) {
    ea_mode m = mode_of(mode, reg);
    if (m == ea_none || !(allowed >> m & 1)) return false;
    out = ea{};
    out.mode = m;
    out.reg = uint8_t(reg);
    switch (m) {
    case ea_disp:
        out.value = uint32_t(int32_t(int16_t(r.word())));
        break;
    case ea_pcdisp: {
        uint32_t at = r.pos;
        out.value = at + uint32_t(int32_t(int16_t(r.word())));
        break;
    }
    case ea_index:
    case ea_pcindex: {
        uint32_t at = r.pos;
        uint16_t w = r.word();
        out.index_reg = uint8_t(w >> 12 & 15);
        out.index_long = (w >> 11 & 1) != 0;
        uint32_t d8 = uint32_t(int32_t(int8_t(w & 0xFF)));
        out.value = m == ea_pcindex ? at + d8 : d8;
        break;
    }
    case ea_absw:
        out.value = uint32_t(int32_t(int16_t(r.word())));
        break;
    case ea_absl: {
        uint32_t hi = r.word();
        out.value = hi << 16 | r.word();
        break;
    }
    case ea_imm:
        if (size == 4) {
            uint32_t hi = r.word();
            out.value = hi << 16 | r.word();
        } else {
            uint16_t w = r.word();
            out.value = size == 1 ? (w & 0xFFu) : w;
        }
        break;
    default:
        break;
    }
    return true;
}

int size_of(unsigned bits) { return bits == 0 ? 1 : bits == 1 ? 2 : bits == 2 ? 4 : 0; }

uint32_t branch_target(reader& r, uint16_t opcode) {
    uint32_t base = r.start + 2;
    uint8_t d8 = opcode & 0xFF;
    if (d8 != 0) return base + uint32_t(int32_t(int8_t(d8)));
    return base + uint32_t(int32_t(int16_t(r.word())));
}

// Fills i from the opcode; false for a word that is no 68000 instruction.
bool decode_fields(reader& r, insn& i) {
    const uint16_t w = i.opcode;
    const unsigned line = w >> 12;
    const unsigned rx = w >> 9 & 7, ry = w & 7;
    const unsigned mode = w >> 3 & 7;
    const unsigned opmode = w >> 6 & 7;
    const unsigned sz = w >> 6 & 3;
    i.rx = uint8_t(rx);
    i.ry = uint8_t(ry);

    switch (line) {
    case 0x0: {
        // Immediate forms on CCR and SR.
        switch (w) {
        case 0x003C: i.kind = op::ori_ccr; i.data = r.word() & 0xFF; i.size = 1; return true;
        case 0x007C: i.kind = op::ori_sr; i.data = r.word(); i.size = 2; return true;
        case 0x023C: i.kind = op::andi_ccr; i.data = r.word() & 0xFF; i.size = 1; return true;
        case 0x027C: i.kind = op::andi_sr; i.data = r.word(); i.size = 2; return true;
        case 0x0A3C: i.kind = op::eori_ccr; i.data = r.word() & 0xFF; i.size = 1; return true;
        case 0x0A7C: i.kind = op::eori_sr; i.data = r.word(); i.size = 2; return true;
        default: break;
        }
        if (w & 0x0100) {
            if (mode == 1) {  // MOVEP
                i.kind = op::movep;
                i.sub = uint8_t(opmode & 3);  // 0 W m->r, 1 L m->r, 2 W r->m, 3 L r->m
                i.size = (opmode & 1) ? 4 : 2;
                i.dst.mode = ea_disp;
                i.dst.reg = uint8_t(ry);
                i.dst.value = uint32_t(int32_t(int16_t(r.word())));
                return true;
            }
            static const op bit_ops[4] = {op::btst, op::bchg, op::bclr, op::bset};
            i.kind = bit_ops[sz];
            i.flag = true;  // bit number in a data register
            i.size = mode == 0 ? 4 : 1;
            return operand(r, mode, ry, 1, sz == 0 ? m_data : m_dalt, i.dst);
        }
        switch (rx) {
        case 4: {  // static bit operations
            static const op bit_ops[4] = {op::btst, op::bchg, op::bclr, op::bset};
            i.kind = bit_ops[sz];
            i.data = r.word() & 0xFF;
            i.size = mode == 0 ? 4 : 1;
            uint16_t allowed = sz == 0 ? uint16_t(m_data & ~(1u << ea_imm)) : m_dalt;
            return operand(r, mode, ry, 1, allowed, i.dst);
        }
        case 0: case 1: case 2: case 3: case 5: case 6: {
            static const op imm_ops[8] = {op::ori, op::andi, op::subi, op::addi, op::illegal, op::eori, op::cmpi,
                                          op::illegal};
            int size = size_of(sz);
            if (size == 0) return false;
            i.kind = imm_ops[rx];
            i.size = uint8_t(size);
            if (size == 4) {
                uint32_t hi = r.word();
                i.data = hi << 16 | r.word();
            } else {
                uint16_t v = r.word();
                i.data = size == 1 ? (v & 0xFFu) : v;
            }
            return operand(r, mode, ry, size, m_dalt, i.dst);
        }
        default:
            return false;
        }
    }
    case 0x1: case 0x2: case 0x3: {
        int size = line == 1 ? 1 : line == 3 ? 2 : 4;
        unsigned dmode = w >> 6 & 7;
        i.size = uint8_t(size);
        uint16_t src_allowed = size == 1 ? m_data : m_all;
        if (!operand(r, mode, ry, size, src_allowed, i.src)) return false;
        if (dmode == 1) {
            if (size == 1) return false;
            i.kind = op::movea;
            i.dst.mode = ea_areg;
            i.dst.reg = uint8_t(rx);
            return true;
        }
        i.kind = op::move;
        return operand(r, dmode, rx, size, m_dalt, i.dst);
    }
    case 0x4: {
        if (w & 0x0100) {
            if (opmode == 7) {
                i.kind = op::lea;
                i.size = 4;
                return operand(r, mode, ry, 4, m_ctrl, i.src);
            }
            if (opmode == 6) {
                i.kind = op::chk;
                i.size = 2;
                return operand(r, mode, ry, 2, m_data, i.src);
            }
            return false;
        }
        switch (rx) {
        case 0:
            if (sz == 3) {
                i.kind = op::move_from_sr;
                i.size = 2;
                return operand(r, mode, ry, 2, m_dalt, i.dst);
            }
            i.kind = op::negx;
            i.size = uint8_t(size_of(sz));
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        case 1:
            if (sz == 3) return false;
            i.kind = op::clr;
            i.size = uint8_t(size_of(sz));
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        case 2:
            if (sz == 3) {
                i.kind = op::move_to_ccr;
                i.size = 2;
                return operand(r, mode, ry, 2, m_data, i.src);
            }
            i.kind = op::neg;
            i.size = uint8_t(size_of(sz));
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        case 3:
            if (sz == 3) {
                i.kind = op::move_to_sr;
                i.size = 2;
                return operand(r, mode, ry, 2, m_data, i.src);
            }
            i.kind = op::not_;
            i.size = uint8_t(size_of(sz));
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        case 4:
            switch (sz) {
            case 0:
                i.kind = op::nbcd;
                i.size = 1;
                return operand(r, mode, ry, 1, m_dalt, i.dst);
            case 1:
                if (mode == 0) {
                    i.kind = op::swap;
                    i.size = 4;
                    return true;
                }
                i.kind = op::pea;
                i.size = 4;
                return operand(r, mode, ry, 4, m_ctrl, i.src);
            default:
                if (mode == 0) {
                    i.kind = op::ext;
                    i.size = sz == 2 ? 2 : 4;
                    return true;
                }
                i.kind = op::movem;
                i.size = sz == 2 ? 2 : 4;
                i.flag = false;  // registers to memory
                i.data = r.word();
                return operand(r, mode, ry, i.size, m_calt | 1u << ea_predec, i.dst);
            }
        case 5:
            if (w == 0x4AFC) return false;  // ILLEGAL
            if (sz == 3) {
                i.kind = op::tas;
                i.size = 1;
                return operand(r, mode, ry, 1, m_dalt, i.dst);
            }
            i.kind = op::tst;
            i.size = uint8_t(size_of(sz));
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        case 6:
            if (sz < 2) return false;
            i.kind = op::movem;
            i.size = sz == 2 ? 2 : 4;
            i.flag = true;  // memory to registers
            i.data = r.word();
            return operand(r, mode, ry, i.size, m_ctrl | 1u << ea_postinc, i.src);
        case 7:
            if (sz == 1) {
                switch (w & 0x3F) {
                case 0x30: i.kind = op::reset; return true;
                case 0x31: i.kind = op::nop; return true;
                case 0x32: i.kind = op::stop; i.data = r.word(); return true;
                case 0x33: i.kind = op::rte; return true;
                case 0x35: i.kind = op::rts; return true;
                case 0x36: i.kind = op::trapv; return true;
                case 0x37: i.kind = op::rtr; return true;
                default: break;
                }
                switch (w >> 3 & 7) {
                case 0: case 1: i.kind = op::trap; i.data = w & 15; return true;
                case 2: i.kind = op::link; i.data = uint32_t(int32_t(int16_t(r.word()))); return true;
                case 3: i.kind = op::unlk; return true;
                case 4: i.kind = op::move_usp; i.flag = false; return true;  // An to USP
                case 5: i.kind = op::move_usp; i.flag = true; return true;   // USP to An
                default: return false;
                }
            }
            if (sz == 2) {
                i.kind = op::jsr;
                return operand(r, mode, ry, 4, m_ctrl, i.src);
            }
            if (sz == 3) {
                i.kind = op::jmp;
                return operand(r, mode, ry, 4, m_ctrl, i.src);
            }
            return false;
        default:
            return false;
        }
    }
    case 0x5: {
        if (sz == 3) {
            i.cond = uint8_t(w >> 8 & 15);
            if (mode == 1) {
                i.kind = op::dbcc;
                i.target = r.start + 2 + uint32_t(int32_t(int16_t(r.word())));
                return true;
            }
            i.kind = op::scc;
            i.size = 1;
            return operand(r, mode, ry, 1, m_dalt, i.dst);
        }
        i.kind = (w & 0x0100) ? op::subq : op::addq;
        i.size = uint8_t(size_of(sz));
        i.data = rx == 0 ? 8 : rx;
        uint16_t allowed = i.size == 1 ? m_dalt : m_alt;
        return operand(r, mode, ry, i.size, allowed, i.dst);
    }
    case 0x6: {
        unsigned c = w >> 8 & 15;
        i.kind = c == 0 ? op::bra : c == 1 ? op::bsr : op::bcc;
        i.cond = uint8_t(c);
        i.size = (w & 0xFF) ? 1 : 2;  // displacement size
        i.target = branch_target(r, w);
        return true;
    }
    case 0x7:
        if (w & 0x0100) return false;
        i.kind = op::moveq;
        i.size = 4;
        i.data = uint32_t(int32_t(int8_t(w & 0xFF)));
        return true;
    case 0x8: case 0xC: {
        bool is_and = line == 0xC;
        if (sz == 3) {
            i.kind = is_and ? ((w & 0x0100) ? op::muls : op::mulu) : ((w & 0x0100) ? op::divs : op::divu);
            i.size = 2;
            return operand(r, mode, ry, 2, m_data, i.src);
        }
        if (w & 0x0100) {
            if (mode <= 1) {
                if (sz == 0) {
                    i.kind = is_and ? op::abcd : op::sbcd;
                    i.size = 1;
                    i.flag = mode == 1;  // -(Ay),-(Ax)
                    return true;
                }
                if (!is_and) return false;
                if (sz == 1) {
                    i.kind = op::exg;
                    i.sub = uint8_t(mode == 0 ? 0 : 1);  // 0 Dx,Dy  1 Ax,Ay
                    return true;
                }
                if (sz == 2 && mode == 1) {
                    i.kind = op::exg;
                    i.sub = 2;  // Dx,Ay
                    return true;
                }
                return false;
            }
            i.kind = is_and ? op::and_ : op::or_;
            i.size = uint8_t(size_of(sz));
            i.flag = true;  // Dn to <ea>
            return operand(r, mode, ry, i.size, m_malt, i.dst);
        }
        i.kind = is_and ? op::and_ : op::or_;
        i.size = uint8_t(size_of(sz));
        i.flag = false;
        return operand(r, mode, ry, i.size, m_data, i.src);
    }
    case 0x9: case 0xD: {
        bool is_add = line == 0xD;
        if (sz == 3) {
            i.kind = is_add ? op::adda : op::suba;
            i.size = (w & 0x0100) ? 4 : 2;
            return operand(r, mode, ry, i.size, m_all, i.src);
        }
        i.size = uint8_t(size_of(sz));
        if (w & 0x0100) {
            if (mode <= 1) {
                i.kind = is_add ? op::addx : op::subx;
                i.flag = mode == 1;
                return true;
            }
            i.kind = is_add ? op::add : op::sub;
            i.flag = true;
            return operand(r, mode, ry, i.size, m_malt, i.dst);
        }
        i.kind = is_add ? op::add : op::sub;
        i.flag = false;
        return operand(r, mode, ry, i.size, i.size == 1 ? m_data : m_all, i.src);
    }
    case 0xB: {
        if (sz == 3) {
            i.kind = op::cmpa;
            i.size = (w & 0x0100) ? 4 : 2;
            return operand(r, mode, ry, i.size, m_all, i.src);
        }
        i.size = uint8_t(size_of(sz));
        if (w & 0x0100) {
            if (mode == 1) {
                i.kind = op::cmpm;
                return true;
            }
            i.kind = op::eor;
            return operand(r, mode, ry, i.size, m_dalt, i.dst);
        }
        i.kind = op::cmp;
        return operand(r, mode, ry, i.size, i.size == 1 ? m_data : m_all, i.src);
    }
    case 0xE: {
        if (sz == 3) {
            if (w & 0x0800) return false;
            i.kind = op::shift_mem;
            i.sub = uint8_t(w >> 9 & 3);
            i.flag = (w & 0x0100) != 0;  // left
            i.size = 2;
            return operand(r, mode, ry, 2, m_malt, i.dst);
        }
        i.kind = op::shift_reg;
        i.sub = uint8_t(w >> 3 & 3);
        i.flag = (w & 0x0100) != 0;  // left
        i.size = uint8_t(size_of(sz));
        // Count: an immediate 1-8, or the register in bits 11-9 (bit 5 set).
        i.data = (w & 0x20) ? 0xFFFFFFFFu : (rx == 0 ? 8 : rx);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

insn decode(const code_image& image, uint32_t address) {
    insn i;
    i.address = address;
    if (!translatable(address) || (address & 1)) {
        i.kind = op::past_end;
        return i;
    }
    reader r{image, address, address, region_end(region_of(address))};
    i.opcode = r.word();
    if (!r.ok) {
        i.kind = op::past_end;
        return i;
    }
    unsigned line = i.opcode >> 12;
    if (line == 0xA) {
        i.kind = op::line_a;
    } else if (line == 0xF) {
        i.kind = op::line_f;
    } else if (!decode_fields(r, i)) {
        insn bad;
        bad.address = address;
        bad.opcode = i.opcode;
        bad.kind = op::illegal;
        // Extension words read for an illegal word do not count.
        return bad;
    }
    if (!r.ok) {
        i.kind = op::past_end;
        i.length = 2;
        return i;
    }
    i.length = uint8_t(r.pos - address);
    return i;
}

const char* op_name(op kind) {
    static const char* const names[] = {
        "past_end", "illegal", "line_a", "line_f",
        "ori_ccr", "ori_sr", "andi_ccr", "andi_sr", "eori_ccr", "eori_sr",
        "ori", "andi", "subi", "addi", "eori", "cmpi",
        "btst", "bchg", "bclr", "bset", "movep",
        "move", "movea",
        "negx", "move_from_sr", "chk", "lea", "clr", "neg", "move_to_ccr", "not", "move_to_sr",
        "nbcd", "swap", "pea", "ext", "movem", "tst", "tas",
        "trap", "link", "unlk", "move_usp", "reset", "nop", "stop", "rte", "rts", "trapv", "rtr", "jsr", "jmp",
        "addq", "subq", "scc", "dbcc", "bra", "bsr", "bcc", "moveq",
        "or", "divu", "divs", "sbcd", "sub", "suba", "subx", "cmp", "cmpa", "eor", "cmpm", "and", "mulu", "muls",
        "abcd", "exg", "add", "adda", "addx",
        "shift_reg", "shift_mem",
    };
    static_assert(sizeof names / sizeof names[0] == size_t(op::count_));
    return names[size_t(kind)];
}
