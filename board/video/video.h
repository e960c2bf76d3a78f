// The video chip: VRAM and registers, timer and interrupts, palette,
// graphics decoding and the line renderer.
#pragma once
#include <cstdint>

// Decodes the sprite region's tiles and both text ROMs into one byte a pixel
// and copies the shrink table. The system text ROM must hold 0x20000 bytes
// and the shrink table 0x10000; the sprite region may be freed afterwards.
// Returns 0, or -1 when a buffer cannot be allocated (nothing is kept then).
int video_init(const uint8_t* sprite_region, uint64_t sprite_size, const uint8_t* game_text_rom,
               uint64_t game_text_size, const uint8_t* system_text_rom, const uint8_t* shrink_table);
void video_free();
void video_regs_reset();
void set_palette_bank(int bank);
void select_text_rom(int which);  // 1 = system text ROM, 0 = the game's
// Renders raster line line + 16 (line 0-223) into a row of 320 pixels.
void render_line(int line, uint32_t* row);
int64_t video_timer_next_event();  // INT64_MAX while the timer is stopped
void video_timer_expire();
void video_vblank();
uint16_t video_reg_read16(uint32_t address);
void video_reg_write16(uint32_t address, uint16_t value);
uint16_t palette_read16(uint32_t address);
void palette_write16(uint32_t address, uint16_t value);
