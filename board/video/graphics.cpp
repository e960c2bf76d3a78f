// Palette RAM with its colour cache, and the one-time decoding of the
// graphics ROMs into one colour index a byte.
#include <cstdlib>
#include <cstring>

#include "board/video/video.h"
#include "board/video/video_state.h"

namespace {

constexpr uint64_t system_text_bytes = 0x20000;
// What palette_colour returns for word 0: with bit 15 clear each channel is 1 of 63, and 255 / 63
// gives 4.
constexpr uint32_t colour_of_zero = 0xFF040404;

// Byte j of spread_bits[b] is bit j of b: one plane byte of a sprite row
// becomes eight pixel lanes.
struct spread_table {
    // For example, 0x05 has bits 0 and 2 set, so its entry is 0x010001: bytes 0 and 2 hold 1.
    uint64_t lanes[256];
    constexpr spread_table() : lanes() {
        for (int b = 0; b < 256; ++b)
            for (int j = 0; j < 8; ++j)
                if (b & (1 << j)) lanes[b] |= uint64_t{1} << (8 * j);
    }
};
constexpr spread_table spread_bits;

// One row of eight pixels of a sprite tile half from its four plane bytes.
void decode_sprite_half_row(const uint8_t* planes, uint8_t* out) {
    // Each lane holds 0 or 1, so shifts of up to 3 stay inside their byte and the OR builds an
    // index of 0-15. Bits 0 to 3 come from plane bytes 0, 2, 1 and 3: with 0x01 in bytes 0 and 2
    // alone, pixel 0 becomes 3.
    const uint64_t row = spread_bits.lanes[planes[0]] | spread_bits.lanes[planes[2]] << 1 |
                         spread_bits.lanes[planes[1]] << 2 | spread_bits.lanes[planes[3]] << 3;
    // Shifting the lanes out, rather than copying the word, gives the same pixel order on any host
    // byte order.
    for (int j = 0; j < 8; ++j) out[j] = static_cast<uint8_t>(row >> (8 * j));
}

void decode_sprite_tiles(const uint8_t* image, uint32_t count, uint8_t* out) {
    for (uint32_t t = 0; t < count; ++t) {
        const uint8_t* src = image + uint64_t{t} * 128;
        uint8_t* dst = out + uint64_t{t} * 256;
        for (int r = 0; r < 16; ++r) {
            decode_sprite_half_row(src + 64 + 4 * r, dst + 16 * r);  // columns 0-7
            decode_sprite_half_row(src + 4 * r, dst + 16 * r + 8);   // columns 8-15
        }
    }
}

uint8_t* allocate(uint64_t bytes) {
    // Null means either nothing to store or a failed allocation; video_init tells them apart by
    // the sizes.
    return bytes == 0 ? nullptr : static_cast<uint8_t*>(std::malloc(bytes));
}

}  // namespace

// Each channel is six bits: four from its own nibble, one from bits 12-14, and a lowest bit shared
// by all three that is set while bit 15 is clear. Word 0x4F00 gives red 63 and green and blue 1,
// so 0xFFFF0404.
uint32_t palette_colour(uint16_t word) {
    const uint32_t dark = (word & 0x8000) ? 0 : 1;
    auto channel = [&](int upper_shift, int low_bit) {
        const uint32_t c5 = ((word >> upper_shift) & 0xFu) << 1 | ((word >> low_bit) & 1u);
        return ((c5 << 1 | dark) * 255) / 63;
    };
    return 0xFF000000u | channel(8, 14) << 16 | channel(4, 13) << 8 | channel(0, 12);
}

uint16_t palette_read16(uint32_t address) {
    // The byte address becomes a word index that repeats every 0x2000 bytes.
    return palette_ram[palette_bank][(address >> 1) & 0xFFF];
}

void palette_write16(uint32_t address, uint16_t value) {
    const uint32_t index = (address >> 1) & 0xFFF;
    palette_ram[palette_bank][index] = value;
    // The renderer reads only the cache, so a palette write must update both. Both banks stay
    // converted, which lets a bank switch change just the index.
    colour_cache[palette_bank][index] = palette_colour(value);
}

void set_palette_bank(int bank) {
    palette_bank = static_cast<uint32_t>(bank) & 1;
}

void select_text_rom(int which) {
    text_rom_select = which;
}

uint8_t* decode_text_tiles(const uint8_t* image, uint64_t length) {
    // A trailing partial tile is dropped.
    const uint64_t count = length / 32;
    uint8_t* out = allocate(count * 64);
    if (!out) return nullptr;
    for (uint64_t t = 0; t < count; ++t) {
        const uint8_t* src = image + t * 32;
        uint8_t* dst = out + t * 64;
        for (int k = 0; k < 8; ++k) {
            // Columns 0-1, 2-3, 4-5 and 6-7 lie in separate eight-byte strips, the third strip
            // first. The low nibble is the left pixel: 0x21 in src[16] gives colours 1 and 2 at
            // the row's start.
            const uint8_t pairs[4] = {src[16 + k], src[24 + k], src[k], src[8 + k]};
            for (int p = 0; p < 4; ++p) {
                dst[8 * k + 2 * p] = pairs[p] & 0xF;
                dst[8 * k + 2 * p + 1] = pairs[p] >> 4;
            }
        }
    }
    return out;
}

int video_init(const uint8_t* sprite_region, uint64_t sprite_size, const uint8_t* game_text_rom,
               uint64_t game_text_size, const uint8_t* system_text_rom, const uint8_t* shrink_rom) {
    // The old buffers go first, so a failed call leaves no graphics instead of the earlier set.
    video_free();

    const uint64_t sprite_count = sprite_size / 128;
    // Tile numbers have 20 bits; tiles past that can never be drawn.
    const uint32_t count = sprite_count > 0x100000 ? 0x100000 : static_cast<uint32_t>(sprite_count);
    uint8_t* sprites = allocate(uint64_t{count} * 256);
    uint8_t* game_text = decode_text_tiles(game_text_rom, game_text_size);
    uint8_t* system_text = decode_text_tiles(system_text_rom, system_text_bytes);
    // A null buffer is an error only where there was at least one tile to decode.
    if ((count && !sprites) || (game_text_size >= 32 && !game_text) || !system_text) {
        std::free(sprites);
        std::free(game_text);
        std::free(system_text);
        return -1;
    }

    decode_sprite_tiles(sprite_region, count, sprites);
    sprite_tiles = sprites;
    sprite_tile_count = count;
    // The mask comes from the count rounded up to a power of two: 5 tiles give mask 7. Numbers 5-7
    // survive it, so the renderer still has to compare with the count.
    uint32_t b = 1;
    while (b < count) b <<= 1;
    sprite_tile_mask = b - 1;

    game_text_tiles = game_text;
    game_text_tile_count = game_text_size / 32;
    system_text_tiles = system_text;

    std::memcpy(shrink_table, shrink_rom, sizeof shrink_table);
    for (auto& bank : colour_cache)
        for (uint32_t& colour : bank) colour = colour_of_zero;
    return 0;
}

// Clearing the pointers makes a repeated call harmless, and zero counts make the renderer skip
// sprites and game text tiles.
void video_free() {
    std::free(sprite_tiles);
    std::free(game_text_tiles);
    std::free(system_text_tiles);
    sprite_tiles = nullptr;
    game_text_tiles = nullptr;
    system_text_tiles = nullptr;
    sprite_tile_count = 0;
    sprite_tile_mask = 0;
    game_text_tile_count = 0;
}

