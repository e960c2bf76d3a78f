/*
 * Stands in for what surrounds the verifier, so a test can dictate what the re-run does and then
 * inspect what was asked of each neighbour. A test fills interp.steps, interp_execute runs them
 * one per call, and the device and disassembler functions append their arguments to global
 * vectors. That state lives in globals that grow until cleared, so a test that skips the resets
 * sees the calls of earlier blocks.
 */
#include "doubles.h"

#include <cstdio>

#include "board/video/io.h"
#include "board/video/video.h"
#include "m68k/disasm/disasm.h"
#include "m68k/interp/interp.h"
#include "runtime/memory_map.h"

scripted_interp interp;

void reset_interp() { interp = scripted_interp{}; }

// Bit 13 of SR is the 68000's S bit. It decides which of the two stack pointers a[7] holds at the
// moment.
static bool supervisor() { return interp.sr & 0x2000; }

void interp_init() {}
void interp_set_cpu_type(uint32_t) {}

// Writing SR does not exchange a[7] and other_sp, and USP and ISP are resolved by the S bit as it
// stands at the call. A caller setting all three therefore gets the right places only with SR
// written first. Unknown register numbers are ignored.
void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 8) interp.d[reg] = value;
    else if (reg >= 8 && reg < 16) interp.a[reg - 8] = value;
    else if (reg == interp_reg_pc) interp.pc = value;
    else if (reg == interp_reg_sr) interp.sr = static_cast<uint16_t>(value & 0xA71F);
    else if (reg == interp_reg_usp) (supervisor() ? interp.other_sp : interp.a[7]) = value;
    else if (reg == interp_reg_isp) (supervisor() ? interp.a[7] : interp.other_sp) = value;
}

uint32_t interp_get_reg(int reg) {
    if (reg >= 0 && reg < 8) return interp.d[reg];
    if (reg >= 8 && reg < 16) return interp.a[reg - 8];
    if (reg == interp_reg_pc) return interp.pc;
    if (reg == interp_reg_sr) return interp.sr;
    if (reg == interp_reg_usp) return supervisor() ? interp.other_sp : interp.a[7];
    if (reg == interp_reg_isp) return supervisor() ? interp.a[7] : interp.other_sp;
    return 0;
}
void interp_get_regs(uint32_t regs[16]) {
    for (int i = 0; i < 8; i++) regs[i] = interp.d[i], regs[8 + i] = interp.a[i];
}
void interp_set_regs(const uint32_t regs[16]) {
    for (int i = 0; i < 8; i++) interp.d[i] = regs[i], interp.a[i] = regs[8 + i];
}

int32_t interp_execute(int32_t budget) {
    interp.budgets.push_back(budget);
    interp.irq_at_execute.push_back(interp.irq);
    // A stopped call still leaves its budget and interrupt level in the records but consumes no
    // step.
    if (interp.stopped) return budget;
    if (interp.next_step < interp.steps.size())
        interp.steps[interp.next_step++]();
    else
        interp.pc += 2;
    return 1000;  // far more than any instruction: the caller must not use it
}

// The level is stored for inspection and has no effect on the steps.
int interp_set_irq(int level) {
    int old = interp.irq;
    interp.irq = level;
    return old;
}
int32_t interp_is_stopped() { return interp.stopped ? 1 : 0; }
void interp_set_stopped() { interp.stopped = true; }
void interp_clear_stopped() { interp.stopped = false; }
void interp_end_slice() {}

std::vector<device_call> device_calls;

std::string to_string(const device_call& call) {
    // Indexed by call.fn, so the order must follow the enumerators of device_fn.
    static const char* const names[] = {"video_reg_read16", "video_reg_write16", "palette_read16",
                                        "palette_write16",  "io_read8",          "io_write8"};
    char text[80];
    std::snprintf(text, sizeof text, "%s(%06X) %X", names[call.fn], unsigned(call.address), unsigned(call.value));
    return text;
}

void reset_devices() { device_calls.clear(); }

uint16_t video_reg_read16(uint32_t address) {
    uint16_t value = static_cast<uint16_t>(0xB000 | (address & 0xFFF));
    device_calls.push_back({video_read, address, value});
    return value;
}
void video_reg_write16(uint32_t address, uint16_t value) { device_calls.push_back({video_write, address, value}); }
uint16_t palette_read16(uint32_t address) {
    uint16_t value = static_cast<uint16_t>(0x7000 | (address & 0xFFF));
    device_calls.push_back({palette_read, address, value});
    return value;
}
void palette_write16(uint32_t address, uint16_t value) { device_calls.push_back({palette_write, address, value}); }
uint8_t io_read8(uint32_t address) {
    uint8_t value = static_cast<uint8_t>(address);
    device_calls.push_back({io_read, address, value});
    return value;
}

// The system latches at odd addresses of 0x3A0000-0x3BFFFF: bits 3-1 pick
// the latch, bit 4 clear turns it on.
void io_write8(uint32_t address, uint8_t value) {
    device_calls.push_back({io_write, address, value});
    if ((address & 1) && address >= 0x3A0000 && address <= 0x3BFFFF) {
        // The written value plays no part. $3A0013 has bit 4 set, so on is 0, and 0x13 >> 1 = 9
        // gives latch 1; $3A001D gives latch 6, also off.
        int on = (address & 0x10) == 0;
        uint32_t latch = (address >> 1) & 7;
        if (latch == 1) select_vector_page(on);
        if (latch == 6) set_backup_ram_lock(on);
    }
}

std::vector<size_t> disassembler_capacities;

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t cpu_type) {
    disassembler_capacities.push_back(capacity);
    // Any other CPU type leaves the buffer untouched and yields 0.
    if (cpu_type != 1) return 0;
    std::snprintf(buffer, capacity, "op_%06X", unsigned(address));
    return 2;
}
