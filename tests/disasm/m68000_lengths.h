// Instruction lengths of the 68000 as the interpreter runs it, worked out
// from the instruction encodings alone (no code shared with the
// disassembler): the words that the 68000 defines outside lines 1010 and
// 1111, every legal size and addressing mode, with zeroed extension words.
#pragma once
#include <cstdint>

// Bytes the instruction occupies, or -1 when the 68000 does not define it.
int m68000_length(uint32_t opcode);
