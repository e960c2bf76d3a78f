// Data movement and the compare, test and quick-arithmetic instructions
// that straight-line code is mostly made of.
#include "tools/translator/emit.h"

namespace {

// Write part of the published MOVE times, by destination mode.
int move_destination_clocks(const ea& e, int size) {
    // A destination of -(An) costs the same as (An). Register destinations fall to the default and
    // add nothing to the 4 clocks that emit_move charges.
    bool l = size == 4;
    switch (e.mode) {
    case ea_ind: case ea_postinc: case ea_predec: return l ? 8 : 4;
    case ea_disp: case ea_absw: return l ? 12 : 8;
    case ea_index: return l ? 14 : 10;
    case ea_absl: return l ? 16 : 12;
    default: return 0;
    }
}

void emit_move(emit_ctx& c, const insn& i) {
    int size = i.size;
    c.charge(4 + ea_clocks(i.src, size) + move_destination_clocks(i.dst, size));
    // The source is read in full before the destination is located, so in MOVE.W (A0)+,(A0)+ the
    // destination address is the already stepped A0.
    std::string v = read_operand(c, i.src, size);
    if (i.dst.mode == ea_predec && size == 4) {
        // A long to -(An) goes low word first.
        std::string a = c.temp();
        c.flush();
        c.line("uint32_t %s = cpu_a[%d] - 4;", a.c_str(), i.dst.reg);
        // The register is stepped through a local, so the write below uses one fixed address and
        // does not depend on An again.
        c.line("cpu_a[%d] = %s;", i.dst.reg, a.c_str());
        c.line("%s;", write_call_low_first(a, v).c_str());
    } else {
        store(c, locate(c, i.dst, size), size, v);
    }
    flags_nz(c, v, size, true);
}

// MOVEA changes no flag, and a word source fills the whole register by sign extension: 0x8000
// becomes 0xFFFF8000.
void emit_movea(emit_ctx& c, const insn& i) {
    c.charge(4 + ea_clocks(i.src, i.size));
    std::string v = read_operand(c, i.src, i.size);
    if (i.size == 2)
        c.line("cpu_a[%d] = uint32_t(int32_t(int16_t(%s)));", i.dst.reg, v.c_str());
    else
        c.line("cpu_a[%d] = %s;", i.dst.reg, v.c_str());
}

void emit_moveq(emit_ctx& c, const insn& i) {
    c.charge(4);
    c.line("cpu_d[%d] = %s;", i.rx, hex(i.data).c_str());
    // The value is a constant, so N and Z are worked out here and not at run time: MOVEQ #-1 has
    // i.data = 0xFFFFFFFF and gives N = 1, Z = 0. X keeps its value.
    c.line("cpu_n = %d; cpu_z = %d; cpu_v = 0; cpu_c = 0;", int(i.data >> 31), int(i.data == 0));
}

int lea_clocks(const ea& e) {
    switch (e.mode) {
    case ea_ind: return 4;
    case ea_disp: case ea_absw: case ea_pcdisp: return 8;
    default: return 12;  // indexed, abs.L
    }
}

void emit_lea(emit_ctx& c, const insn& i) {
    c.charge(lea_clocks(i.src));
    location l = locate(c, i.src, 4);
    // Only the address is used: there is no memory access and no flag changes.
    c.line("cpu_a[%d] = %s;", i.rx, l.address.c_str());
}

void emit_pea(emit_ctx& c, const insn& i) {
    // A long push of the address: LEA's time plus the two writes.
    c.charge(lea_clocks(i.src) + 8);
    // The address is formed before the push lowers A7, so PEA 4(A7) pushes an address based on the
    // old stack pointer.
    location l = locate(c, i.src, 4);
    push_long(c, l.address);
}

// ADD and SUB flags on n-bit values d (destination), s (source), r (result).
void add_flags(emit_ctx& c, const std::string& d, const std::string& s, const std::string& r, int size) {
    int top = size_bits(size) - 1;
    // A 32-bit sum loses its carry in the host type, so the carry shows as a result below d:
    // 0xFFFFFFFF + 1 gives 0. Shorter sums keep it in the bit above the operand: 0xFF + 0x01 =
    // 0x100. Both tests need d and s zero-extended.
    if (size == 4)
        c.line("cpu_c = uint8_t(%s < %s);", r.c_str(), d.c_str());
    else
        c.line("cpu_c = uint8_t((%s + %s) >> %d & 1);", d.c_str(), s.c_str(), top + 1);
    // Overflow means that the result's sign differs from that of both operands. For bytes 0x7F +
    // 0x01 = 0x80 the two XORs are 0x81 and 0xFF, bit 7 is set in both, and V is 1.
    c.line("cpu_v = uint8_t(((%s ^ %s) & (%s ^ %s)) >> %d & 1);", s.c_str(), r.c_str(), d.c_str(), r.c_str(), top);
    c.line("cpu_n = uint8_t(%s >> %d & 1); cpu_z = uint8_t(%s == 0);", r.c_str(), top, r.c_str());
}

// The comparison for C is unsigned, so d and s must come in zero-extended to the operand size.
// Byte 0x80 - 0x01 = 0x7F gives C = 0 and V = 1, as d's sign differs from both s and r. X is not
// written here, because the compare instructions must keep it.
void sub_flags(emit_ctx& c, const std::string& d, const std::string& s, const std::string& r, int size) {
    int top = size_bits(size) - 1;
    c.line("cpu_c = uint8_t(%s > %s);", s.c_str(), d.c_str());
    c.line("cpu_v = uint8_t(((%s ^ %s) & (%s ^ %s)) >> %d & 1);", s.c_str(), d.c_str(), d.c_str(), r.c_str(), top);
    c.line("cpu_n = uint8_t(%s >> %d & 1); cpu_z = uint8_t(%s == 0);", r.c_str(), top, r.c_str());
}

void emit_quick(emit_ctx& c, const insn& i, bool add) {
    int size = i.size;
    const char* sign = add ? "+" : "-";
    if (i.dst.mode == ea_areg) {
        // All 32 bits, no flags, whatever the size.
        c.charge(8);
        c.line("cpu_a[%d] %s= %uu;", i.dst.reg, sign, unsigned(i.data));
        return;
    }
    // The data-register form has no memory cycles to add, so it stays at 4 or 8 clocks.
    if (i.dst.mode == ea_dreg)
        c.charge(size == 4 ? 8 : 4);
    else
        c.charge((size == 4 ? 12 : 8) + ea_clocks(i.dst, size));
    location l = locate(c, i.dst, size);
    std::string d = load(c, l, size);
    std::string s = hex(i.data);
    std::string r = c.temp();
    c.line("uint32_t %s = (%s %s %s) & %s;", r.c_str(), d.c_str(), sign, s.c_str(), hex(size_mask(size)).c_str());
    store(c, l, size, r);
    if (add)
        add_flags(c, d, s, r, size);
    else
        sub_flags(c, d, s, r, size);
    // Unlike the compares, ADDQ and SUBQ also define X, as a copy of the carry that add_flags or
    // sub_flags has just stored.
    c.line("cpu_x = cpu_c;");
}

void emit_addq(emit_ctx& c, const insn& i) { emit_quick(c, i, true); }
void emit_subq(emit_ctx& c, const insn& i) { emit_quick(c, i, false); }

void emit_cmp(emit_ctx& c, const insn& i) {
    int size = i.size;
    c.charge((size == 4 ? 6 : 4) + ea_clocks(i.src, size));
    std::string s = read_operand(c, i.src, size);
    std::string d = c.temp();
    // Dn is masked before the subtraction because sub_flags compares s with d as unsigned numbers;
    // leftover upper bits would hide a borrow.
    c.line("uint32_t %s = cpu_d[%d] & %s;", d.c_str(), i.rx, hex(size_mask(size)).c_str());
    std::string r = c.temp();
    // The difference only feeds the flags; no register or memory changes.
    c.line("uint32_t %s = (%s - %s) & %s;", r.c_str(), d.c_str(), s.c_str(), hex(size_mask(size)).c_str());
    sub_flags(c, d, s, r, size);
}

void emit_cmpa(emit_ctx& c, const insn& i) {
    c.charge(6 + ea_clocks(i.src, i.size));
    std::string s = read_operand(c, i.src, i.size);
    // The comparison is on 32 bits for either size, so a word source is sign-extended first,
    // 0xFFFF becoming 0xFFFFFFFF, and sub_flags gets size 4.
    if (i.size == 2) {
        std::string x = c.temp();
        c.line("uint32_t %s = uint32_t(int32_t(int16_t(%s)));", x.c_str(), s.c_str());
        s = x;
    }
    std::string d = c.temp(), r = c.temp();
    c.line("uint32_t %s = cpu_a[%d];", d.c_str(), i.rx);
    c.line("uint32_t %s = %s - %s;", r.c_str(), d.c_str(), s.c_str());
    sub_flags(c, d, s, r, 4);
}

void emit_tst(emit_ctx& c, const insn& i) {
    c.charge(4 + ea_clocks(i.dst, i.size));
    // The operand being tested is held in i.dst, though it is only read.
    std::string v = read_operand(c, i.dst, i.size);
    flags_nz(c, v, i.size, true);
}

void emit_nop(emit_ctx& c, const insn&) { c.charge(4); }

}  // namespace

void register_move_emitters() {
    emitters[size_t(op::move)] = emit_move;
    emitters[size_t(op::movea)] = emit_movea;
    emitters[size_t(op::moveq)] = emit_moveq;
    emitters[size_t(op::lea)] = emit_lea;
    emitters[size_t(op::pea)] = emit_pea;
    emitters[size_t(op::addq)] = emit_addq;
    emitters[size_t(op::subq)] = emit_subq;
    emitters[size_t(op::cmp)] = emit_cmp;
    emitters[size_t(op::cmpa)] = emit_cmpa;
    emitters[size_t(op::tst)] = emit_tst;
    emitters[size_t(op::nop)] = emit_nop;
}
