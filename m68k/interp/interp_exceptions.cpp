// Exception entry, interrupts and status-register writes.
#include "m68k/interp/interp_internal.h"

uint32_t interp_compose_sr() {
    return st.sr_t1 | st.sr_t0 | ((st.sr_s | st.sr_m) << 11) | st.irq_mask | compose_ccr();
}

void unpack_sr_fields(uint32_t v) {
    st.sr_t1 = v & 0x8000;
    st.sr_t0 = v & 0x4000;
    st.sr_s = (v >> 11) & 4;
    st.sr_m = (v >> 11) & 2;
    st.irq_mask = v & 0x700;
    unpack_ccr(v);
}

// Saves A7 in the current mode's slot and continues on the supervisor stack.
static uint32_t enter_supervisor() {
    // Composed before T and S change, because this old SR goes into the frame.
    uint32_t sr = interp_compose_sr();
    st.sr_t1 = st.sr_t0 = 0;
    st.stack_slots[stack_slot()] = st.regs[15];
    st.sr_s = 4;
    st.regs[15] = st.stack_slots[stack_slot()];
    return sr;
}

void enter_exception(uint32_t vector, uint32_t pushed_pc) {
    uint32_t sr = enter_supervisor();
    push32(pushed_pc);
    st.regs[15] -= 2;
    write_mem<2>(st.regs[15], sr);
    st.pc = read_mem<4>(st.vbr + 4 * vector);
    // The loop charges the opcode's base clocks afterwards; the instruction
    // then costs exactly the exception's clocks.
    st.remaining_clocks += int32_t(st.opcode_clocks[st.opcode]) - int32_t(st.exception_clocks[vector]);
}

// prev_pc is the opcode's own address; raise_trap_vector pushes pc, past the words already
// fetched.
void raise_illegal_instruction() { enter_exception(4, st.prev_pc); }
void raise_line_f() { enter_exception(11, st.prev_pc); }
void raise_privilege_violation() { enter_exception(8, st.prev_pc); }
void raise_trap_vector(uint32_t vector) { enter_exception(vector, st.pc); }

void op_illegal() { raise_illegal_instruction(); }
void op_line_a() { enter_exception(10, st.prev_pc); }
void op_line_f() { raise_line_f(); }

void write_sr(uint32_t value) {
    uint32_t v = value & st.sr_valid_bits;
    st.stack_slots[stack_slot()] = st.regs[15];
    unpack_sr_fields(v);
    st.regs[15] = st.stack_slots[stack_slot()];
    // The new mask may be lower, so a request held back until now can be taken here.
    check_interrupt();
}

void check_interrupt() {
    uint32_t level;
    if (st.nmi_latched) {
        st.nmi_latched = 0;
        level = 7;
    } else if (st.irq_level > st.irq_mask) {
        level = st.irq_level >> 8;
    } else {
        return;
    }
    st.stop_state = 0;
    uint32_t sr = enter_supervisor();
    // Level 3 sets mask 0x300 and uses vector 27; a further level 3 request then fails the > test
    // above.
    st.irq_mask = level << 8;
    uint32_t new_pc = read_mem<4>(st.vbr + 4 * (24 + level));
    if (new_pc == 0) new_pc = read_mem<4>(st.vbr + 60);
    push32(st.pc);
    st.regs[15] -= 2;
    write_mem<2>(st.regs[15], sr);
    st.pc = new_pc;
    st.remaining_clocks -= st.exception_clocks[24 + level];
    st.irq_level = 0;
}
