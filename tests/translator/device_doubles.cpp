#include "device_doubles.h"

#include <cstdio>

#include "board/video/io.h"
#include "board/video/video.h"
#include "m68k/disasm/disasm.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/scheduler.h"

std::vector<device_write> video_writes;
bool video_write_lowers_target;
int interp_runs;

uint16_t video_reg_read16(uint32_t) { return 0; }
void video_reg_write16(uint32_t address, uint16_t value) {
    video_writes.push_back({address, value, cpu_clock});
    if (video_write_lowers_target) lower_run_target(cpu_clock);
}
uint16_t palette_read16(uint32_t) { return 0; }
void palette_write16(uint32_t, uint16_t) {}
uint8_t io_read8(uint32_t) { return 0xFF; }
void io_write8(uint32_t, uint8_t) {}

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t) {
    snprintf(buffer, capacity, "insn@%06X", address);
    return 2;
}

// The interpreter: keeps the state handed to it, runs nothing and lets the
// clock move on; the tests count how often the scheduler came here.
static uint32_t interp_regs[32];
void interp_init() {}
void interp_set_cpu_type(uint32_t) {}
void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 32) interp_regs[reg] = value;
}
uint32_t interp_get_reg(int reg) { return reg >= 0 && reg < 32 ? interp_regs[reg] : 0; }
int32_t interp_execute(int32_t budget) {
    interp_runs++;
    return budget;
}
int interp_set_irq(int) { return 0; }
int32_t interp_is_stopped() { return 0; }
void interp_set_stopped() {}
void interp_clear_stopped() {}
void interp_end_slice() {}
