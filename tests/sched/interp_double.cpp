// A stand-in interpreter that logs what the scheduler asks of it and walks
// a scripted list of program counters, one per executed instruction.
#include "interp_double.h"

#include "m68k/interp/interp.h"

interp_double_state interp_double;

// Assigning a fresh state empties the logs and also drops on_execute and the scripted counters, so
// a test sets its script after the reset.
void interp_double_reset() { interp_double = interp_double_state{}; }

void interp_init() { interp_double.init_calls++; }
void interp_set_cpu_type(uint32_t model) { interp_double.cpu_type = model; }
// A register number outside 0 to 31 is not stored, but it still appears in the order log.
void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 32) interp_double.regs[reg] = value;
    interp_double.set_reg_order.push_back(reg);
}
uint32_t interp_get_reg(int reg) { return reg >= 0 && reg < 32 ? interp_double.regs[reg] : 0; }
void interp_get_regs(uint32_t regs[16]) {
    for (int r = 0; r < 16; r++) regs[r] = interp_get_reg(r);
}
void interp_set_regs(const uint32_t regs[16]) {
    for (int r = 0; r < 16; r++) interp_set_reg(r, regs[r]);
}
// The hook runs before the program counter moves, so it sees the old one. Once the script is used
// up the counter stays where it is. The clocks returned may exceed the budget: a budget of 1 with
// clocks_per_call 4 returns 4.
int32_t interp_execute(int32_t budget) {
    interp_double.budgets.push_back(budget);
    if (interp_double.on_execute) interp_double.on_execute();
    if (interp_double.next_pc < interp_double.pcs.size())
        interp_double.regs[interp_reg_pc] = interp_double.pcs[interp_double.next_pc++];
    if (interp_double.clocks_per_call > 0) return interp_double.clocks_per_call;
    return budget;
}
// Calls that leave the level unchanged are logged as well.
int interp_set_irq(int level) {
    int old = interp_double.irq;
    interp_double.irq = level;
    interp_double.irq_calls.push_back(level);
    return old;
}
int32_t interp_is_stopped() { return interp_double.stopped; }
void interp_set_stopped() { interp_double.stopped = 1; }
void interp_clear_stopped() { interp_double.stopped = 0; }
void interp_end_slice() { interp_double.end_slice_calls++; }
