/*
 * Resolves 68000 addresses to program or system bytes. Word reads go through image_byte, which
 * picks its source by region_of; the ranges there and the exclusive ends in region_end must change
 * together. Absent data reads as 0xFF.
 */
#include "tools/translator/image.h"

code_region region_of(uint32_t a) {
    if (a <= 0x0FFFFF) return region_low;
    if (a >= 0x200000 && a <= 0x2FFFFF) return region_banked;
    if (a >= 0xC00000 && a <= 0xC1FFFF) return region_system;
    return region_none;
}

uint32_t region_end(code_region region) {
    switch (region) {
    case region_low: return 0x100000;
    case region_banked: return 0x300000;
    case region_system: return 0xC20000;
    default: return 0;
    }
}

bool translatable(uint32_t a) { return region_of(a) != region_none && a >= 0x80; }

static uint8_t image_byte(const code_image& image, uint32_t a) {
    constexpr uint64_t low_area = 0x100000;
    uint64_t size = image.program_size;
    switch (region_of(a)) {
    case region_low: {
        // A program under 1 MB repeats through the region: with 0x80000 bytes, address 0x90000
        // reads offset 0x10000.
        uint64_t low = size < low_area ? size : low_area;
        return low ? image.program[a % low] : 0xFF;
    }
    case region_banked: {
        uint64_t offset = a - 0x200000;
        if (size <= low_area) return size ? image.program[offset % size] : 0xFF;
        // Only the bytes past the first 1 MB repeat here: with size 0x180000, address 0x290000
        // reads program[0x110000].
        return image.program[low_area + offset % (size - low_area)];
    }
    case region_system:
        return image.system ? image.system[a - 0xC00000] : 0xFF;
    default:
        return 0xFF;
    }
}

uint16_t image_word(const code_image& image, uint32_t a) {
    return uint16_t(image_byte(image, a) << 8 | image_byte(image, a + 1));
}
