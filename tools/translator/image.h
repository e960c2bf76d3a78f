// The 68000 address space as a run sees it at bank 0, for the translator:
// the low program region, the banked window and the system ROM.
#pragma once
#include <cstdint>

enum code_region : int { region_none = -1, region_low = 0, region_banked = 1, region_system = 2 };

struct code_image {
    const uint8_t* program = nullptr;  // 68000 byte order
    uint64_t program_size = 0;
    const uint8_t* system = nullptr;  // 131,072 bytes, 68000 byte order
};

// Which of the three regions holds the address (bits 24-31 must be clear).
code_region region_of(uint32_t address);
// First address past the region.
uint32_t region_end(code_region region);
// Whether code may be translated at the address: inside a region and not
// in the vector page, which a run may cover with other bytes.
bool translatable(uint32_t address);
// The word at an even address inside a region, as bank 0 shows it.
uint16_t image_word(const code_image& image, uint32_t address);
