// The line renderer: backdrop, the sprites in sprite order, then the text
// layer on top, for one raster line.
#include <cstring>

#include "board/video/video.h"
#include "board/video/video_state.h"

namespace {

constexpr uint32_t sprite_count = 381;
constexpr int sprites_per_line = 96;

// For each horizontal shrink F, the tile-row pixels drawn side by side, in
// order, once as stored and once mirrored: F + 1 of them, pixel k being
// drawn when F reaches its threshold.
struct shrink_pixel_table {
    uint8_t pixel[2][16][16];
    constexpr shrink_pixel_table() : pixel() {
        constexpr uint8_t threshold[16] = {7, 13, 3, 9, 1, 15, 5, 11, 0, 8, 6, 14, 2, 12, 4, 10};
        for (int f = 0; f < 16; ++f) {
            int n = 0;
            for (int k = 0; k < 16; ++k) {
                if (f >= threshold[k]) {
                    pixel[0][f][n] = static_cast<uint8_t>(k);
                    pixel[1][f][n] = static_cast<uint8_t>(15 - k);
                    ++n;
                }
            }
        }
    }
};
constexpr shrink_pixel_table shrink_pixels;

void draw_sprite_row(uint32_t* row, const uint8_t* src, const uint8_t* order, uint32_t drawn,
                     uint32_t x, const uint32_t* colours) {
    if (x + drawn <= 320) {
        uint32_t* out = row + x;
        for (uint32_t i = 0; i < drawn; ++i) {
            const uint8_t pixel = src[order[i]];
            if (pixel) out[i] = colours[pixel];
        }
        return;
    }
    // Past the right edge, or wrapping from the far right to column 0.
    uint32_t p = x;
    for (uint32_t i = 0; i < drawn; ++i) {
        const uint8_t pixel = src[order[i]];
        if (pixel && p < 320) row[p] = colours[pixel];
        p = (p + 1) & 0x1FF;
    }
}

// A sprite that can show: one with a height of its own or from its chain
// head, with the position, height and shrink the chain gives it.
struct visible_sprite {
    uint16_t s;
    uint16_t x;
    uint16_t y;     // top raster line, 1-512
    uint16_t span;  // lines covered, 16 to 512
    uint8_t height;
    uint8_t v;
    uint8_t f;
};

// Almost every line shows a handful of sprites, so the chains are resolved
// once per change of the sprite control words instead of on every line.
visible_sprite visible[sprite_count];
uint32_t visible_count;

void rebuild_sprite_list() {
    uint32_t x = 0, y = 0, height = 0, v = 0, f_prev = 0;
    uint32_t n = 0;
    for (uint32_t s = 0; s < sprite_count; ++s) {
        const uint32_t shrink = vram[0x8000 + s];
        const uint32_t y_word = vram[0x8200 + s];
        const uint32_t f = (shrink >> 8) & 0xF;
        if (y_word & 0x40) {
            x = (x + f_prev + 1) & 0x1FF;
        } else {
            height = y_word & 0x3F;
            y = 512 - (y_word >> 7);
            v = shrink & 0xFF;
            x = vram[0x8400 + s] >> 7;
        }
        f_prev = f;
        if (height == 0) continue;
        visible[n++] = {static_cast<uint16_t>(s), static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                        static_cast<uint16_t>(16 * (height < 32 ? height : 32)), static_cast<uint8_t>(height),
                        static_cast<uint8_t>(v), static_cast<uint8_t>(f)};
    }
    visible_count = n;
    sprite_list_stale = false;
}

void draw_sprites(uint32_t raster, uint32_t* row, const uint32_t* colours) {
    if (sprite_list_stale) rebuild_sprite_list();
    int hits = 0;
    for (uint32_t i = 0; i < visible_count; ++i) {
        const visible_sprite& sp = visible[i];
        // Lines the sprite covers, counted from its top modulo 512: this also
        // covers sprites that wrap past line 511.
        const uint32_t d = (raster - sp.y) & 0x1FF;
        if (d >= sp.span) continue;
        if (hits == sprites_per_line) return;
        ++hits;
        const uint32_t x = sp.x;
        if (x >= 320 && x <= 496) continue;

        const uint32_t v = sp.v;
        uint32_t index = d < 256 ? d : 511 - d;
        bool flip = d >= 256;
        if (sp.height > 32) {
            index %= 2 * v + 2;
            if (index > v) {
                index = 2 * v + 1 - index;
                flip = !flip;
            }
        }
        const uint32_t b = shrink_table[(v << 8) | index];
        uint32_t slot = b >> 4;
        uint32_t r = b & 0xF;
        if (flip) {
            slot = 31 - slot;
            r ^= 15;
        }

        const uint16_t* map = vram + 64 * sp.s + 2 * slot;
        const uint32_t attribute = map[1];
        uint32_t tile = ((attribute << 12) & 0xF0000) | map[0];
        if (attribute & 8)
            tile = (tile & ~7u) | (anim_counter & 7u);
        else if (attribute & 4)
            tile = (tile & ~3u) | (anim_counter & 3u);
        tile &= sprite_tile_mask;
        if (tile >= sprite_tile_count) continue;
        if (attribute & 2) r ^= 15;

        const uint32_t f = sp.f;
        draw_sprite_row(row, sprite_tiles + uint64_t{tile} * 256 + 16 * r,
                        shrink_pixels.pixel[attribute & 1][f], f + 1, x, colours + (attribute >> 8) * 16);
    }
}

void draw_text(int line, uint32_t raster, uint32_t* row, const uint32_t* colours) {
    const uint16_t* map = vram + 0x7000 + (raster >> 3);
    const bool system = text_rom_select != 0;
    const uint8_t* tiles = system ? system_text_tiles : game_text_tiles;
    const uint32_t tile_row = static_cast<uint32_t>(line) & 7;
    for (int c = 0; c < 40; ++c) {
        const uint32_t word = map[32 * c];
        const uint32_t tile = word & 0xFFF;
        if (!system && tile >= game_text_tile_count) continue;
        const uint8_t* src = tiles + tile * 64 + tile_row * 8;
        // Most of the layer is blank: a row of eight transparent pixels is
        // one zero word.
        uint64_t pixels;
        std::memcpy(&pixels, src, sizeof pixels);
        if (pixels == 0) continue;
        const uint32_t* palette = colours + (word >> 12) * 16;
        uint32_t* out = row + 8 * c;
        for (int i = 0; i < 8; ++i)
            if (src[i]) out[i] = palette[src[i]];
    }
}

}  // namespace

void render_line(int line, uint32_t* row) {
    const uint32_t* colours = colour_cache[palette_bank];
    const uint32_t backdrop = colours[4095];
    for (int i = 0; i < 320; ++i) row[i] = backdrop;
    const uint32_t raster = static_cast<uint32_t>(line) + 16;
    draw_sprites(raster, row, colours);
    draw_text(line, raster, row, colours);
}
