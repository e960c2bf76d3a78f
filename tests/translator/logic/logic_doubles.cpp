#include "logic_doubles.h"

#include "device_doubles.h"

#include <cstdio>

#include "board/video/io.h"
#include "board/video/video.h"
#include "m68k/disasm/disasm.h"
#include "runtime/cpu_state.h"

std::vector<bus_event> bus_events;
int interp_runs;

uint16_t video_reg_read16(uint32_t address) {
    uint16_t value = device_word(address);
    bus_events.push_back({false, address, value, cpu_clock});
    return value;
}
void video_reg_write16(uint32_t address, uint16_t value) { bus_events.push_back({true, address, value, cpu_clock}); }
uint16_t palette_read16(uint32_t) { return 0; }
void palette_write16(uint32_t, uint16_t) {}
uint8_t io_read8(uint32_t) { return 0xFF; }
void io_write8(uint32_t, uint8_t) {}

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t) {
    snprintf(buffer, capacity, "insn@%06X", address);
    return 2;
}
