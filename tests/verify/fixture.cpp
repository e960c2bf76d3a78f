/*
 * Prepares the ground on which a verified call runs: two fixed pseudo-random images, matching flag
 * helpers for both CPU models, and a reset of the shared globals. SetUp must come before a test's
 * own registers, memory and script, because it wipes them; verify then runs one routine and hands
 * back what was printed.
 */
#include "fixture.h"

#include <cstring>
#include <vector>

#include "runtime/run_stats.h"
#include "runtime/scheduler.h"
#include "runtime/verify.h"

// The same position and seed give the same byte in every run, while the two seeds make the images
// differ.
static uint8_t position_byte(uint64_t position, uint64_t seed) {
    uint64_t x = (position + seed) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    return static_cast<uint8_t>(x * 0xBF58476D1CE4E5B9ull >> 56);
}

uint8_t* program_region() {
    static std::vector<uint8_t> image;
    // Filled on the first call and not resized again, so the returned pointer stays valid.
    if (image.empty()) {
        image.resize(program_size);
        for (uint64_t i = 0; i < image.size(); i++) image[i] = position_byte(i, 3);
    }
    return image.data();
}

uint8_t* system_rom() {
    static std::vector<uint8_t> image;
    if (image.empty()) {
        image.resize(0x20000);
        for (uint64_t i = 0; i < image.size(); i++) image[i] = position_byte(i, 0x5151);
    }
    return image.data();
}

uint16_t image_word(const uint8_t* image, uint64_t offset) {
    return static_cast<uint16_t>(image[offset] << 8 | image[offset + 1]);
}

// sign_bit * 2 - 1 is the operand mask: 0x8000 gives 0xFFFF, and 0x80000000 wraps to 0 and then
// gives 0xFFFFFFFF.
void interp_move_flags(uint32_t value, uint32_t sign_bit, bool clear_x) {
    uint16_t keep = clear_x ? 0xFFE0 : 0xFFF0;
    interp.sr = static_cast<uint16_t>((interp.sr & keep) | (value & sign_bit ? 8 : 0) |
                                      ((value & (sign_bit * 2 - 1)) == 0 ? 4 : 0));
}

// X is left alone, so a routine whose instruction changes X must set cpu_x itself.
void native_move_flags(uint32_t value, uint32_t sign_bit) {
    cpu_n = (value & sign_bit) ? 1 : 0;
    cpu_z = (value & (sign_bit * 2 - 1)) == 0 ? 1 : 0;
    cpu_v = cpu_c = 0;
}

void verify_test::SetUp() {
    memory_map_config config{program_region(), program_size, system_rom(), 1};
    build_memory_map(&config);
    reset_devices();
    reset_interp();
    disassembler_capacities.clear();
    std::memset(&cpu_state, 0, sizeof cpu_state);
    // S set and mask 7 compose to the SR value 2700 that the expected reports build on.
    cpu_s = 1;
    cpu_int_mask = 7;
    cpu_clock = 5000;
    run_target_clock = 100000;
    pending_irq = 0;
    verify_block_count = 0;
    verify_mismatch_count = 0;
    native_block_count = 0;
}

std::string verify_test::verify(recompiled_routine* routine, uint32_t entry) {
    cpu_pc = entry;
    ::testing::internal::CaptureStderr();
    verified_call(routine);
    return ::testing::internal::GetCapturedStderr();
}
