// The board's input and system ports, system latches and calendar chip.
#pragma once
#include <cstdint>

void io_init(int system_type);
void set_input_state(const uint8_t* input);  // the frame's ten input bytes
uint8_t io_read8(uint32_t address);
void io_write8(uint32_t address, uint8_t value);
