// A disassembler that names only the address, for the case tests whose
// verification reports nobody reads.
#include <cstdio>

#include "m68k/disasm/disasm.h"

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t) {
    snprintf(buffer, capacity, "insn@%06X", address);
    return 2;
}
