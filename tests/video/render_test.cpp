#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/video/video.h"
#include "board/video/video_state.h"
#include "encoders.h"

namespace {

using pixel_row = std::array<uint32_t, 320>;

constexpr int tile_count = 40;
constexpr int game_text_count = 16;

// Tile 0 is solid colour 15; the others have one transparent pixel a row.
uint8_t sprite_pixel(int t, int r, int c) {
    return t == 0 ? 15 : static_cast<uint8_t>((t * 5 + r * 3 + c + 1) & 15);
}
// Text tile 0 is empty in both sets so that a cleared map shows nothing.
uint8_t system_text_pixel(int t, int r, int c) {
    return t == 0 ? 0 : static_cast<uint8_t>((t + r * 2 + c) & 15);
}
uint8_t game_text_pixel(int t, int r, int c) {
    return t == 0 ? 0 : static_cast<uint8_t>((t * 3 + r + c * 5 + 2) & 15);
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> sprites(128 * tile_count), game_text(32 * game_text_count), system_text(0x20000),
            shrink(0x10000);
        uint8_t tile[16][16];
        for (int t = 0; t < tile_count; ++t) {
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) tile[r][c] = sprite_pixel(t, r, c);
            encode_sprite_tile(tile, sprites.data() + 128 * t);
        }
        uint8_t text[8][8];
        for (int t = 0; t < 4096; ++t) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) text[r][c] = system_text_pixel(t, r, c);
            encode_text_tile(text, system_text.data() + 32 * t);
        }
        for (int t = 0; t < game_text_count; ++t) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) text[r][c] = game_text_pixel(t, r, c);
            encode_text_tile(text, game_text.data() + 32 * t);
        }
        // Every page maps index i to slot i / 16, row i % 16, except the
        // page 0x40, which steps two source rows a line.
        for (int page = 0; page < 256; ++page)
            for (int i = 0; i < 256; ++i)
                shrink[page << 8 | i] = static_cast<uint8_t>(page == 0x40 ? 2 * i : i);
        ASSERT_EQ(video_init(sprites.data(), sprites.size(), game_text.data(), game_text.size(),
                             system_text.data(), shrink.data()),
                  0);
        video_regs_reset();
        select_text_rom(1);
        // Distinct colours everywhere; bank 1 differs from bank 0 by the dark bit.
        for (int bank = 0; bank < 2; ++bank) {
            set_palette_bank(bank);
            for (int e = 0; e < 4096; ++e)
                palette_write16(0x400000 + 2 * e, static_cast<uint16_t>((bank ? 0x8000 : 0) | (5 * e + 1)));
        }
        set_palette_bank(0);
    }
    void TearDown() override { video_free(); }

    static uint32_t colour(int entry) { return colour_cache[palette_bank][entry]; }

    static pixel_row render(int raster) {
        pixel_row row;
        row.fill(0xDEADBEEF);
        render_line(raster - 16, row.data());
        return row;
    }
    static pixel_row backdrop() {
        pixel_row row;
        row.fill(colour(4095));
        return row;
    }
    // A sprite's own position (top raster line 1-512), height and shrink.
    static void set_sprite(int s, int x, int top, int height, int f = 15, int v = 0xFF) {
        vram[0x8000 + s] = static_cast<uint16_t>(f << 8 | v);
        vram[0x8200 + s] = static_cast<uint16_t>((512 - top) << 7 | height);
        vram[0x8400 + s] = static_cast<uint16_t>(x << 7);
        sprite_list_stale = true;
    }
    // A chained sprite; its own Y, X and vertical shrink bits must not count.
    static void chain_sprite(int s, int f) {
        vram[0x8000 + s] = static_cast<uint16_t>(f << 8 | 0x40);
        vram[0x8200 + s] = 0x7F40 | 0x05;
        vram[0x8400 + s] = 0x3F80;
        sprite_list_stale = true;
    }
    static void set_slot(int s, int slot, uint32_t tile, int palette, uint16_t flags = 0) {
        vram[64 * s + 2 * slot] = static_cast<uint16_t>(tile);
        vram[64 * s + 2 * slot + 1] = static_cast<uint16_t>(palette << 8 | ((tile >> 16) & 0xF) << 4 | flags);
    }
    // What an unshrunk tile row puts over the expectation.
    static void paint(pixel_row& row, int x, int tile, int r, int palette, bool hflip = false) {
        for (int k = 0; k < 16; ++k) {
            const uint8_t p = sprite_pixel(tile, r, hflip ? 15 - k : k);
            const int column = (x + k) & 0x1FF;
            if (p && column < 320) row[column] = colour(palette * 16 + p);
        }
    }
};

void expect_rows(const pixel_row& actual, const pixel_row& expected) {
    int wrong = 0;
    for (int i = 0; i < 320 && wrong < 8; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "column " << i << ": 0x" << std::hex << actual[i] << " instead of 0x" << expected[i];
            ++wrong;
        }
    }
}

TEST_F(Render, BackdropFillsEveryPixel) {
    expect_rows(render(16), backdrop());
    expect_rows(render(239), backdrop());
    set_palette_bank(1);
    const pixel_row row = render(100);
    EXPECT_EQ(row[0], colour_cache[1][4095]);
    EXPECT_NE(colour_cache[1][4095], colour_cache[0][4095]);
    expect_rows(row, backdrop());
}

TEST_F(Render, OneSpriteOverItsLines) {
    set_sprite(3, 100, 40, 2);
    set_slot(3, 0, 5, 0x21);
    set_slot(3, 1, 6, 0x22);
    struct line_case {
        int raster, tile, row, palette;  // tile -1: nothing on the line
    };
    const line_case cases[] = {
        {39, -1, 0, 0}, {40, 5, 0, 0x21}, {47, 5, 7, 0x21}, {55, 5, 15, 0x21},
        {56, 6, 0, 0x22}, {71, 6, 15, 0x22}, {72, -1, 0, 0},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "raster " << c.raster);
        pixel_row expected = backdrop();
        if (c.tile >= 0) paint(expected, 100, c.tile, c.row, c.palette);
        expect_rows(render(c.raster), expected);
    }
}

TEST_F(Render, TileFlips) {
    struct flip_case {
        uint16_t flags;
        int row;
        bool hflip;
    };
    const flip_case cases[] = {{0, 4, false}, {1, 4, true}, {2, 11, false}, {3, 11, true}};
    for (const flip_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        set_sprite(0, 30, 60, 1);
        set_slot(0, 0, 9, 3, c.flags);
        pixel_row expected = backdrop();
        paint(expected, 30, 9, c.row, 3, c.hflip);
        expect_rows(render(64), expected);
    }
}

TEST_F(Render, HorizontalShrinkPacksTheChosenPixels) {
    struct shrink_case {
        int f;
        std::vector<int> pixels;  // tile-row pixels drawn, left to right
    };
    std::vector<int> all;
    for (int k = 0; k < 16; ++k) all.push_back(k);
    const shrink_case cases[] = {
        {15, all}, {0, {8}}, {1, {4, 8}}, {3, {2, 4, 8, 12}}, {7, {0, 2, 4, 6, 8, 10, 12, 14}},
        {11, {0, 2, 3, 4, 6, 7, 8, 9, 10, 12, 14, 15}},
    };
    for (bool hflip : {false, true}) {
        for (const shrink_case& c : cases) {
            SCOPED_TRACE(testing::Message() << "F " << c.f << (hflip ? " mirrored" : ""));
            set_sprite(7, 200, 100, 1, c.f);
            set_slot(7, 0, 12, 9, hflip ? 1 : 0);
            pixel_row expected = backdrop();
            for (size_t i = 0; i < c.pixels.size(); ++i) {
                const uint8_t p = sprite_pixel(12, 3, hflip ? 15 - c.pixels[i] : c.pixels[i]);
                if (p) expected[200 + i] = colour(9 * 16 + p);
            }
            expect_rows(render(103), expected);
        }
    }
}

TEST_F(Render, HorizontalPositionsOffAndAcrossTheEdge) {
    // X 500: pixels 12-15 land on columns 0-3, the rest on 500-511 are lost.
    set_sprite(0, 500, 50, 1);
    set_slot(0, 0, 4, 1);
    pixel_row expected = backdrop();
    for (int k = 12; k < 16; ++k) {
        const uint8_t p = sprite_pixel(4, 0, k);
        if (p) expected[k - 12] = colour(16 + p);
    }
    expect_rows(render(50), expected);

    // X 319 shows one pixel; 320 and 496 are skipped.
    set_sprite(0, 319, 50, 1);
    set_slot(0, 0, 0, 1);
    expected = backdrop();
    expected[319] = colour(16 + 15);
    expect_rows(render(50), expected);
    for (int x : {320, 400, 496}) {
        set_sprite(0, x, 50, 1);
        expect_rows(render(50), backdrop());
    }
    // 304 ends exactly at the right edge, 305 one pixel past it.
    set_slot(0, 0, 0, 1);
    for (int x : {304, 305}) {
        set_sprite(0, x, 50, 1);
        expected = backdrop();
        for (int c = x; c < 320; ++c) expected[c] = colour(16 + 15);
        expect_rows(render(50), expected);
    }
    // 497 wraps its last pixel to column 0.
    set_sprite(0, 497, 50, 1);
    expected = backdrop();
    expected[0] = colour(16 + 15);
    expect_rows(render(50), expected);
}

TEST_F(Render, VerticalTestAndWrapAtTheBottom) {
    // Top at 500, two tiles high: lines 500-511 and 0-19; raster 16-19 show
    // the last four rows of the second tile.
    set_sprite(2, 60, 500, 2);
    set_slot(2, 0, 7, 2);
    set_slot(2, 1, 8, 2);
    for (int raster = 16; raster <= 19; ++raster) {
        pixel_row expected = backdrop();
        paint(expected, 60, 8, raster - 4, 2);
        expect_rows(render(raster), expected);
    }
    expect_rows(render(20), backdrop());

    // Y word 0 puts the top at 512: never on screen at height 1, at height 2
    // the second tile shows from raster 16.
    set_sprite(2, 60, 512, 1);
    expect_rows(render(16), backdrop());
    set_sprite(2, 60, 512, 2);
    pixel_row expected = backdrop();
    paint(expected, 60, 8, 0, 2);
    expect_rows(render(16), expected);
}

TEST_F(Render, LowerHalfOfATallSpriteIsMirrored) {
    // 32 tiles from line 250 cover every line; raster 16 is 278 lines in,
    // which reads index 233 (slot 14, row 9) upside down: slot 17, row 6.
    set_sprite(1, 10, 250, 32);
    for (int slot = 0; slot < 32; ++slot) set_slot(1, slot, 1 + slot, 4);
    pixel_row expected = backdrop();
    paint(expected, 10, 1 + 17, 6, 4);
    expect_rows(render(16), expected);
    // Raster 239: index 10, mirrored to slot 31, row 5.
    expected = backdrop();
    paint(expected, 10, 1 + 31, 5, 4);
    expect_rows(render(239), expected);
}

TEST_F(Render, HeightAbove32RepeatsAPattern) {
    struct repeat_case {
        int top, raster, slot, row;
    };
    // V 3: the index runs 0-3 then back 3-0 mirrored, a period of 8 lines.
    const repeat_case cases[] = {
        {16, 16, 0, 0}, {16, 19, 0, 3}, {16, 20, 31, 12}, {16, 23, 31, 15}, {16, 24, 0, 0},
        {16, 230, 31, 14}, {250, 16, 31, 14},
    };
    set_sprite(5, 80, 16, 40, 15, 3);
    for (int slot = 0; slot < 32; ++slot) set_slot(5, slot, slot == 31 ? 39 : 2, 6);
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " raster " << c.raster);
        set_sprite(5, 80, c.top, 40, 15, 3);
        pixel_row expected = backdrop();
        paint(expected, 80, c.slot == 31 ? 39 : 2, c.row, 6);
        expect_rows(render(c.raster), expected);
    }
    // Height 32 covers every line too but does not repeat.
    set_sprite(5, 80, 16, 32, 15, 3);
    pixel_row expected = backdrop();
    paint(expected, 80, 2, 4, 6);
    expect_rows(render(20), expected);
}

TEST_F(Render, VerticalShrinkReadsTheShrinkTable) {
    // Page 0x40 maps line d to slot (2d & 255) / 16, row 2d % 16.
    set_sprite(4, 150, 40, 3, 15, 0x40);
    set_slot(4, 0, 10, 5);
    set_slot(4, 1, 11, 5);
    set_slot(4, 2, 13, 5);
    struct shrink_line {
        int d, tile, row;
    };
    const shrink_line cases[] = {{0, 10, 0}, {3, 10, 6}, {7, 10, 14}, {8, 11, 0}, {15, 11, 14}, {16, 13, 0}, {23, 13, 14}};
    for (const shrink_line& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.d << " of the sprite");
        pixel_row expected = backdrop();
        paint(expected, 150, c.tile, c.row, 5);
        expect_rows(render(40 + c.d), expected);
    }
}

TEST_F(Render, ChainsSitSideBySide) {
    set_sprite(10, 50, 40, 1);
    set_slot(10, 0, 14, 1);
    chain_sprite(11, 3);  // after F 15: 16 pixels right
    set_slot(11, 0, 15, 2);
    chain_sprite(12, 15);  // after F 3: 4 pixels right
    set_slot(12, 0, 16, 3);
    pixel_row expected = backdrop();
    paint(expected, 50, 14, 5, 1);
    const int shrunk[4] = {2, 4, 8, 12};
    for (int i = 0; i < 4; ++i) {
        const uint8_t p = sprite_pixel(15, 5, shrunk[i]);
        if (p) expected[66 + i] = colour(2 * 16 + p);
    }
    paint(expected, 70, 16, 5, 3);
    expect_rows(render(45), expected);
    // The chain takes its lines from the first sprite.
    expect_rows(render(56), backdrop());
}

TEST_F(Render, ChainAcrossTheRightEdgeAndAfterAnEmptySprite) {
    // The head at X 496 is skipped; its chained neighbour lands at column 0.
    set_sprite(0, 496, 40, 1);
    set_slot(0, 0, 14, 1);
    chain_sprite(1, 15);
    set_slot(1, 0, 17, 2);
    // A head of height 0 draws nothing, and neither do sprites chained to it.
    set_sprite(5, 200, 40, 0);
    set_slot(5, 0, 0, 1);
    chain_sprite(6, 15);
    set_slot(6, 0, 0, 1);
    pixel_row expected = backdrop();
    paint(expected, 0, 17, 0, 2);
    expect_rows(render(40), expected);
}

TEST_F(Render, LaterSpritesDrawOverEarlierOnes) {
    set_sprite(20, 100, 40, 1);
    set_slot(20, 0, 21, 7);
    set_sprite(21, 108, 40, 1);
    set_slot(21, 0, 22, 8);
    pixel_row expected = backdrop();
    paint(expected, 100, 21, 2, 7);
    paint(expected, 108, 22, 2, 8);  // its transparent pixel shows sprite 20
    expect_rows(render(42), expected);
}

TEST_F(Render, NinetySixSpritesALine) {
    // Ten off-picture sprites count, forty on other lines do not, then 86
    // one-pixel sprites fill the rest of the line's budget; four more are lost.
    for (int s = 0; s < 10; ++s) set_sprite(s, 400, 40, 1);
    for (int s = 10; s < 50; ++s) {
        set_sprite(s, 250, 100, 1);
        set_slot(s, 0, 0, 1);
    }
    for (int s = 50; s < 136; ++s) {
        set_sprite(s, s - 40, 40, 1, 0);
        set_slot(s, 0, 0, s);
    }
    for (int s = 136; s < 140; ++s) {
        set_sprite(s, 200 + 20 * (s - 136), 40, 1);
        set_slot(s, 0, 0, 1);
    }
    // The text layer is still drawn after the sprite pass ends early.
    vram[0x7000 + 32 * 39 + (40 >> 3)] = 0x3000 | 7;
    pixel_row expected = backdrop();
    for (int s = 50; s < 136; ++s) expected[s - 40] = colour(s * 16 + 15);
    for (int i = 0; i < 8; ++i) {
        const uint8_t p = system_text_pixel(7, 0, i);
        if (p) expected[312 + i] = colour(3 * 16 + p);
    }
    expect_rows(render(40), expected);

    // On raster 100 only the forty are there, so nothing is cut.
    expected = backdrop();
    paint(expected, 250, 0, 0, 1);
    expect_rows(render(100), expected);

    // One sprite fewer before them and the first of the four shows.
    set_sprite(9, 400, 300, 1);
    expected = backdrop();
    for (int s = 50; s < 136; ++s) expected[s - 40] = colour(s * 16 + 15);
    paint(expected, 200, 0, 0, 1);
    for (int i = 0; i < 8; ++i) {
        const uint8_t p = system_text_pixel(7, 0, i);
        if (p) expected[312 + i] = colour(3 * 16 + p);
    }
    expect_rows(render(40), expected);
}

TEST_F(Render, TileNumbersAnimationAndMask) {
    struct tile_case {
        uint32_t tile;  // tile word with bits 19-16 in the attribute
        uint16_t flags;
        int vblanks;    // sets the animation counter
        int drawn;      // -1: none
    };
    // 40 tiles: mask 63.
    const tile_case cases[] = {
        {0x10, 0x0, 5, 16},  {0x10, 0x8, 5, 21},  {0x17, 0x8, 13, 21},  // 8 frames, counter 13 & 7
        {0x10, 0x4, 7, 19},  {0x1C, 0x4, 6, 30},  {0x18, 0xC, 6, 30},   // both bits: 8 frames
        {0x30007, 0x0, 0, 7}, {0x40 + 3, 0x0, 0, 3}, {41, 0x0, 0, -1}, {0xFFFFF, 0x0, 0, -1},
    };
    for (const tile_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "tile 0x" << c.tile << " flags " << c.flags);
        video_regs_reset();
        for (int i = 0; i < c.vblanks; ++i) video_vblank();
        set_sprite(30, 40, 60, 1);
        set_slot(30, 0, c.tile, 2, c.flags);
        // A following sprite is drawn whatever happened to this one.
        set_sprite(31, 140, 60, 1);
        set_slot(31, 0, 3, 4);
        pixel_row expected = backdrop();
        if (c.drawn >= 0) paint(expected, 40, c.drawn, 1, 2);
        paint(expected, 140, 3, 1, 4);
        expect_rows(render(61), expected);
    }
}

TEST_F(Render, TextLayerOverSprites) {
    // Raster 45: text row 5, tile row 5.
    set_sprite(0, 92, 40, 1);
    set_slot(0, 0, 0, 9);
    const int columns[3] = {11, 12, 39};
    const uint16_t words[3] = {0xA000 | 33, 0x5000 | 0xFFF, 0xF000 | 2};
    for (int i = 0; i < 3; ++i) vram[0x7000 + 32 * columns[i] + 5] = words[i];
    vram[0x7000 + 32 * 12 + 4] = 0x1000 | 5;  // other text rows stay off this line
    vram[0x7000 + 32 * 12 + 6] = 0x1000 | 5;

    pixel_row expected = backdrop();
    paint(expected, 92, 0, 5, 9);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 8; ++k) {
            const uint8_t p = system_text_pixel(words[i] & 0xFFF, 5, k);
            if (p) expected[8 * columns[i] + k] = colour((words[i] >> 12) * 16 + p);
        }
    expect_rows(render(45), expected);

    // The game's tiles: those past its last tile leave what lies beneath.
    select_text_rom(0);
    vram[0x7000 + 32 * 11 + 5] = 0xA000 | 3;
    vram[0x7000 + 32 * 12 + 5] = 0x5000 | game_text_count;
    expected = backdrop();
    paint(expected, 92, 0, 5, 9);
    for (int k = 0; k < 8; ++k) {
        const uint8_t p = game_text_pixel(3, 5, k);
        if (p) expected[88 + k] = colour(0xA * 16 + p);
        const uint8_t q = game_text_pixel(2, 5, k);
        if (q) expected[312 + k] = colour(0xF * 16 + q);
    }
    expect_rows(render(45), expected);
}

TEST_F(Render, TextRowsFollowTheRaster) {
    // Map rows 2 and 29 are the first and last shown.
    vram[0x7000 + 32 * 0 + 2] = 0x1000 | 20;
    vram[0x7000 + 32 * 0 + 29] = 0x2000 | 21;
    struct text_line {
        int raster, tile, row, palette;
    };
    const text_line cases[] = {{16, 20, 0, 1}, {23, 20, 7, 1}, {232, 21, 0, 2}, {239, 21, 7, 2}};
    for (const text_line& c : cases) {
        SCOPED_TRACE(testing::Message() << "raster " << c.raster);
        pixel_row expected = backdrop();
        for (int k = 0; k < 8; ++k) {
            const uint8_t p = system_text_pixel(c.tile, c.row, k);
            if (p) expected[k] = colour(c.palette * 16 + p);
        }
        expect_rows(render(c.raster), expected);
    }
    expect_rows(render(24), backdrop());
}

TEST_F(Render, ColoursComeFromTheCurrentBank) {
    set_sprite(0, 0, 30, 1);
    set_slot(0, 0, 0, 0x12);
    vram[0x7000 + 32 * 5 + (30 >> 3)] = 0x4000 | 9;
    for (int bank = 0; bank < 2; ++bank) {
        set_palette_bank(bank);
        pixel_row expected = backdrop();
        paint(expected, 0, 0, 0, 0x12);
        for (int k = 0; k < 8; ++k) {
            const uint8_t p = system_text_pixel(9, 30 & 7, k);
            if (p) expected[40 + k] = colour(4 * 16 + p);
        }
        EXPECT_EQ(expected[0], colour_cache[bank][0x12 * 16 + 15]);
        expect_rows(render(30), expected);
    }
    set_palette_bank(0);
}

// The sprite pass as the chip does it: every sprite in order, chains
// followed through, pixel by pixel. Counts the lines on which a chained
// sprite whose own height field is 0 drew something.
void reference_sprite_pass(uint32_t raster, uint32_t* row, int& chained_zero_height_lines) {
    static const uint32_t threshold[16] = {7, 13, 3, 9, 1, 15, 5, 11, 0, 8, 6, 14, 2, 12, 4, 10};
    const uint32_t* colours = colour_cache[palette_bank];
    uint32_t x = 0, y = 0, height = 0, v = 0, f_prev = 0;
    int hits = 0;
    bool counted = false;
    for (uint32_t s = 0; s < 381; ++s) {
        const uint32_t shrink = vram[0x8000 + s], y_word = vram[0x8200 + s];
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
        const uint32_t last = (y + 16 * std::min(height, 32u) - 1) & 0x1FF;
        const bool on_line = last >= y ? (raster >= y && raster <= last) : (raster >= y || raster <= last);
        if (!on_line) continue;
        if (hits == 96) break;
        ++hits;
        if (x >= 320 && x <= 496) continue;
        const uint32_t d = (raster + 512 - y) % 512;
        uint32_t index = d < 256 ? d : 511 - d;
        bool flip = d >= 256;
        if (height > 32) {
            index %= 2 * v + 2;
            if (index > v) {
                index = 2 * v + 1 - index;
                flip = !flip;
            }
        }
        const uint8_t b = shrink_table[v << 8 | index];
        uint32_t slot = b >> 4, r = b & 15;
        if (flip) {
            slot = 31 - slot;
            r ^= 15;
        }
        const uint32_t attribute = vram[64 * s + 2 * slot + 1];
        uint32_t tile = ((attribute << 12) & 0xF0000) | vram[64 * s + 2 * slot];
        if (attribute & 8)
            tile = (tile & ~7u) | (anim_counter & 7u);
        else if (attribute & 4)
            tile = (tile & ~3u) | (anim_counter & 3u);
        tile &= sprite_tile_mask;
        if (tile >= sprite_tile_count) continue;
        if (attribute & 2) r ^= 15;
        uint32_t p = x;
        for (uint32_t k = 0; k < 16; ++k) {
            if (f < threshold[k]) continue;
            const uint8_t pixel = sprite_tiles[tile * 256 + 16 * r + ((attribute & 1) ? 15 - k : k)];
            if (pixel && p <= 319) {
                row[p] = colours[(attribute >> 8) * 16 + pixel];
                if ((y_word & 0x40) && (y_word & 0x3F) == 0 && !counted) {
                    ++chained_zero_height_lines;
                    counted = true;
                }
            }
            p = (p + 1) & 0x1FF;
        }
    }
}

// Random sprite control words and tile maps, and random VRAM writes through
// the chip's registers between the lines: what is drawn must not depend on
// when the renderer looks at the sprite control words.
TEST_F(Render, SpritesFollowEveryWriteBetweenLines) {
    uint32_t seed = 1;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto write_word = [](uint32_t address, uint32_t value) {
        video_reg_write16(0x3C0000, static_cast<uint16_t>(address));
        video_reg_write16(0x3C0002, static_cast<uint16_t>(value));
    };
    // Mostly sprites without a height, as in a game; chain bits everywhere.
    auto y_word = [&next]() {
        const uint32_t height = next(3) == 0 ? (next(4) == 0 ? 1 + next(63) : 1 + next(3)) : 0;
        return next(512) << 7 | (next(3) == 0 ? 0x40u : 0u) | height;
    };
    auto tile_map_word = [&next](uint32_t index) { return (index & 1) ? next(0x10000) : next(64); };
    int lines_with_sprites = 0, chained_zero_height_lines = 0;
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        video_regs_reset();
        for (int i = 0; i < frame % 8; ++i) video_vblank();
        for (uint32_t s = 0; s < 381; ++s) {
            write_word(0x8000 + s, next(0x10000));
            write_word(0x8200 + s, y_word());
            write_word(0x8400 + s, next(0x10000));
            for (uint32_t w = 0; w < 64; ++w) write_word(64 * s + w, tile_map_word(w));
        }
        for (int raster = 16; raster < 240; ++raster) {
            SCOPED_TRACE(testing::Message() << "raster " << raster);
            for (uint32_t n = next(4); n > 0; --n) {
                switch (next(5)) {
                    case 0: {  // a run of words through the modulo, in one of the mirrors
                        const uint32_t word = next(3) * 0x200 + next(381);
                        video_reg_write16(0x3C0004, static_cast<uint16_t>(next(3) == 0 ? 0x200 : 1));
                        video_reg_write16(0x3C0000, static_cast<uint16_t>(0x8000 | next(16) << 11 | word));
                        for (uint32_t k = next(6); k > 0; --k)
                            video_reg_write16(0x3C0002, static_cast<uint16_t>(next(0x10000)));
                        video_reg_write16(0x3C0004, 1);
                        break;
                    }
                    case 1:  // rewriting a word with its own value
                    {
                        const uint32_t index = 0x8000 + next(3) * 0x200 + next(381);
                        write_word(index, vram[index]);
                        break;
                    }
                    case 2: write_word(0x8200 + next(381), y_word()); break;
                    case 3: write_word(0x8000 + next(3) * 0x200 + next(381), next(0x10000)); break;
                    default: {
                        const uint32_t index = next(64 * 381);
                        write_word(index, tile_map_word(index));
                        break;
                    }
                }
            }
            pixel_row expected = backdrop();
            reference_sprite_pass(static_cast<uint32_t>(raster), expected.data(), chained_zero_height_lines);
            const pixel_row actual = render(raster);
            if (expected != backdrop()) ++lines_with_sprites;
            expect_rows(actual, expected);
            if (HasFailure()) return;
        }
    }
    // The scenes are busy enough to mean something.
    EXPECT_GT(lines_with_sprites, 40 * 224 / 2);
    EXPECT_GT(chained_zero_height_lines, 200);
}

}  // namespace
