// Encoders of the graphics ROM formats, written from the format description,
// so tests can build ROM images from known pixels.
#pragma once
#include <cstdint>
#include <vector>

// One 16 x 16 sprite tile (pixels[row][column], 0-15) as its 128 ROM bytes.
inline void encode_sprite_tile(const uint8_t pixels[16][16], uint8_t* out) {
    for (int i = 0; i < 128; ++i) out[i] = 0;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            // The right half comes first in the tile, the left half second.
            uint8_t* half = out + (c < 8 ? 64 : 0) + 4 * r;
            const int bit = c & 7;
            const uint8_t v = pixels[r][c];
            half[0] |= ((v >> 0) & 1) << bit;
            half[2] |= ((v >> 1) & 1) << bit;
            half[1] |= ((v >> 2) & 1) << bit;
            half[3] |= ((v >> 3) & 1) << bit;
        }
    }
}

// One 8 x 8 text tile (pixels[row][column], 0-15) as its 32 ROM bytes.
inline void encode_text_tile(const uint8_t pixels[8][8], uint8_t* out) {
    static const int pair_byte[4] = {16, 24, 0, 8};  // base of pixel pairs 0-1, 2-3, 4-5, 6-7
    for (int k = 0; k < 8; ++k)
        for (int p = 0; p < 4; ++p)
            out[pair_byte[p] + k] = static_cast<uint8_t>(pixels[k][2 * p] | pixels[k][2 * p + 1] << 4);
}
