/*
 * Supplies the globals and functions that the tested code links to, and turns calls into entries
 * in one of three lists that a test then compares. The globals and lists outlive a single test, so
 * reset() has to run before a test that relies on them.
 */
#include "doubles.h"

#include "board/sound/sound.h"
#include "runtime/cpu_state.h"
#include "runtime/frame_loop.h"
#include "runtime/memory_map.h"
#include "runtime/scheduler.h"

cpu_state_record cpu_state;
int64_t frame_start_clock;
uint8_t pending_irq;

namespace doubles {

std::vector<int64_t> lowered_targets;
std::vector<uint8_t> refreshed_irqs;
std::vector<std::string> calls;
uint8_t sound_reply;

void reset() {
    lowered_targets.clear();
    refreshed_irqs.clear();
    calls.clear();
    sound_reply = 0;
    cpu_clock = 0;
    frame_start_clock = 0;
    pending_irq = 0;
}

}  // namespace doubles

void lower_run_target(int64_t clock) {
    doubles::lowered_targets.push_back(clock);
}

// Stores pending_irq as it stands at the call, because the call has no argument; a caller has to
// update it first for the list to show the new value.
void refresh_interp_irq() {
    doubles::refreshed_irqs.push_back(pending_irq);
}

void watchdog_kick() {
    doubles::calls.push_back("watchdog_kick");
}

void select_vector_page(int system_vectors) {
    doubles::calls.push_back("select_vector_page(" + std::to_string(system_vectors) + ")");
}

void set_backup_ram_lock(int locked) {
    doubles::calls.push_back("set_backup_ram_lock(" + std::to_string(locked) + ")");
}

void select_sound_rom(int which) {
    doubles::calls.push_back("select_sound_rom(" + std::to_string(which) + ")");
}

void sound_command_write(uint8_t value) {
    doubles::calls.push_back("sound_command_write(" + std::to_string(value) + ")");
}

uint8_t sound_reply_read() {
    doubles::calls.push_back("sound_reply_read");
    return doubles::sound_reply;
}
