// 68000-family disassembler: one instruction as text.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns the instruction's length in bytes, or 0 (buffer untouched) for a
// CPU type outside 1 to 9. The text is cut to capacity - 1 and terminated.
uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t cpu_type);
