/*
 * Encodes a picture as a PNG without compressing it. write_png turns the pixels into RGB rows with
 * a filter byte each, wraps them in a zlib stream of stored blocks and passes that to
 * png_write_chunk, which frames each part and adds its checksum. Write errors are not checked on
 * the way: they stay recorded in the FILE, and write_png looks at them once at the end.
 */
#include "host/png.h"

#include "runtime/platform.h"

#include <cstdlib>

namespace {

uint32_t crc32_table[256];
bool crc32_ready;

void crc32_build()
{
    // Each entry is what eight shift steps make of one byte value: 128 reaches 1 after seven, and
    // the eighth yields 0xEDB88320.
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc32_table[n] = c;
    }
    crc32_ready = true;
}

// Neither starts nor finishes a checksum: the caller passes all ones first and inverts the last
// result, so one CRC can run over several buffers. crc32_table must have been built.
uint32_t crc32_update(uint32_t crc, const uint8_t* p, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        crc = crc32_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// The single byte 97 makes both sums 98, giving 0x00620062; no bytes give 1.
uint32_t adler32(const uint8_t* p, uint64_t n)
{
    constexpr uint32_t mod = 65521;
    uint32_t a = 1, b = 0;
    while (n > 0) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
        uint64_t run = n < 5552 ? n : 5552;
        n -= run;
        while (run--) {
            a += *p++;
            b += a;
        }
        a %= mod;
        b %= mod;
    }
    return (b << 16) | a;
}

void put_be32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

constexpr uint64_t stored_block_max = 65535;

} // namespace

void png_write_chunk(FILE* f, const char type[4], const uint8_t* data, uint32_t length)
{
    if (!crc32_ready)
        crc32_build();
    uint8_t head[8];
    put_be32(head, length);
    for (int i = 0; i < 4; ++i)
        head[4 + i] = static_cast<uint8_t>(type[i]);
    uint32_t crc = crc32_update(0xFFFFFFFFu, head + 4, 4);
    crc = crc32_update(crc, data, length);
    uint8_t tail[4];
    put_be32(tail, crc ^ 0xFFFFFFFFu);
    std::fwrite(head, 1, sizeof head, f);
    // IEND comes with null data and length 0.
    if (length)
        std::fwrite(data, 1, length, f);
    std::fwrite(tail, 1, sizeof tail, f);
}

int write_png(const char* path, const uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return -1;
    uint64_t row = 3 * static_cast<uint64_t>(width) + 1;
    uint64_t size = row * static_cast<uint64_t>(height);
    uint64_t blocks = (size + stored_block_max - 1) / stored_block_max;
    // Five header bytes a block, two for the zlib header, four for the Adler-32. At 320x224 a row
    // is 961 bytes, the rows 215264, the blocks 4 and the stream 215290.
    uint64_t stream_size = size + 5 * blocks + 6;
    // A chunk length is at most 2^31 - 1.
    if (stream_size > 0x7FFFFFFFu)
        return -1;

    // Both buffers come first so that a failed allocation leaves no file behind.
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(size));
    uint8_t* stream = static_cast<uint8_t*>(std::malloc(stream_size));
    if (!raw || !stream) {
        std::free(raw);
        std::free(stream);
        return -1;
    }
    FILE* f = platform_fopen(path, "wb");
    if (!f) {
        std::free(raw);
        std::free(stream);
        return -1;
    }

    static const uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::fwrite(signature, 1, sizeof signature, f);
    uint8_t ihdr[13];
    put_be32(ihdr, static_cast<uint32_t>(width));
    put_be32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8; // bits per sample
    ihdr[9] = 2; // RGB
    ihdr[10] = 0;
    ihdr[11] = 0;
    ihdr[12] = 0;
    png_write_chunk(f, "IHDR", ihdr, sizeof ihdr);

    uint8_t* out = raw;
    for (int y = 0; y < height; ++y) {
        *out++ = 0; // filter type None
        const uint32_t* src = pixels + static_cast<uint64_t>(y) * static_cast<uint64_t>(width);
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];
            *out++ = static_cast<uint8_t>(p >> 16);
            *out++ = static_cast<uint8_t>(p >> 8);
            *out++ = static_cast<uint8_t>(p);
        }
    }

    uint8_t* z = stream;
    *z++ = 0x78;
    *z++ = 0x01;
    // Each block header holds a last-block flag, the length and its complement, low byte first.
    for (uint64_t at = 0; at < size; at += stored_block_max) {
        uint64_t n = size - at < stored_block_max ? size - at : stored_block_max;
        *z++ = at + n == size ? 1 : 0;
        *z++ = static_cast<uint8_t>(n);
        *z++ = static_cast<uint8_t>(n >> 8);
        *z++ = static_cast<uint8_t>(~n);
        *z++ = static_cast<uint8_t>(~n >> 8);
        for (uint64_t i = 0; i < n; ++i)
            z[i] = raw[at + i];
        z += n;
    }
    // Covers the uncompressed rows, not the block headers.
    put_be32(z, adler32(raw, size));
    z += 4;

    png_write_chunk(f, "IDAT", stream, static_cast<uint32_t>(z - stream));
    png_write_chunk(f, "IEND", nullptr, 0);
    std::free(raw);
    std::free(stream);
    // A full disk shows up here; the caller reports it like an unwritable path.
    bool failed = std::ferror(f) != 0;
    // fclose flushes what is still buffered, so it can fail although ferror saw nothing.
    if (std::fclose(f) != 0)
        failed = true;
    return failed ? -1 : 0;
}
