// Recording doubles of the runtime and sound-board calls the video chip and
// the I/O ports make.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace doubles {

extern std::vector<int64_t> lowered_targets;  // lower_run_target arguments
extern std::vector<uint8_t> refreshed_irqs;   // pending_irq at each refresh_interp_irq
extern std::vector<std::string> calls;         // the board calls, in order, e.g. "watchdog_kick"
extern uint8_t sound_reply;                    // what sound_reply_read returns

void reset();

}  // namespace doubles
