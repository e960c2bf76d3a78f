// Arithmetic and comparison: ADD, SUB and their address, immediate and
// extended forms, CMPI, CMPM, NEG, NEGX, multiplication, division and the
// decimal instructions.
#include "tools/translator/emit.h"

namespace {

std::string mask_of(int size) { return hex(size_mask(size)); }

// Flags of d + s (+ x) = r on n-bit values; with extend, Z is sticky and
// the carry comes from the 64-bit sum t.
void sum_flags(emit_ctx& c, const std::string& d, const std::string& s, const std::string& r,
               const std::string& t, int size, bool extend) {
    int top = size_bits(size) - 1;
    c.line("cpu_c = uint8_t(%s >> %d & 1);", t.c_str(), top + 1);
    c.line("cpu_v = uint8_t(((%s ^ %s) & (%s ^ %s)) >> %d & 1);", s.c_str(), r.c_str(), d.c_str(), r.c_str(), top);
    c.line("cpu_n = uint8_t(%s >> %d & 1);", r.c_str(), top);
    if (extend)
        c.line("if (%s != 0) cpu_z = 0;", r.c_str());
    else
        c.line("cpu_z = uint8_t(%s == 0);", r.c_str());
}

// Flags of d - s (- x) = r; borrow is the C expression.
void difference_flags(emit_ctx& c, const std::string& d, const std::string& s, const std::string& r,
                      const std::string& borrow, int size, bool extend) {
    int top = size_bits(size) - 1;
    c.line("cpu_c = uint8_t(%s);", borrow.c_str());
    c.line("cpu_v = uint8_t(((%s ^ %s) & (%s ^ %s)) >> %d & 1);", s.c_str(), d.c_str(), d.c_str(), r.c_str(), top);
    c.line("cpu_n = uint8_t(%s >> %d & 1);", r.c_str(), top);
    if (extend)
        c.line("if (%s != 0) cpu_z = 0;", r.c_str());
    else
        c.line("cpu_z = uint8_t(%s == 0);", r.c_str());
}

// r = d + s or d - s with all flags; X too unless it is a compare. With
// extend, X takes part and Z is sticky.
std::string arith(emit_ctx& c, bool add, const std::string& d, const std::string& s, int size, bool set_x,
                  bool extend) {
    std::string t = c.temp(), r = c.temp();
    const char* x = extend ? " + cpu_x" : "";
    if (add) {
        c.line("uint64_t %s = uint64_t(%s) + %s%s;", t.c_str(), d.c_str(), s.c_str(), x);
        c.line("uint32_t %s = uint32_t(%s) & %s;", r.c_str(), t.c_str(), mask_of(size).c_str());
        sum_flags(c, d, s, r, t, size, extend);
    } else {
        c.line("uint64_t %s = uint64_t(%s)%s;", t.c_str(), s.c_str(), x);
        c.line("uint32_t %s = (%s - uint32_t(%s)) & %s;", r.c_str(), d.c_str(), t.c_str(), mask_of(size).c_str());
        difference_flags(c, d, s, r, t + " > " + d, size, extend);
    }
    if (set_x) c.line("cpu_x = cpu_c;");
    return r;
}

// ADD, SUB: <ea>,Dn or Dn,<ea>.
void emit_add_sub(emit_ctx& c, const insn& i, bool add) {
    int size = i.size;
    if (!i.flag) {
        // A long with a register source costs 6, with immediate data 8.
        int base = size == 4 ? (i.src.mode == ea_imm ? 8 : 6) : 4;
        c.charge(base + ea_clocks(i.src, size));
        std::string s = read_operand(c, i.src, size);
        location dn{ea_dreg, i.rx, "", 0};
        std::string d = load(c, dn, size);
        store(c, dn, size, arith(c, add, d, s, size, true, false));
        return;
    }
    c.charge((size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    std::string s = c.temp();
    c.line("uint32_t %s = cpu_d[%d] & %s;", s.c_str(), i.rx, mask_of(size).c_str());
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    store(c, l, size, arith(c, add, d, s, size, true, false));
}

void emit_add(emit_ctx& c, const insn& i) { emit_add_sub(c, i, true); }
void emit_sub(emit_ctx& c, const insn& i) { emit_add_sub(c, i, false); }

// ADDA, SUBA: all 32 bits of An, no flags.
void emit_address(emit_ctx& c, const insn& i, bool add) {
    int size = i.size;
    int base = size == 2 ? 8 : i.src.mode == ea_imm ? 8 : 6;
    c.charge(base + ea_clocks(i.src, size));
    std::string s = read_operand(c, i.src, size);
    if (size == 2) s = "uint32_t(int32_t(int16_t(" + s + ")))";
    c.line("cpu_a[%d] %s= %s;", i.rx, add ? "+" : "-", s.c_str());
}

void emit_adda(emit_ctx& c, const insn& i) { emit_address(c, i, true); }
void emit_suba(emit_ctx& c, const insn& i) { emit_address(c, i, false); }

// ADDI, SUBI, CMPI #imm,<ea>.
void emit_immediate(emit_ctx& c, const insn& i, bool add, bool compare) {
    int size = i.size;
    bool reg = i.dst.mode == ea_dreg;
    if (compare)
        c.charge(reg ? (size == 4 ? 14 : 8) : (size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    else
        c.charge(reg ? (size == 4 ? 16 : 8) : (size == 4 ? 20 : 12) + ea_clocks(i.dst, size));
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    std::string s = hex(i.data & size_mask(size));
    std::string r = arith(c, add, d, s, size, !compare, false);
    if (!compare) store(c, l, size, r);
}

void emit_addi(emit_ctx& c, const insn& i) { emit_immediate(c, i, true, false); }
void emit_subi(emit_ctx& c, const insn& i) { emit_immediate(c, i, false, false); }
void emit_cmpi(emit_ctx& c, const insn& i) { emit_immediate(c, i, false, true); }

// ADDX, SUBX: Dy,Dx or -(Ay),-(Ax); ry is the source, rx the destination.
void emit_extended(emit_ctx& c, const insn& i, bool add) {
    int size = i.size;
    ea_mode mode = i.flag ? ea_predec : ea_dreg;
    if (i.flag)
        c.charge(size == 4 ? 30 : 18);
    else
        c.charge(size == 4 ? 8 : 4);
    location sl = locate(c, ea{mode, i.ry}, size);
    std::string s = load(c, sl, size);
    location dl = locate(c, ea{mode, i.rx}, size);
    std::string d = load(c, dl, size);
    store(c, dl, size, arith(c, add, d, s, size, true, true));
}

void emit_addx(emit_ctx& c, const insn& i) { emit_extended(c, i, true); }
void emit_subx(emit_ctx& c, const insn& i) { emit_extended(c, i, false); }

// CMPM (Ay)+,(Ax)+.
void emit_cmpm(emit_ctx& c, const insn& i) {
    int size = i.size;
    c.charge(size == 4 ? 20 : 12);
    std::string s = read_operand(c, ea{ea_postinc, i.ry}, size);
    std::string d = read_operand(c, ea{ea_postinc, i.rx}, size);
    arith(c, false, d, s, size, false, false);
}

// NEG, NEGX: 0 - D (- X).
void emit_negate(emit_ctx& c, const insn& i, bool extend) {
    int size = i.size;
    if (i.dst.mode == ea_dreg)
        c.charge(size == 4 ? 6 : 4);
    else
        c.charge((size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    store(c, l, size, arith(c, false, "0u", d, size, true, extend));
}

void emit_neg(emit_ctx& c, const insn& i) { emit_negate(c, i, false); }
void emit_negx(emit_ctx& c, const insn& i) { emit_negate(c, i, true); }

// MULU.W, MULS.W <ea>,Dn: a fixed cost whatever the operand bits.
void emit_multiply(emit_ctx& c, const insn& i, bool is_signed) {
    c.charge(38 + ea_clocks(i.src, 2));
    std::string s = read_operand(c, i.src, 2);
    std::string r = c.temp();
    if (is_signed)
        c.line("uint32_t %s = uint32_t(int32_t(int16_t(cpu_d[%d])) * int32_t(int16_t(%s)));", r.c_str(), i.rx,
               s.c_str());
    else
        c.line("uint32_t %s = (cpu_d[%d] & 0xFFFFu) * %s;", r.c_str(), i.rx, s.c_str());
    c.line("cpu_d[%d] = %s;", i.rx, r.c_str());
    flags_nz(c, r, 4, true);
}

void emit_mulu(emit_ctx& c, const insn& i) { emit_multiply(c, i, false); }
void emit_muls(emit_ctx& c, const insn& i) { emit_multiply(c, i, true); }

// DIVU.W, DIVS.W <ea>,Dn: a zero divisor leaves through vector 5 with the
// next instruction as the return address, nothing written.
void emit_divide(emit_ctx& c, const insn& i, bool is_signed) {
    c.charge((is_signed ? 158 : 140) + ea_clocks(i.src, 2));
    std::string s = read_operand(c, i.src, 2);
    c.flush();
    std::string call = is_signed ? "native_divs_w_on(int16_t(" : "native_divu_w_on(uint16_t(";
    call += s + "), &cpu_d[" + std::to_string(i.rx) + "], " + flag_refs + ")";
    c.line("if (!%s) {", call.c_str());
    c.exit_exception(5, next_address(i));
    c.line("}");
}

void emit_divu(emit_ctx& c, const insn& i) { emit_divide(c, i, false); }
void emit_divs(emit_ctx& c, const insn& i) { emit_divide(c, i, true); }

// ABCD, SBCD: Dy,Dx or -(Ay),-(Ax).
void emit_decimal(emit_ctx& c, const insn& i, bool add) {
    ea_mode mode = i.flag ? ea_predec : ea_dreg;
    c.charge(i.flag ? 18 : 6);
    location sl = locate(c, ea{mode, i.ry}, 1);
    std::string s = load(c, sl, 1);
    location dl = locate(c, ea{mode, i.rx}, 1);
    std::string d = load(c, dl, 1);
    std::string r = c.temp();
    c.line("uint32_t %s = %s(%s, %s, %s) & 0xFFu;", r.c_str(), add ? "native_abcd_on" : "native_sbcd_on", s.c_str(),
           d.c_str(), flag_refs);
    store(c, dl, 1, r);
}

void emit_abcd(emit_ctx& c, const insn& i) { emit_decimal(c, i, true); }
void emit_sbcd(emit_ctx& c, const insn& i) { emit_decimal(c, i, false); }

// NBCD <ea>: 0 - D - X in decimal; the operand is always read and written
// back. A zero outcome (D + X of 0 or 256) keeps D, clears C, X and V and
// sets N, as the interpreter does.
void emit_nbcd(emit_ctx& c, const insn& i) {
    c.charge(i.dst.mode == ea_dreg ? 6 : 8 + ea_clocks(i.dst, 1));
    location l = locate(c, i.dst, 1);
    std::string d = load(c, l, 1);
    std::string t = c.temp(), u = c.temp(), r = c.temp();
    c.line("uint32_t %s = %s + cpu_x;", t.c_str(), d.c_str());
    c.line("uint32_t %s = %s;", r.c_str(), d.c_str());
    c.line("if (%s == 0 || %s == 256) {", t.c_str(), t.c_str());
    c.line("    cpu_v = 0; cpu_c = 0; cpu_x = 0; cpu_n = 1;");
    c.line("} else {");
    c.line("    uint32_t %s = (0x9Au - %s) & 0xFFu;", u.c_str(), t.c_str());
    c.line("    %s = (%s & 0x0Fu) == 0x0Au ? ((%s & 0xF0u) + 0x10u) & 0xFFu : %s;", r.c_str(), u.c_str(), u.c_str(),
           u.c_str());
    c.line("    cpu_c = 1; cpu_x = 1;");
    c.line("    cpu_n = uint8_t(%s >> 7 & 1);", r.c_str());
    c.line("    cpu_v = uint8_t((~%s & %s) >> 7 & 1);", u.c_str(), r.c_str());
    c.line("    if (%s != 0) cpu_z = 0;", r.c_str());
    c.line("}");
    store(c, l, 1, r);
}

}  // namespace

void register_arith_emitters() {
    emitters[size_t(op::add)] = emit_add;
    emitters[size_t(op::sub)] = emit_sub;
    emitters[size_t(op::adda)] = emit_adda;
    emitters[size_t(op::suba)] = emit_suba;
    emitters[size_t(op::addi)] = emit_addi;
    emitters[size_t(op::subi)] = emit_subi;
    emitters[size_t(op::cmpi)] = emit_cmpi;
    emitters[size_t(op::addx)] = emit_addx;
    emitters[size_t(op::subx)] = emit_subx;
    emitters[size_t(op::cmpm)] = emit_cmpm;
    emitters[size_t(op::neg)] = emit_neg;
    emitters[size_t(op::negx)] = emit_negx;
    emitters[size_t(op::mulu)] = emit_mulu;
    emitters[size_t(op::muls)] = emit_muls;
    emitters[size_t(op::divu)] = emit_divu;
    emitters[size_t(op::divs)] = emit_divs;
    emitters[size_t(op::abcd)] = emit_abcd;
    emitters[size_t(op::sbcd)] = emit_sbcd;
    emitters[size_t(op::nbcd)] = emit_nbcd;
}
