// Logic and register-shuffling instructions: CLR, NOT, OR, AND, EOR and
// their immediate forms, EXG, SWAP and EXT.
#include "tools/translator/emit.h"

namespace {

bool is_register(const ea& e) { return e.mode == ea_dreg || e.mode == ea_areg; }

void emit_clr(emit_ctx& c, const insn& i) {
    int size = i.size;
    c.charge(i.dst.mode == ea_dreg ? (size == 4 ? 6 : 4) : (size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    // Memory is written without being read; a long goes high word first,
    // -(An) included, as the interpreter does it.
    store(c, locate(c, i.dst, size), size, "0u");
    // All four results are known in advance for a zero; X is left alone.
    c.line("cpu_n = 0; cpu_z = 1; cpu_v = 0; cpu_c = 0;");
}

void emit_not(emit_ctx& c, const insn& i) {
    int size = i.size;
    c.charge(i.dst.mode == ea_dreg ? (size == 4 ? 6 : 4) : (size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    // Load and store share this one location, so a stepping mode such as (An)+ moves its register
    // once and both accesses hit the same address.
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    std::string r = c.temp();
    // The complement also sets the bits above the operand, and the mask takes them off again: byte
    // 0x0F gives 0xFFFFFFF0, then 0xF0, so that flags_nz tests only the operand's bits.
    c.line("uint32_t %s = ~%s & %s;", r.c_str(), d.c_str(), hex(size_mask(size)).c_str());
    store(c, l, size, r);
    flags_nz(c, r, size, true);
}

// OR, AND, EOR: operator between the destination and the source.
void emit_logic(emit_ctx& c, const insn& i, const char* oper) {
    int size = i.size;
    // EOR exists only with Dn as the source, so it takes the second path whatever i.flag says.
    bool to_register = !i.flag && i.kind != op::eor;
    if (to_register) {
        // <ea>,Dn. Register sources keep the long form at 6; immediate
        // data costs the published 2 more.
        int clocks = size == 4 ? (is_register(i.src) ? 6 : 6 + ea_clocks(i.src, 4) + (i.src.mode == ea_imm ? 2 : 0))
                               : 4 + ea_clocks(i.src, size);
        c.charge(clocks);
        std::string s = read_operand(c, i.src, size);
        std::string r = c.temp();
        // Dn is read at full width and trimmed after the operation. With D0 = 0x12345678, AND.W
        // with 0x00FF gives r = 0x0078.
        c.line("uint32_t %s = (cpu_d[%d] %s %s) & %s;", r.c_str(), i.rx, oper, s.c_str(),
               hex(size_mask(size)).c_str());
        // A register destination needs no address, so the location is filled in by hand instead of
        // through locate.
        location dn;
        dn.mode = ea_dreg;
        dn.reg = i.rx;
        store(c, dn, size, r);
        flags_nz(c, r, size, true);
        return;
    }
    // Dn,<ea>: only EOR has a data-register destination.
    if (i.dst.mode == ea_dreg)
        c.charge(size == 4 ? 8 : 4);
    else
        c.charge((size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    std::string s = c.temp();
    c.line("uint32_t %s = cpu_d[%d];", s.c_str(), i.rx);
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    std::string r = c.temp();
    // Here s still carries the whole register, and the mask on the result drops what lies above
    // the operand. The inner parentheses are needed for OR and EOR, because & binds tighter than |
    // and ^ in the generated code.
    c.line("uint32_t %s = (%s %s %s) & %s;", r.c_str(), d.c_str(), oper, s.c_str(), hex(size_mask(size)).c_str());
    store(c, l, size, r);
    flags_nz(c, r, size, true);
}

void emit_or(emit_ctx& c, const insn& i) { emit_logic(c, i, "|"); }
void emit_and(emit_ctx& c, const insn& i) { emit_logic(c, i, "&"); }
void emit_eor(emit_ctx& c, const insn& i) { emit_logic(c, i, "^"); }

// ORI, ANDI, EORI on data: the immediate is a constant of the code.
void emit_immediate(emit_ctx& c, const insn& i, const char* oper) {
    int size = i.size;
    // A long ANDI on a data register is charged 14 where ORI and EORI take 16; the shorter sizes
    // cost 8 for all three.
    if (i.dst.mode == ea_dreg)
        c.charge(size == 4 ? (i.kind == op::andi ? 14 : 16) : 8);
    else
        c.charge((size == 4 ? 20 : 12) + ea_clocks(i.dst, size));
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    std::string r = c.temp();
    // The immediate is cut to the operand size at translation time, so a sign-extended i.data does
    // no harm: ORI.B #0x80 on 0x01 gives 0x81 and sets N.
    c.line("uint32_t %s = (%s %s %s) & %s;", r.c_str(), d.c_str(), oper, hex(i.data & size_mask(size)).c_str(),
           hex(size_mask(size)).c_str());
    store(c, l, size, r);
    flags_nz(c, r, size, true);
}

void emit_ori(emit_ctx& c, const insn& i) { emit_immediate(c, i, "|"); }
void emit_andi(emit_ctx& c, const insn& i) { emit_immediate(c, i, "&"); }
void emit_eori(emit_ctx& c, const insn& i) { emit_immediate(c, i, "^"); }

void emit_exg(emit_ctx& c, const insn& i) {
    c.charge(6);
    // i.sub picks the pair: 0 is data with data, 1 is address with address, and other values are
    // data register rx with address register ry. Whole registers are exchanged and no flag
    // changes.
    const char* x = i.sub == 1 ? "cpu_a" : "cpu_d";
    const char* y = i.sub == 0 ? "cpu_d" : "cpu_a";
    // The local keeps the old rx, which the next store overwrites; when both operands are the same
    // register it ends unchanged.
    std::string t = c.temp();
    c.line("uint32_t %s = %s[%d];", t.c_str(), x, i.rx);
    c.line("%s[%d] = %s[%d];", x, i.rx, y, i.ry);
    c.line("%s[%d] = %s;", y, i.ry, t.c_str());
}

void emit_swap(emit_ctx& c, const insn& i) {
    c.charge(4);
    std::string r = c.temp();
    // 0x12345678 becomes 0x56781234. The flags cover all 32 bits, so N is the former bit 15.
    c.line("uint32_t %s = cpu_d[%d] << 16 | cpu_d[%d] >> 16;", r.c_str(), i.ry, i.ry);
    c.line("cpu_d[%d] = %s;", i.ry, r.c_str());
    flags_nz(c, r, 4, true);
}

void emit_ext(emit_ctx& c, const insn& i) {
    c.charge(4);
    std::string r = c.temp();
    location dn;
    dn.mode = ea_dreg;
    dn.reg = i.ry;
    // i.size is the size of the result: 2 extends a byte to a word, otherwise a word to a long.
    // The word form is masked, so 0x80 gives 0xFF80.
    if (i.size == 2)
        c.line("uint32_t %s = uint32_t(int32_t(int8_t(cpu_d[%d]))) & 0xFFFFu;", r.c_str(), i.ry);
    else
        c.line("uint32_t %s = uint32_t(int32_t(int16_t(cpu_d[%d])));", r.c_str(), i.ry);
    store(c, dn, i.size, r);
    flags_nz(c, r, i.size, true);
}

}  // namespace

void register_logic_emitters() {
    emitters[size_t(op::clr)] = emit_clr;
    emitters[size_t(op::not_)] = emit_not;
    emitters[size_t(op::or_)] = emit_or;
    emitters[size_t(op::and_)] = emit_and;
    emitters[size_t(op::eor)] = emit_eor;
    emitters[size_t(op::ori)] = emit_ori;
    emitters[size_t(op::andi)] = emit_andi;
    emitters[size_t(op::eori)] = emit_eori;
    emitters[size_t(op::exg)] = emit_exg;
    emitters[size_t(op::swap)] = emit_swap;
    emitters[size_t(op::ext)] = emit_ext;
}
