/*
 * Video register reads and writes append to one shared log, stamped with the current clock; tests
 * clear it before running a routine.
 */
#include "logic_doubles.h"

#include "device_doubles.h"

#include "board/video/video.h"
#include "runtime/cpu_state.h"

std::vector<bus_event> bus_events;
int interp_runs;

uint16_t video_reg_read16(uint32_t address) {
    uint16_t value = device_word(address);
    bus_events.push_back({false, address, value, cpu_clock});
    return value;
}
void video_reg_write16(uint32_t address, uint16_t value) { bus_events.push_back({true, address, value, cpu_clock}); }
