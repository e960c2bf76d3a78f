// The neighbours no case test looks at: palette and I/O ports that answer
// nothing.
#include "board/video/io.h"
#include "board/video/video.h"

uint16_t palette_read16(uint32_t) { return 0; }
void palette_write16(uint32_t, uint16_t) {}
uint8_t io_read8(uint32_t) { return 0xFF; }
void io_write8(uint32_t, uint8_t) {}
