// PNG screenshot writer: 8-bit RGB, stored deflate blocks.
#pragma once
#include <cstdint>
#include <cstdio>

// Pixels are rows of exactly `width` 0xAARRGGBB words; the alpha is dropped.
// Returns 0, or -1 when the file cannot be created or written, the size is
// not positive or too large for one image chunk, or memory runs out.
int write_png(const char* path, const uint32_t* pixels, int width, int height);

// Writes one chunk: length, type, data and the CRC-32 of type and data.
void png_write_chunk(FILE* f, const char type[4], const uint8_t* data, uint32_t length);
