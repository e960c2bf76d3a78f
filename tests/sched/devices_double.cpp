// Neighbours of the scheduler. The video registers stand for a timer that
// the program arms: a write of the low reload half at 0x3C000A lowers the
// run target to 30 clocks after the write.
#include "board/video/io.h"
#include "board/video/video.h"
#include "runtime/cpu_state.h"
#include "runtime/scheduler.h"

uint16_t video_reg_read16(uint32_t) { return 0; }
void video_reg_write16(uint32_t address, uint16_t) {
    if ((address & 0xE) == 0xA) lower_run_target(cpu_clock + 30);
}
uint16_t palette_read16(uint32_t) { return 0; }
void palette_write16(uint32_t, uint16_t) {}
uint8_t io_read8(uint32_t) { return 0xFF; }
void io_write8(uint32_t, uint8_t) {}
