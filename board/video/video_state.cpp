// Definitions of the shared video state, kept apart from the code that uses
// the runtime so that the renderer and the decoder link on their own.
#include "board/video/video_state.h"

uint16_t vram[65536];
uint8_t anim_counter;
bool sprite_list_stale = true;

uint16_t palette_ram[2][4096];
uint32_t colour_cache[2][4096];
uint32_t palette_bank;

uint8_t* sprite_tiles;
uint32_t sprite_tile_count;
uint32_t sprite_tile_mask;
uint8_t* game_text_tiles;
uint64_t game_text_tile_count;
uint8_t* system_text_tiles;
int32_t text_rom_select = 1;
uint8_t shrink_table[65536];
