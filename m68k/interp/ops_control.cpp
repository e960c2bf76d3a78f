// JMP, JSR, RTS, RTE, RTR, TRAP, TRAPV, CHK, STOP, RESET, NOP, MOVE from
// SR, MOVE to CCR, MOVE to SR and MOVE USP.
#include "m68k/interp/interp_internal.h"

template <int f> void op_jmp() {
    st.pc = ea_address<4, f>(ea_reg());
    // A jump to itself runs out the slice in one step.
    if (st.pc == st.prev_pc && st.remaining_clocks > 0) {
        int32_t base = st.opcode_clocks[st.opcode];
        if (base > 0) st.remaining_clocks %= base;
    }
}

template <int f> void op_jsr() {
    // Resolved before the push for two reasons: it consumes the extension words, so st.pc becomes
    // the return address, and a target based on A7 must see the stack pointer before it drops.
    uint32_t target = ea_address<4, f>(ea_reg());
    push32(st.pc);
    st.pc = target;
}

void op_rts() {
    st.pc = read_mem<4>(st.regs[15]);
    st.regs[15] += 4;
}

void op_rtr() {
    // Just the condition codes are taken from the popped word, so RTR cannot change the privilege
    // level. It pops 6 bytes in all.
    unpack_ccr(read_mem<2>(st.regs[15]));
    st.regs[15] += 2;
    st.pc = read_mem<4>(st.regs[15]);
    st.regs[15] += 4;
}

void op_rte() {
    if (!st.sr_s) return raise_privilege_violation();
    uint32_t sr = read_mem<2>(st.regs[15]);
    st.regs[15] += 2;
    st.pc = read_mem<4>(st.regs[15]);
    st.regs[15] += 4;
    // SR goes in last because clearing S switches A7 to the user stack, and both pops must come
    // from the supervisor stack.
    write_sr(sr);
}

// The low four opcode bits pick vectors 32 to 47: 0x4E45 enters vector 37. The saved address is
// the next instruction.
void op_trap() { enter_exception(32 + (st.opcode & 15), st.pc); }

void op_trapv() {
    // Overflow is held in bit 7 of flag_v, and other bits there may be set without meaning.
    if (st.flag_v & 0x80) raise_trap_vector(7);
}

// Compares as signed words. With a bound of 100, a value of 100 passes, 101 traps with N clear,
// and 0xFFFF is -1 and traps with N set. In range, N keeps its old value.
template <int f> void op_chk() {
    const int32_t bound = int16_t(read_ea<2, f>(ea_reg()));
    const int32_t v = int16_t(st.regs[hi_reg()]);
    st.flag_not_z = uint32_t(v) & 0xFFFF;
    st.flag_v = st.flag_c = 0;
    if (v < 0) {
        st.flag_n = 0x80;
        raise_trap_vector(6);
    } else if (v > bound) {
        st.flag_n = 0;
        raise_trap_vector(6);
    }
}

void op_stop() {
    if (!st.sr_s) return raise_privilege_violation();
    uint32_t v = fetch16();
    // Marked as stopped before SR changes, so an interrupt let in by the new mask finds the
    // processor already stopped. Set afterwards, the bit would stop the interrupt handler instead.
    st.stop_state |= 1;
    write_sr(v);
    // The slice ends after the STOP, whatever an interrupt entry charged.
    const int32_t b = st.opcode_clocks[st.opcode];
    // With b = 4, 500 clocks become 4, 3 stay 3, and a debt of -6 becomes -2 because the remainder
    // keeps its sign.
    if (st.remaining_clocks >= b) st.remaining_clocks = b;
    else if (b > 0) st.remaining_clocks %= b;
}

// Resets no device and no state: only the time passes.
void op_reset() {
    if (!st.sr_s) return raise_privilege_violation();
    st.remaining_clocks -= st.extra_clock_constants[xc_reset_insn];
}

void op_nop() {}

template <int f> void op_move_from_sr() {
    // The flags live in separate fields, so the word is assembled on demand.
    const uint32_t sr = interp_compose_sr();
    if constexpr (f == f_dn) set_dn<2>(ea_reg(), sr);
    else write_mem<2>(ea_address<2, f>(ea_reg()), sr);
}

// The operand is a full word even though the condition codes fill just its low byte, so (An)+
// advances by 2.
template <int f> void op_move_to_ccr() { unpack_ccr(read_ea<2, f>(ea_reg())); }

template <int f> void op_move_to_sr() {
    // Tested before read_ea, so a refused instruction has not stepped an address register.
    if (!st.sr_s) return raise_privilege_violation();
    write_sr(read_ea<2, f>(ea_reg()));
}

// Past the check A7 is the supervisor's, and the user stack pointer waits in stack_slots[0].
template <bool to_usp> void op_move_usp() {
    if (!st.sr_s) return raise_privilege_violation();
    if constexpr (to_usp) st.stack_slots[0] = st.regs[8 + ea_reg()];
    else st.regs[8 + ea_reg()] = st.stack_slots[0];
}

namespace {

template <int... fs> struct forms {};

// Whole costs, not additions to an address time; zeros mark forms that cannot be jumped to. The
// JSR table is this one plus 8 for each usable form.
constexpr int jmp_68000[ea_form_count] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0, 0, 0};
constexpr int jsr_68000[ea_form_count] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22, 0, 0, 0};
constexpr int jmp_68020[ea_form_count] = {0, 0, 4, 0, 0, 5, 7, 4, 4, 5, 7, 0, 0, 0};
// Shared with the moves to and from SR and CCR, which replace the Dn entry; MOVE to CCR also takes
// off 4, so (An) costs 12 - 4 = 8.
constexpr int chk_68020[ea_form_count] = {8, 0, 12, 12, 13, 13, 15, 12, 12, 13, 15, 10, 0, 0};

template <int... fs> void add_jumps(forms<fs...>) {
    (add_ea_pattern(op_jmp<fs>, 0x4EC0, fs, false, clk(jmp_68000[fs], jmp_68000[fs], jmp_68020[fs])), ...);
    (add_ea_pattern(op_jsr<fs>, 0x4E80, fs, false, clk(jsr_68000[fs], jsr_68000[fs], jmp_68020[fs])), ...);
}

template <int... fs> void add_data_source_rows(forms<fs...>) {
    (add_ea_pattern(op_chk<fs>, 0x4180, fs, true,
                    clk(10 + ea_time_68000(2, fs), 8 + ea_time_68000(2, fs), chk_68020[fs])),
     ...);
    (add_ea_pattern(op_move_to_sr<fs>, 0x46C0, fs, false,
                    clk(12 + ea_time_68000(2, fs), 12 + ea_time_68000(2, fs), fs == f_dn ? 8 : chk_68020[fs])),
     ...);
    (add_ea_pattern(op_move_to_ccr<fs>, 0x44C0, fs, false,
                    clk(12 + ea_time_68000(2, fs), 12 + ea_time_68000(2, fs), (fs == f_dn ? 8 : chk_68020[fs]) - 4)),
     ...);
}

template <int... fs> void add_move_from_sr(forms<fs...>) {
    (add_ea_pattern(op_move_from_sr<fs>, 0x40C0, fs, false,
                    clk(fs == f_dn ? 6 : 8 + ea_time_68000(2, fs), fs == f_dn ? 4 : 8 + ea_time_68000(2, fs),
                        fs == f_dn ? 8 : chk_68020[fs])),
     ...);
    // MOVE from CCR belongs to later processors.
    (add_ea_pattern(op_illegal, 0x42C0, fs, false,
                    clk(0, fs == f_dn ? 4 : 8 + ea_time_68000(2, fs), fs == f_dn ? 4 : 8 + ea_time_68000(2, fs))),
     ...);
}

}  // namespace

void patterns_control() {
    // A jump needs an address that exists without stepping a register, which rules out Dn, (An)+,
    // -(An) and immediates.
    add_jumps(forms<f_ind, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci>{});
    add_data_source_rows(forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm>{});
    add_move_from_sr(forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>{});
    add_pattern(op_trap, 0xFFF0, 0x4E40, clk_all(4));
    add_pattern(op_move_usp<true>, 0xFFF8, 0x4E60, clk(4, 6, 2));
    add_pattern(op_move_usp<false>, 0xFFF8, 0x4E68, clk(4, 6, 2));
    // The row charges nothing because op_reset subtracts its own time.
    add_pattern(op_reset, 0xFFFF, 0x4E70, clk_all(0));
    add_pattern(op_nop, 0xFFFF, 0x4E71, clk(4, 4, 2));
    add_pattern(op_stop, 0xFFFF, 0x4E72, clk(4, 4, 8));
    add_pattern(op_rte, 0xFFFF, 0x4E73, clk(20, 24, 20));
    add_pattern(op_rts, 0xFFFF, 0x4E75, clk(16, 16, 10));
    add_pattern(op_trapv, 0xFFFF, 0x4E76, clk_all(4));
    add_pattern(op_rtr, 0xFFFF, 0x4E77, clk(20, 20, 14));
    add_pattern(op_illegal, 0xFFFF, 0x4AFC, clk_all(4));
    // Later processors' RTD and MOVEC: illegal on the 68000.
    add_pattern(op_illegal, 0xFFFF, 0x4E74, clk(0, 16, 16));
    add_pattern(op_illegal, 0xFFFF, 0x4E7A, clk(0, 12, 12));
    add_pattern(op_illegal, 0xFFFF, 0x4E7B, clk(0, 10, 10));
}
