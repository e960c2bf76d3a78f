// The neighbours no case test looks at: palette and I/O ports that answer
// nothing, and a disassembler that names only the address.
#include <cstdio>

#include "board/video/io.h"
#include "board/video/video.h"
#include "m68k/disasm/disasm.h"

uint16_t palette_read16(uint32_t) { return 0; }
void palette_write16(uint32_t, uint16_t) {}
uint8_t io_read8(uint32_t) { return 0xFF; }
void io_write8(uint32_t, uint8_t) {}

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t) {
    snprintf(buffer, capacity, "insn@%06X", address);
    return 2;
}
