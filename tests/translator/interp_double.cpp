#include "device_doubles.h"
#include "m68k/interp/interp.h"

// The interpreter: keeps the state handed to it, runs nothing and lets the
// clock move on; the tests count how often the scheduler came here.
static uint32_t interp_regs[32];
void interp_init() {}
void interp_set_cpu_type(uint32_t) {}
void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 32) interp_regs[reg] = value;
}
uint32_t interp_get_reg(int reg) { return reg >= 0 && reg < 32 ? interp_regs[reg] : 0; }
void interp_get_regs(uint32_t regs[16]) {
    for (int r = 0; r < 16; r++) regs[r] = interp_regs[r];
}
void interp_set_regs(const uint32_t regs[16]) {
    for (int r = 0; r < 16; r++) interp_regs[r] = regs[r];
}
int32_t interp_execute(int32_t budget) {
    interp_runs++;
    return budget;
}
int interp_set_irq(int) { return 0; }
int32_t interp_is_stopped() { return 0; }
void interp_set_stopped() {}
void interp_clear_stopped() {}
void interp_end_slice() {}
