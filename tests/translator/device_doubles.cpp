/*
 * Video register double: word writes are logged with their timing, reads give 0.
 */
#include "device_doubles.h"

#include "board/video/video.h"
#include "runtime/cpu_state.h"
#include "runtime/scheduler.h"

// Nothing here empties it, so a test must clear it between runs.
std::vector<device_write> video_writes;
bool video_write_lowers_target;
int interp_runs;

uint16_t video_reg_read16(uint32_t) { return 0; }
void video_reg_write16(uint32_t address, uint16_t value) {
    video_writes.push_back({address, value, cpu_clock, native_instr_count});
    if (video_write_lowers_target) lower_run_target(cpu_clock);
}
