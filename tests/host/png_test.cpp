/*
 * Checks write_png by writing pictures to a scratch directory and taking the files apart again
 * with a strict decoder that shares no code with the writer. The decoder recomputes both checksums
 * with slow, simple routines and records the stored block sizes along with the pixels, so the
 * tests can compare layout as well as content. The remaining tests pin the exact bytes of a tiny
 * file and cover sizes and targets that must be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/png.h"
#include "test_util.h"

namespace {

uint32_t be32(const uint8_t* p)
{
    // The casts come first because a byte is promoted to int, where a shift by 24 could overflow
    // into the sign. Bytes 00 00 01 40 give 320.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Bit-at-a-time CRC-32, deliberately unlike the writer's table.
uint32_t reference_crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t reference_adler32(const std::vector<uint8_t>& d)
{
    // Reducing after every byte keeps both sums small. The bytes 00 10 20 30 leave a = 97 and b =
    // 164, giving 0x00A40061.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : d) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

struct chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Filled in step by step by decode, so it is complete only if decode had no fatal failure. raw
// holds the rows with their leading filter bytes; block_sizes lists the stored blocks in file
// order.
struct decoded_png {
    std::vector<chunk> chunks;
    std::vector<uint32_t> block_sizes;
    std::vector<uint8_t> raw;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
};

// Parses the file strictly: signature, chunk CRCs, the zlib header, stored
// blocks only, the Adler-32, filter type 0 on every row.
void decode(const std::vector<uint8_t>& file, decoded_png& out)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_GE(file.size(), 8u);
    ASSERT_TRUE(std::equal(sig, sig + 8, file.begin()));
    size_t at = 8;
    while (at < file.size()) {
        // Even an empty chunk takes 12 bytes: length, type and CRC, 4 each. Both checks must pass
        // before the data is touched.
        ASSERT_LE(at + 12, file.size());
        uint32_t len = be32(&file[at]);
        ASSERT_LE(at + 12 + len, file.size());
        chunk c;
        c.type.assign(file.begin() + at + 4, file.begin() + at + 8);
        c.data.assign(file.begin() + at + 8, file.begin() + at + 8 + len);
        // The CRC covers the type and the data but not the length field, hence len + 4 bytes from
        // at + 4.
        EXPECT_EQ(be32(&file[at + 8 + len]), reference_crc32(&file[at + 4], len + 4)) << c.type;
        out.chunks.push_back(c);
        at += 12 + len;
    }
    ASSERT_EQ(out.chunks.size(), 3u);
    ASSERT_EQ(out.chunks[0].type, "IHDR");
    ASSERT_EQ(out.chunks[1].type, "IDAT");
    ASSERT_EQ(out.chunks[2].type, "IEND");

    const std::vector<uint8_t>& h = out.chunks[0].data;
    ASSERT_EQ(h.size(), 13u);
    out.width = be32(&h[0]);
    out.height = be32(&h[4]);
    // 8 bits per channel, RGB without alpha, then the default compression and filter methods and
    // no interlacing.
    EXPECT_EQ(h[8], 8);
    EXPECT_EQ(h[9], 2);
    EXPECT_EQ(h[10], 0);
    EXPECT_EQ(h[11], 0);
    EXPECT_EQ(h[12], 0);

    const std::vector<uint8_t>& z = out.chunks[1].data;
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
    size_t p = 2;
    for (;;) {
        // A stored block opens with 5 bytes: one header byte, the length, and its complement, both
        // low byte first. As all blocks are stored, each one starts on a byte boundary.
        ASSERT_LE(p + 5, z.size());
        uint8_t head = z[p];
        ASSERT_EQ(head & 0x06, 0) << "only stored blocks expected";
        uint32_t len = z[p + 1] | z[p + 2] << 8;
        uint32_t nlen = z[p + 3] | z[p + 4] << 8;
        // A length of 4 must come with 0xFFFB.
        ASSERT_EQ(len ^ 0xFFFFu, nlen);
        ASSERT_LE(p + 5 + len, z.size());
        out.block_sizes.push_back(len);
        out.raw.insert(out.raw.end(), z.begin() + p + 5, z.begin() + p + 5 + len);
        p += 5 + len;
        if (head & 1)
            break;
        // Bit 0 marks the last block. In the others the whole byte must be 0, unused bits
        // included.
        ASSERT_EQ(head, 0);
    }
    // Nothing but the 4-byte Adler-32 may follow the last block.
    ASSERT_EQ(p + 4, z.size());
    EXPECT_EQ(be32(&z[p]), reference_adler32(out.raw));

    size_t row = 3 * size_t(out.width) + 1;
    ASSERT_EQ(out.raw.size(), row * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* r = &out.raw[y * row];
        ASSERT_EQ(r[0], 0) << "row " << y;
        for (uint32_t x = 0; x < out.width; ++x)
            out.pixels.push_back(uint32_t(r[1 + 3 * x]) << 16 | uint32_t(r[2 + 3 * x]) << 8 | r[3 + 3 * x]);
    }
}

// Fills the picture from a fixed seed, so each run sees the same pixels. The top byte varies too,
// which would expose a writer that let alpha leak into the colours.
std::vector<uint32_t> test_picture(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    uint32_t s = 0x12345678u;
    for (uint32_t& v : px) {
        s = s * 1664525u + 1013904223u;
        v = s;
    }
    return px;
}

// blocks lists the expected stored block sizes, which add up to height * (3 * width + 1). For 320
// x 224 that is 215264, or three full blocks of 65535 and 18659 left over.
struct png_case {
    int width, height;
    std::vector<uint32_t> blocks;
};

// GoogleTest finds this by its name and uses it to show the parameter in messages.
void PrintTo(const png_case& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class png_sizes : public ::testing::TestWithParam<png_case> {};

TEST_P(png_sizes, decodes_to_the_same_pixels_without_alpha)
{
    const png_case& c = GetParam();
    std::string dir = make_scratch_dir();
    std::string path = dir + "/shot.png";
    std::vector<uint32_t> px = test_picture(c.width, c.height);
    ASSERT_EQ(write_png(path.c_str(), px.data(), c.width, c.height), 0);

    std::vector<uint8_t> file = read_file(path);
    decoded_png d;
    decode(file, d);
    // A fatal failure inside decode returns only from decode, so the test has to stop itself
    // before using a half-filled result.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(d.width, uint32_t(c.width));
    EXPECT_EQ(d.height, uint32_t(c.height));
    EXPECT_EQ(d.block_sizes, c.blocks);
    ASSERT_EQ(d.pixels.size(), px.size());
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(d.pixels[i], px[i] & 0x00FFFFFFu) << "pixel " << i;
    size_t raw = size_t(c.height) * (3 * size_t(c.width) + 1);
    size_t stream = 2 + raw + 5 * c.blocks.size() + 4;
    // Signature, IHDR, IDAT and IEND. For 1 x 1 the stream is 2 + 4 + 5 + 4 = 15 bytes and the
    // file 72.
    EXPECT_EQ(file.size(), 8 + (12 + 13) + (12 + stream) + 12);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    png, png_sizes,
    ::testing::Values(
        png_case{1, 1, {4}},
        png_case{28, 771, {65535}},     // exactly one full block
        png_case{5, 4096, {65535, 1}},  // one byte more
        png_case{320, 224, {65535, 65535, 65535, 18659}},
        png_case{3, 7, {70}}),
    [](const ::testing::TestParamInfo<png_case>& i) {
        return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
    });

TEST(png, one_pixel_file_bytes)
{
    std::string dir = make_scratch_dir();
    std::string path = dir + "/one.png";
    uint32_t px = 0xFF102030u;
    ASSERT_EQ(write_png(path.c_str(), &px, 1, 1), 0);
    std::vector<uint8_t> f = read_file(path);
    ASSERT_EQ(f.size(), 8u + 25u + 12u + 15u + 12u);
    // IDAT: header, one final stored block of 4 bytes, filter 0 and R G B.
    const std::vector<uint8_t> idat = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0x10, 0x20, 0x30};
    // The IDAT chunk starts at 33, after the signature and the 25 bytes of IHDR; 8 more skip its
    // length and type.
    EXPECT_TRUE(std::equal(idat.begin(), idat.end(), f.begin() + 33 + 8));
    const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), f.end() - 12));
    std::filesystem::remove_all(dir);
}

TEST(png, refuses_what_it_cannot_write)
{
    uint32_t px[4] = {};
    EXPECT_EQ(write_png("/nonexistent-dir/shot.png", px, 2, 2), -1);
    std::string dir = make_scratch_dir();
    EXPECT_EQ(write_png(dir.c_str(), px, 2, 2), -1); // a directory
    std::string path = dir + "/bad.png";
    const int sizes[][2] = {{0, 1}, {1, 0}, {-1, 4}, {4, -1}};
    for (const auto& s : sizes) {
        // A refused size must also leave no file behind.
        EXPECT_EQ(write_png(path.c_str(), px, s[0], s[1]), -1) << s[0] << "x" << s[1];
        EXPECT_FALSE(file_exists(path));
    }
    // More than one image chunk can carry.
    EXPECT_EQ(write_png(path.c_str(), px, 0x7FFFFFFF, 0x7FFFFFFF), -1);
    EXPECT_FALSE(file_exists(path));
    std::filesystem::remove_all(dir);
}

TEST(png, full_disk_is_reported)
{
    if (!file_exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::vector<uint32_t> px = test_picture(320, 224);
    // The device opens normally but every write fails for lack of space. With buffered output such
    // an error may appear only at a flush or at the close, so those results matter too.
    EXPECT_EQ(write_png("/dev/full", px.data(), 320, 224), -1);
}

} // namespace
