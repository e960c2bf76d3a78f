// 68000-family disassembler: one instruction as text.
#pragma once
#include <cstddef>
#include <cstdint>

// Disassembles the instruction at address for CPU type 1 (68000) to 9
// (68040) and returns its length in bytes; returns 0 and leaves the buffer
// untouched for any other type. The text is cut to capacity - 1 characters
// and terminated (nothing is written when capacity is 0). Instruction words
// are read through disasm_read16/disasm_read32. The tables are built on the
// first call; calls must not overlap.
uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t cpu_type);
