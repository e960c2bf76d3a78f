// Program flow: branches, calls, jumps, returns, and the exits of words
// that are no instruction.
#include "tools/translator/emit.h"

namespace {

void emit_bcc(emit_ctx& c, const insn& i) {
    bool byte_disp = i.size == 1;
    c.charge(10);
    // The 10 clocks go out ahead of the test, so both paths carry them; emitted inside the braces,
    // they would be lost when the branch is not taken.
    c.flush();
    c.line("if (%s) {", condition_expr(i.cond));
    c.jump(i.target);
    c.line("}");
    // Not taken: a byte displacement costs 8 in all, a word one 12. The
    // correction joins the next instruction's increment.
    c.pending_clocks += byte_disp ? -2 : 2;
}

void emit_bra(emit_ctx& c, const insn& i) {
    c.charge(10);
    c.jump(i.target);
}

// Three outcomes start from the 12 clocks charged first: a true condition stays at 12 and leaves
// the counter alone, a taken loop branch ends at 10, an expired counter at 14.
void emit_dbcc(emit_ctx& c, const insn& i) {
    c.charge(12);
    c.flush();
    // Condition 1 never holds, so neither the test nor its closing brace is emitted; both places
    // must check this same flag.
    bool never = i.cond == 1;
    if (!never) c.line("if (!(%s)) {", condition_expr(i.cond));
    std::string n = c.temp();
    // Only the low word counts. From 0 it wraps to 0xFFFF, which ends the loop, so a start value
    // of 3 gives four passes.
    c.line("uint32_t %s = (cpu_d[%d] - 1) & 0xFFFFu;", n.c_str(), i.ry);
    c.line("cpu_d[%d] = (cpu_d[%d] & 0xFFFF0000u) | %s;", i.ry, i.ry, n.c_str());
    c.line("if (%s != 0xFFFFu) {", n.c_str());
    // The correction stands before the jump because control leaves there; the += 2 further down is
    // reached only with the counter expired.
    c.line("cpu_clock -= 2;");
    c.jump(i.target);
    c.line("}");
    c.line("cpu_clock += 2;");
    if (!never) c.line("}");
}

void emit_bsr(emit_ctx& c, const insn& i) {
    c.charge(18);
    push_long(c, hex(next_address(i) & 0xFFFFFF));
    c.exit_constant(i.target);
}

// Published times of JMP; JSR costs 8 more.
int jump_clocks(const ea& e) {
    switch (e.mode) {
    case ea_ind: return 8;
    case ea_disp: case ea_absw: case ea_pcdisp: return 10;
    case ea_absl: return 12;
    default: return 14;  // indexed
    }
}

// For d16(PC) e.value is already the full target, as the callers use it unadjusted. Indexed modes
// depend on a register and go through locate.
bool constant_target(const ea& e) { return e.mode == ea_absw || e.mode == ea_absl || e.mode == ea_pcdisp; }

void emit_jsr(emit_ctx& c, const insn& i) {
    c.charge(jump_clocks(i.src) + 8);
    c.flush();
    if (constant_target(i.src)) {
        push_long(c, hex(next_address(i) & 0xFFFFFF));
        c.exit_constant(i.src.value);
        return;
    }
    // The target is formed before the push, because push_long moves A7 and the mode may itself be
    // based on A7.
    location l = locate(c, i.src, 4);
    push_long(c, hex(next_address(i) & 0xFFFFFF));
    c.exit_computed(l.address);
}

void emit_jmp(emit_ctx& c, const insn& i) {
    c.charge(jump_clocks(i.src));
    if (constant_target(i.src)) {
        c.exit_constant(i.src.value);
        return;
    }
    location l = locate(c, i.src, 4);
    c.exit_computed(l.address);
}

void emit_rts(emit_ctx& c, const insn&) {
    c.charge(16);
    c.exit_computed(pop_long(c));
}

void emit_rte(emit_ctx& c, const insn& i) {
    privilege_check(c, i);
    c.charge(20);
    c.flush();
    std::string a = c.temp(), sr = c.temp(), pc = c.temp();
    // With A7 = 0x1000 the SR word is read at 0x1000 and the PC at 0x1002, and A7 ends at 0x1006.
    // A7 must be final before exit_set_sr, since the S bit of the new SR selects which stack
    // pointer A7 is.
    c.line("uint32_t %s = cpu_a[7];", a.c_str());
    c.line("uint32_t %s = %s;", sr.c_str(), read_call(2, a).c_str());
    c.line("cpu_a[7] = %s + 2;", a.c_str());
    c.line("uint32_t %s = %s;", pc.c_str(), read_call(4, a + " + 2").c_str());
    c.line("cpu_a[7] = %s + 6;", a.c_str());
    c.exit_set_sr(sr, pc);
    c.report->computed_exits++;
}

void emit_rtr(emit_ctx& c, const insn&) {
    c.charge(20);
    c.flush();
    std::string a = c.temp(), ccr = c.temp(), pc = c.temp();
    c.line("uint32_t %s = cpu_a[7];", a.c_str());
    c.line("uint32_t %s = %s;", ccr.c_str(), read_call(2, a).c_str());
    c.line("cpu_a[7] = %s + 2;", a.c_str());
    // Only the low five bits of the popped word count: 0x0015 sets X, Z and C and clears N and V.
    c.line("cpu_x = uint8_t(%s >> 4 & 1); cpu_n = uint8_t(%s >> 3 & 1); cpu_z = uint8_t(%s >> 2 & 1);", ccr.c_str(),
           ccr.c_str(), ccr.c_str());
    c.line("cpu_v = uint8_t(%s >> 1 & 1); cpu_c = uint8_t(%s & 1);", ccr.c_str(), ccr.c_str());
    c.line("uint32_t %s = %s;", pc.c_str(), read_call(4, a + " + 2").c_str());
    c.line("cpu_a[7] = %s + 6;", a.c_str());
    c.exit_computed(pc);
}

// LINK An,#d: SP - 4 -> SP; An -> (SP); SP -> An; SP + d -> SP.
void emit_link(emit_ctx& c, const insn& i) {
    c.charge(16);
    c.flush();
    std::string sp = c.temp();
    c.line("uint32_t %s = cpu_a[7] - 4;", sp.c_str());
    c.line("cpu_a[7] = %s;", sp.c_str());
    // For A7 the value stored is the lowered stack pointer.
    c.line("%s;", write_call(4, sp, "cpu_a[" + std::to_string(i.ry) + "]").c_str());
    c.line("cpu_a[%d] = %s;", i.ry, sp.c_str());
    // The sum wraps in 32 bits, so i.data must hold the displacement sign-extended. LINK A6,#-8
    // with A7 = 0x1000 stores the old A6 at 0xFFC, sets A6 to 0xFFC and A7 to 0xFF4.
    c.line("cpu_a[7] = %s + %s;", sp.c_str(), hex(i.data).c_str());
}

// UNLK An: An -> SP; (SP) -> An; SP + 4 -> SP. For A7 the popped long is
// the stack pointer: the 68000 does not add 4 to it.
void emit_unlk(emit_ctx& c, const insn& i) {
    c.charge(12);
    c.flush();
    std::string sp = c.temp(), v = c.temp();
    c.line("uint32_t %s = cpu_a[%d];", sp.c_str(), i.ry);
    c.line("uint32_t %s = %s;", v.c_str(), read_call(4, sp).c_str());
    if (i.ry != 7) c.line("cpu_a[7] = %s + 4;", sp.c_str());
    c.line("cpu_a[%d] = %s;", i.ry, v.c_str());
}

// The callers below pass the instruction's own address as return_pc, not the next one, so a
// handler can read the opcode word there and has to step over it before returning.
void emit_exception(emit_ctx& c, int clocks, int vector, uint32_t return_pc) {
    c.charge(clocks);
    c.exit_exception(vector, return_pc);
}

void emit_illegal(emit_ctx& c, const insn& i) { emit_exception(c, 0, 4, i.address); }
void emit_line_a(emit_ctx& c, const insn& i) { emit_exception(c, 4, 10, i.address); }
void emit_line_f(emit_ctx& c, const insn& i) { emit_exception(c, 0, 11, i.address); }

}  // namespace

void register_flow_emitters() {
    emitters[size_t(op::bcc)] = emit_bcc;
    emitters[size_t(op::bra)] = emit_bra;
    emitters[size_t(op::dbcc)] = emit_dbcc;
    emitters[size_t(op::bsr)] = emit_bsr;
    emitters[size_t(op::jsr)] = emit_jsr;
    emitters[size_t(op::jmp)] = emit_jmp;
    emitters[size_t(op::rts)] = emit_rts;
    emitters[size_t(op::rte)] = emit_rte;
    emitters[size_t(op::rtr)] = emit_rtr;
    emitters[size_t(op::link)] = emit_link;
    emitters[size_t(op::unlk)] = emit_unlk;
    emitters[size_t(op::illegal)] = emit_illegal;
    emitters[size_t(op::line_a)] = emit_line_a;
    emitters[size_t(op::line_f)] = emit_line_f;
}
