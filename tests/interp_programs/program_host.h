// What the program tests and the interpreter benchmark share: a flat 16 MB
// memory behind the interpreter's bus, loading a 68000 program image into
// it, and the same C compiled for the host.
#pragma once
#include <cstdint>

#include "m68k_program_images.h"

constexpr uint32_t program_load_address = 0x400;
constexpr uint32_t program_result_address = 0x300;

uint32_t program_read16(uint32_t address);
void program_write16(uint32_t address, uint32_t value);

// Clears the memory, copies the image to its load address and points the
// interpreter at it: supervisor mode, interrupts masked, stack at 1 MB.
void program_load(const program_image& image);

// The host build of a program by its name without the optimisation suffix
// ("crc32" for "crc32_O2"); null for a name with none.
using program_host_function = uint32_t (*)();
program_host_function program_host(const char* name);
