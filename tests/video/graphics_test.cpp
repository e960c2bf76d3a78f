/*
 * Checks how ROM images and palette writes become the tables a renderer reads. A test fills a
 * rom_images, by encoder or by hand, passes it to video_init and compares the decoded globals with
 * the known pixels. The palette tests need no ROMs: they write words through the bus addresses and
 * look at the cached colours. All of this state is global, so the fixture frees the tables and
 * returns to palette bank 0 after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/video/video.h"
#include "board/video/video_state.h"
#include "encoders.h"

namespace {

struct rom_images {
    std::vector<uint8_t> sprites, game_text, system_text, shrink;
    // video_init is given no size for the system text and the shrink table, so these two have a
    // fixed length here while the other two vary by test.
    rom_images(uint64_t sprite_bytes, uint64_t game_text_bytes)
        : sprites(sprite_bytes), game_text(game_text_bytes), system_text(0x20000), shrink(0x10000) {}
    int init() {
        return video_init(sprites.data(), sprites.size(), game_text.data(), game_text.size(),
                          system_text.data(), shrink.data());
    }
};

class Graphics : public ::testing::Test {
protected:
    void TearDown() override {
        video_free();
        set_palette_bank(0);
    }
};

TEST_F(Graphics, ColoursOfPaletteWords) {
    struct colour_case {
        uint16_t word;
        uint32_t colour;
    };
    // Each channel has four bits in the word, a lowest bit in bits 14-12 (red, green, blue) and
    // bit 15 shared as the dark bit. c6 is 4 * nibble + 2 * low bit + (dark ? 0 : 1), scaled by
    // 255 / 63 and cut. For 0x0F00 red is 60 + 0 + 1 = 61, and 61 * 255 / 63 = 246 = 0xF6; green
    // and blue are 1, which gives 4.
    const colour_case cases[] = {
        {0x0000, 0xFF040404}, {0x7FFF, 0xFFFFFFFF}, {0xFFFF, 0xFFFAFAFA}, {0x8000, 0xFF000000},
        {0x0F00, 0xFFF60404},  // red upper bits: c6 = 61
        {0x00F0, 0xFF04F604}, {0x000F, 0xFF0404F6},
        {0x4000, 0xFF0C0404},  // red least significant bit: c6 = 3
        {0x2000, 0xFF040C04}, {0x1000, 0xFF04040C},
        {0x8F00, 0xFFF20000},  // dark: c6 = 60
        {0x0100, 0xFF140404},  // c6 = 5 -> 20
        {0x8421, 0xFF402010},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "word 0x" << c.word);
        EXPECT_EQ(palette_colour(c.word), c.colour);
        // Entries are two bytes wide, so entry 77 is at byte offset 154. The write alone has to
        // bring the cache up to date, as nothing else runs before the check.
        palette_write16(0x400000 + 2 * 77, c.word);
        EXPECT_EQ(colour_cache[0][77], c.colour);
    }
}

TEST_F(Graphics, PaletteBanksAndMirrors) {
    set_palette_bank(0);
    palette_write16(0x400002, 0x1234);
    EXPECT_EQ(palette_read16(0x402002), 0x1234);  // mirrored every 8 KB
    EXPECT_EQ(palette_read16(0x7FE002), 0x1234);
    EXPECT_EQ(palette_read16(0x400003), 0x1234);  // bit 0 is ignored
    // 0x1FFE / 2 = 4095, the last entry of a bank.
    palette_write16(0x401FFE, 0x7FFF);
    EXPECT_EQ(palette_read16(0x400000 + 4095 * 2), 0x7FFF);

    set_palette_bank(1);
    palette_write16(0x400002, 0x0F00);
    EXPECT_EQ(palette_read16(0x400002), 0x0F00);
    EXPECT_EQ(colour_cache[1][1], 0xFFF60404u);
    set_palette_bank(0);
    // Bank 1 was written at the same address, so finding 0x1234 again shows that each bank has its
    // own RAM and its own cache row.
    EXPECT_EQ(palette_read16(0x400002), 0x1234);
    EXPECT_EQ(colour_cache[0][1], palette_colour(0x1234));
    set_palette_bank(3);  // only bit 0 counts
    EXPECT_EQ(palette_read16(0x400002), 0x0F00);
    set_palette_bank(2);
    EXPECT_EQ(palette_read16(0x400002), 0x1234);
}

TEST_F(Graphics, InitResetsTheColourCacheButNotPaletteRam) {
    // Entry 8 is white before the init. Afterwards the cache holds 0xFF040404, the colour of word
    // 0, even though the RAM word is still 0x7FFF.
    palette_write16(0x400010, 0x7FFF);
    rom_images roms(128, 32);
    ASSERT_EQ(roms.init(), 0);
    for (int bank = 0; bank < 2; ++bank)
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(colour_cache[bank][i], 0xFF040404u) << bank << "/" << i;
    EXPECT_EQ(palette_read16(0x400010), 0x7FFF);
}

TEST_F(Graphics, SpriteTileCountAndMask) {
    struct count_case {
        uint64_t bytes;
        uint32_t count, mask;
    };
    // The count is bytes / 128 rounded down. The mask is the smallest power of two that is not
    // below the count, minus 1: 5 tiles round up to 8 and give 7, 1000 give 1023. With no tile or
    // one tile it is 0.
    const count_case cases[] = {
        {0, 0, 0}, {127, 0, 0}, {128, 1, 0}, {255, 1, 0}, {256, 2, 1},
        {128 * 3, 3, 3}, {128 * 4, 4, 3}, {128 * 5, 5, 7}, {128 * 1000, 1000, 1023},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
        rom_images roms(c.bytes, 32);
        ASSERT_EQ(roms.init(), 0);
        EXPECT_EQ(sprite_tile_count, c.count);
        EXPECT_EQ(sprite_tile_mask, c.mask);
    }
}

TEST_F(Graphics, SpriteTilesDecodeToTheirPixels) {
    rom_images roms(128 * 3 + 100, 32);  // a partial tile at the end is dropped
    uint8_t pixels[3][16][16];
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) pixels[t][r][c] = static_cast<uint8_t>((t * 7 + r * 3 + c * 5 + r * c) & 15);
    for (int t = 0; t < 3; ++t) encode_sprite_tile(pixels[t], roms.sprites.data() + 128 * t);
    ASSERT_EQ(roms.init(), 0);
    roms.sprites.assign(roms.sprites.size(), 0xEE);  // nothing may point into the source
    ASSERT_EQ(sprite_tile_count, 3u);
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(sprite_tiles[256 * t + 16 * r + c], pixels[t][r][c]) << t << "," << r << "," << c;
}

// Pins the byte layout without encode_sprite_tile, since a mistake shared by encoder and decoder
// would cancel out in a round trip. In each half's four bytes per row, bytes 0, 2, 1, 3 carry
// pixel bits 0, 1, 2, 3, and bit 0 is the leftmost column. So 0x01 in byte 2 of the right half is
// value 2 at column 8.
TEST_F(Graphics, SpriteSourceBytesByHand) {
    rom_images roms(128 * 2, 32);
    // Tile 0, row 3: all eight bytes 0xFF.
    for (int i = 0; i < 4; ++i) roms.sprites[4 * 3 + i] = roms.sprites[64 + 4 * 3 + i] = 0xFF;
    // Tile 1, row 5: only byte 4r + 2 of the right half (which comes first) is 0x01.
    roms.sprites[128 + 4 * 5 + 2] = 0x01;
    // Tile 1, row 6: left half, byte 4r + 1 has bit 7 and byte 4r + 3 bit 1.
    roms.sprites[128 + 64 + 4 * 6 + 1] = 0x80;
    roms.sprites[128 + 64 + 4 * 6 + 3] = 0x02;
    ASSERT_EQ(roms.init(), 0);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(sprite_tiles[16 * 3 + c], 15) << c;
        EXPECT_EQ(sprite_tiles[256 + 16 * 5 + c], c == 8 ? 2 : 0) << c;
        EXPECT_EQ(sprite_tiles[256 + 16 * 6 + c], c == 7 ? 4 : c == 1 ? 8 : 0) << c;
    }
    // Row 2 lies next to the filled row 3 and must not pick up any of its bits.
    for (int c = 0; c < 16; ++c) EXPECT_EQ(sprite_tiles[16 * 2 + c], 0) << c;
}

TEST_F(Graphics, TextTilesDecodeToTheirPixels) {
    // The 31 extra bytes are one short of a sixth tile, so the count has to stay at 5.
    rom_images roms(128, 32 * 5 + 31);
    uint8_t game[5][8][8];
    for (int t = 0; t < 5; ++t)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) game[t][r][c] = static_cast<uint8_t>((t * 3 + r * 5 + c * 7 + r * c) & 15);
    for (int t = 0; t < 5; ++t) encode_text_tile(game[t], roms.game_text.data() + 32 * t);
    uint8_t system_last[8][8];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) system_last[r][c] = static_cast<uint8_t>(15 - ((r + c) & 15));
    // 0x20000 bytes hold 4096 tiles of 32 bytes, so this is the last one and shows that the whole
    // ROM is decoded.
    encode_text_tile(system_last, roms.system_text.data() + 32 * 4095);
    roms.system_text[16] = 0x21;  // tile 0, row 0: pixel 0 = 1, pixel 1 = 2
    ASSERT_EQ(roms.init(), 0);

    ASSERT_EQ(game_text_tile_count, 5u);
    for (int t = 0; t < 5; ++t)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) ASSERT_EQ(game_text_tiles[64 * t + 8 * r + c], game[t][r][c]) << t << "," << r << "," << c;
    EXPECT_EQ(system_text_tiles[0], 1);
    EXPECT_EQ(system_text_tiles[1], 2);
    for (int i = 2; i < 64; ++i) EXPECT_EQ(system_text_tiles[i], 0) << i;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(system_text_tiles[64 * 4095 + 8 * r + c], system_last[r][c]);
}

TEST_F(Graphics, ShrinkTableIsCopiedAndFreeReleases) {
    rom_images roms(128, 32);
    // The i >> 8 term makes the pages differ. 37 * 256 is 0 modulo 256, so without it index 0x100
    // would hold the same byte as index 0 and a lost page number would go unnoticed; with it they
    // hold 1 and 0.
    for (size_t i = 0; i < roms.shrink.size(); ++i) roms.shrink[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
    ASSERT_EQ(roms.init(), 0);
    roms.shrink.assign(roms.shrink.size(), 0);
    for (uint32_t i : {0u, 1u, 0xFFu, 0x100u, 0x7F3Cu, 0xFFFFu})
        EXPECT_EQ(shrink_table[i], static_cast<uint8_t>(i * 37 + (i >> 8))) << i;

    video_free();
    EXPECT_EQ(sprite_tiles, nullptr);
    EXPECT_EQ(game_text_tiles, nullptr);
    EXPECT_EQ(system_text_tiles, nullptr);
    video_free();  // twice is harmless
}

TEST_F(Graphics, TextRomSelection) {
    select_text_rom(0);
    EXPECT_EQ(text_rom_select, 0);
    select_text_rom(1);
    EXPECT_EQ(text_rom_select, 1);
}

}  // namespace
