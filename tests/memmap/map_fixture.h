// Program-region and system-ROM images filled with a position hash, so that
// a read from the wrong offset shows, and a helper that maps them.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/memory_map.h"

constexpr uint64_t megabyte = 0x100000;

// A program region of the given size (a fresh image of that size each call).
const uint8_t* program_image(uint64_t size);
const uint8_t* system_image();

// Builds the map over a program region of the given size; clears the
// device record and the CPU state.
void map_program(uint64_t size, uint32_t has_backup_ram = 1);

uint16_t image_word(const uint8_t* image, uint64_t offset);  // big-endian, offset even
uint32_t image_long(const uint8_t* image, uint64_t offset);
