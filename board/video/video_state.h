// State the video chip's parts share: VRAM and the animation counter
// (registers), the palette with its colour cache and the decoded graphics
// (palette and decoding), all read by the line renderer.
#pragma once
#include <cstdint>

// VRAM word selected by a VRAM address: the lower 32K words directly, the
// upper 2K words mirrored over 0x8000-0xFFFF.
inline uint32_t vram_index(uint16_t address) {
    return (address & 0x8000) ? 0x8000u + (address & 0x7FFu) : address;
}

extern uint16_t vram[65536];
extern uint8_t anim_counter;
// Set whenever the sprite control words (VRAM 0x8000 upward) may have
// changed: the renderer then rebuilds its list of the sprites that can show
// before it draws the next line. Whoever writes those words must set it.
extern bool sprite_list_stale;

extern uint16_t palette_ram[2][4096];
extern uint32_t colour_cache[2][4096];
extern uint32_t palette_bank;

extern uint8_t* sprite_tiles;        // sprite_tile_count tiles of 16 x 16 colour indexes
extern uint32_t sprite_tile_count;
extern uint32_t sprite_tile_mask;
extern uint8_t* game_text_tiles;     // game_text_tile_count tiles of 8 x 8 colour indexes
extern uint64_t game_text_tile_count;
extern uint8_t* system_text_tiles;   // always 4,096 tiles
extern int32_t text_rom_select;      // 1 = system text tiles, 0 = the game's
extern uint8_t shrink_table[65536];

// Decodes length / 32 text tiles into a new buffer of 64 bytes a tile (null
// when there is no tile or the allocation fails; the caller frees it).
uint8_t* decode_text_tiles(const uint8_t* image, uint64_t length);
// Colour of a palette word, 0xFFRRGGBB.
uint32_t palette_colour(uint16_t word);
