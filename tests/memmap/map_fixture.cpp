/*
 * Builds the reproducible ROM images the tests compare against and puts the shared state in a
 * known starting condition. map_program passes both images to build_memory_map, then resets the
 * device doubles and zeroes the CPU state. Images are filled on first use and kept for the whole
 * run, so pointers to them stay valid.
 */
#include "map_fixture.h"

#include <cstring>
#include <map>

#include "device_doubles.h"
#include "runtime/cpu_state.h"

static uint8_t hash_byte(uint64_t position, uint64_t seed) {
    // The seed only shifts the position, so the two images start at far-apart points of the same
    // sequence.
    uint64_t x = (position + seed) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return static_cast<uint8_t>(x);
}

const uint8_t* program_image(uint64_t size) {
    static std::map<uint64_t, std::vector<uint8_t>> images;
    // A std::map never moves its nodes, so adding another size leaves earlier image pointers
    // usable.
    std::vector<uint8_t>& image = images[size];
    if (image.empty()) {
        image.resize(size);
        for (uint64_t i = 0; i < size; i++)
            image[i] = hash_byte(i, 1);
    }
    return image.data();
}

const uint8_t* system_image() {
    static std::vector<uint8_t> image;
    if (image.empty()) {
        image.resize(0x20000);
        for (uint64_t i = 0; i < image.size(); i++)
            image[i] = hash_byte(i, 0x77777777);
    }
    return image.data();
}

void map_program(uint64_t size, uint32_t has_backup_ram) {
    memory_map_config config{program_image(size), size, system_image(), has_backup_ram};
    build_memory_map(&config);
    reset_device_doubles();
    std::memset(&cpu_state, 0, sizeof cpu_state);
}

uint16_t image_word(const uint8_t* image, uint64_t offset) {
    return static_cast<uint16_t>(image[offset] << 8 | image[offset + 1]);
}

uint32_t image_long(const uint8_t* image, uint64_t offset) {
    return uint32_t{image_word(image, offset)} << 16 | image_word(image, offset + 2);
}
