// The board's input and system ports, system latches and calendar chip.
#pragma once
#include <cstdint>
#include <ctime>

void io_init(int system_type);
void set_input_state(const uint8_t* input);  // the frame's ten input bytes
uint8_t io_read8(uint32_t address);
void io_write8(uint32_t address, uint8_t value);

// For tests only: replaces the host's local time that the calendar loads
// with the given source (null restores the host's clock). The source fills
// a broken-down time and returns false when it has none.
using io_local_time_source = bool (*)(std::tm* out);
void io_set_local_time_source(io_local_time_source source);
