// Exceptions that instructions raise, and the instructions that read or
// write the status register, the condition codes or the user stack pointer.
// The privileged ones take the privilege violation in user mode, as the
// interpreter does; supervisor code pays one test.
#include "tools/translator/emit.h"

namespace {

// The status-register word from the state bytes, as a C expression.
const char* const sr_expr =
    "(uint32_t(cpu_t) << 15 | uint32_t(cpu_s) << 13 | uint32_t(cpu_int_mask) << 8 | uint32_t(cpu_x) << 4 | "
    "uint32_t(cpu_n) << 3 | uint32_t(cpu_z) << 2 | uint32_t(cpu_v) << 1 | uint32_t(cpu_c))";
const char* const ccr_expr =
    "(uint32_t(cpu_x) << 4 | uint32_t(cpu_n) << 3 | uint32_t(cpu_z) << 2 | uint32_t(cpu_v) << 1 | uint32_t(cpu_c))";

void set_flags_from(emit_ctx& c, const std::string& v) {
    const char* s = v.c_str();
    c.line("cpu_x = uint8_t(%s >> 4 & 1); cpu_n = uint8_t(%s >> 3 & 1); cpu_z = uint8_t(%s >> 2 & 1);", s, s, s);
    c.line("cpu_v = uint8_t(%s >> 1 & 1); cpu_c = uint8_t(%s & 1);", s, s);
}

// The routine ends after every status-register write, so the scheduler
// sees the new mask before the next instruction.
void exit_after_set_sr(emit_ctx& c, const insn& i, const std::string& value) {
    c.exit_set_sr(value, hex(next_address(i)));
    c.report->constant_exits.push_back(next_address(i));
}

void emit_trap(emit_ctx& c, const insn& i) {
    c.charge(4);
    c.exit_exception(int(32 + (i.data & 15)), next_address(i));
}

void emit_trapv(emit_ctx& c, const insn& i) {
    // 4 when V is clear; a taken trap costs what the exception entry adds.
    c.charge(4);
    c.flush();
    c.line("if (cpu_v) {");
    c.line("cpu_clock -= 4;");
    c.exit_exception(7, next_address(i));
    c.line("}");
}

void emit_chk(emit_ctx& c, const insn& i) {
    c.charge(10 + ea_clocks(i.src, 2));
    std::string bound = read_operand(c, i.src, 2);
    std::string v = c.temp();
    c.line("int32_t %s = int16_t(cpu_d[%d]);", v.c_str(), i.rx);
    c.line("cpu_z = uint8_t(%s == 0); cpu_v = 0; cpu_c = 0;", v.c_str());
    c.flush();
    c.line("if (%s < 0 || %s > int16_t(%s)) {", v.c_str(), v.c_str(), bound.c_str());
    c.line("cpu_n = uint8_t(%s < 0);", v.c_str());
    c.exit_exception(6, next_address(i));
    c.line("}");
}

void emit_move_from_sr(emit_ctx& c, const insn& i) {
    bool reg = i.dst.mode == ea_dreg;
    c.charge(reg ? 6 : 8 + ea_clocks(i.dst, 2));
    location l = locate(c, i.dst, 2);
    std::string v = c.temp();
    c.line("uint32_t %s = %s;", v.c_str(), sr_expr);
    store(c, l, 2, v);
}

void emit_move_to_ccr(emit_ctx& c, const insn& i) {
    c.charge(12 + ea_clocks(i.src, 2));
    set_flags_from(c, read_operand(c, i.src, 2));
}

void emit_move_to_sr(emit_ctx& c, const insn& i) {
    privilege_check(c, i);
    c.charge(12 + ea_clocks(i.src, 2));
    exit_after_set_sr(c, i, read_operand(c, i.src, 2));
}

void emit_ccr_immediate(emit_ctx& c, const insn& i, char op) {
    c.charge(20);
    std::string v = c.temp();
    c.line("uint32_t %s = %s %c %s;", v.c_str(), ccr_expr, op, hex(i.data & 0xFF).c_str());
    set_flags_from(c, v);
}

void emit_sr_immediate(emit_ctx& c, const insn& i, char op) {
    privilege_check(c, i);
    c.charge(20);
    std::string v = c.temp();
    c.line("uint32_t %s = %s %c %s;", v.c_str(), sr_expr, op, hex(i.data & 0xFFFF).c_str());
    exit_after_set_sr(c, i, v);
}

void emit_ori_ccr(emit_ctx& c, const insn& i) { emit_ccr_immediate(c, i, '|'); }
void emit_andi_ccr(emit_ctx& c, const insn& i) { emit_ccr_immediate(c, i, '&'); }
void emit_eori_ccr(emit_ctx& c, const insn& i) { emit_ccr_immediate(c, i, '^'); }
void emit_ori_sr(emit_ctx& c, const insn& i) { emit_sr_immediate(c, i, '|'); }
void emit_andi_sr(emit_ctx& c, const insn& i) { emit_sr_immediate(c, i, '&'); }
void emit_eori_sr(emit_ctx& c, const insn& i) { emit_sr_immediate(c, i, '^'); }

void emit_stop(emit_ctx& c, const insn& i) {
    privilege_check(c, i);
    c.charge(4);
    c.flush();
    // set_sr leaves cpu_stopped alone, so it may come first.
    c.line("cpu_stopped = 1;");
    c.exit_set_sr(hex(i.data & 0xFFFF), hex(next_address(i)));
    c.report->constant_exits.push_back(next_address(i));
}

// The board's reset line is not modelled: only the time passes.
void emit_reset(emit_ctx& c, const insn& i) {
    privilege_check(c, i);
    c.charge(132);
}

// Past the privilege check the user stack pointer is the inactive one.
void emit_move_usp(emit_ctx& c, const insn& i) {
    privilege_check(c, i);
    c.charge(4);
    if (i.flag)
        c.line("cpu_a[%d] = cpu_other_sp;", i.ry);
    else
        c.line("cpu_other_sp = cpu_a[%d];", i.ry);
}

}  // namespace

void privilege_check(emit_ctx& c, const insn& i) {
    c.flush();
    c.line("if (!cpu_s) {");
    c.line("native_instr_count += 1;");
    c.exit_exception(8, i.address);
    c.line("}");
}

void register_except_emitters() {
    emitters[size_t(op::trap)] = emit_trap;
    emitters[size_t(op::trapv)] = emit_trapv;
    emitters[size_t(op::chk)] = emit_chk;
    emitters[size_t(op::move_from_sr)] = emit_move_from_sr;
    emitters[size_t(op::move_to_ccr)] = emit_move_to_ccr;
    emitters[size_t(op::move_to_sr)] = emit_move_to_sr;
    emitters[size_t(op::ori_ccr)] = emit_ori_ccr;
    emitters[size_t(op::andi_ccr)] = emit_andi_ccr;
    emitters[size_t(op::eori_ccr)] = emit_eori_ccr;
    emitters[size_t(op::ori_sr)] = emit_ori_sr;
    emitters[size_t(op::andi_sr)] = emit_andi_sr;
    emitters[size_t(op::eori_sr)] = emit_eori_sr;
    emitters[size_t(op::stop)] = emit_stop;
    emitters[size_t(op::reset)] = emit_reset;
    emitters[size_t(op::move_usp)] = emit_move_usp;
}
