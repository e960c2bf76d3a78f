// The wrapper: frame conversion, the sample-ROM space behind the chip's
// reads, generation and the audio ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "board/sound/ym_wrapper.h"

namespace {

// The left output is the low half of a frame and the right the high half; the casts restore the
// sign.
int16_t left_of(audio_frame f) { return int16_t(f & 0xFFFF); }
int16_t right_of(audio_frame f) { return int16_t(f >> 16); }

TEST(ym_frames, outputs_are_summed_with_the_ssg_and_saturated_to_16_bits) {
    struct mix { int32_t left, right, ssg; int16_t want_left, want_right; };
    // In the first row 30,000 + 10,000 saturates at 32767 on the left, while the right gives
    // -20,000. The INT32 rows need a sum wider than 32 bits: INT32_MAX twice would otherwise wrap
    // to -2 and not saturate.
    const mix cases[] = {
        {30000, -30000, 10000, 32767, -20000},
        {0, 0, 0, 0, 0},
        {100, -100, -50, 50, -150},
        {-40000, 40000, 0, -32768, 32767},
        {32767, -32768, 0, 32767, -32768},
        {INT32_MAX, INT32_MIN, INT32_MAX, 32767, -1},
        {INT32_MIN, INT32_MIN, INT32_MIN, -32768, -32768},
    };
    for (const mix& c : cases) {
        audio_frame f = ym_pack_frame(c.left, c.right, c.ssg);
        EXPECT_EQ(left_of(f), c.want_left) << c.left << " " << c.right << " " << c.ssg;
        EXPECT_EQ(right_of(f), c.want_right) << c.left << " " << c.right << " " << c.ssg;
    }
}

void write_reg(int part, uint8_t reg, uint8_t value) {
    ym_write(part ? 2 : 0, reg);
    ym_write(part ? 3 : 1, value);
}

// An FM note on channel 1, left only, and an SSG tone on A.
void program_tune() {
    // Only the first operator is set up here, and 0x28 keys on just that one. The settings precede
    // the key-on, and 0xA5 comes before 0xA1 because the high frequency byte is latched until the
    // low one is written.
    write_reg(0, 0x31, 1);
    write_reg(0, 0x41, 8);
    write_reg(0, 0x51, 31);
    write_reg(0, 0x81, 0x0F);
    write_reg(0, 0xB1, 7);
    write_reg(0, 0xB5, 0x80);
    write_reg(0, 0xA5, 4 << 3 | 4);
    write_reg(0, 0xA1, 0x0E);
    write_reg(0, 0x28, 0x11);
    write_reg(0, 0x00, 37);
    write_reg(0, 0x07, 0x3E);
    write_reg(0, 0x08, 12);
}

std::vector<uint8_t> rom_a(0x400000), rom_b(0x200000);

void create_with_two_roms() {
    // The two patterns differ so that a byte tells its ROM: offset 0x10 holds 0x70 in the first
    // and 0x10 in the second.
    for (size_t i = 0; i < rom_a.size(); i++) rom_a[i] = uint8_t(i * 7);
    for (size_t i = 0; i < rom_b.size(); i++) rom_b[i] = uint8_t(i);
    const uint8_t* roms[2] = {rom_a.data(), rom_b.data()};
    const uint64_t sizes[2] = {rom_a.size(), rom_b.size()};
    ym_create(roms, sizes, 2);
}

TEST(ym_samples, reads_walk_the_sample_roms_end_to_end) {
    create_with_two_roms();
    ASSERT_NE(ym_instance, nullptr);
    EXPECT_EQ(ym_instance->sample_rom_count, 2);
    varnix_ym& ym = *ym_instance;
    // The first ROM is 0x400000 bytes long, so this is offset 0x10 of the second. Classes 1 and 2
    // share the space, which ends before 0x600000; past it, and for the other classes tried, reads
    // give 0.
    EXPECT_EQ(ym.adpcm_read(2, 0x400010), 0x10);
    EXPECT_EQ(ym.adpcm_read(1, 0x400010), 0x10);
    EXPECT_EQ(ym.adpcm_read(1, 0x3FFFFF), uint8_t(0x3FFFFF * 7));
    EXPECT_EQ(ym.adpcm_read(2, 0x5FFFFF), 0xFF);
    EXPECT_EQ(ym.adpcm_read(2, 0x600000), 0);
    EXPECT_EQ(ym.adpcm_read(1, 0xFFFFFFFF), 0);
    for (uint32_t cls : {0u, 3u, 4u}) {
        EXPECT_EQ(ym.adpcm_read(cls, 0x10), 0) << cls;
        EXPECT_EQ(ym.adpcm_read(cls, 0x400010), 0) << cls;
    }
    // The chip's own fetches reach the same space: ADPCM-B from 0x3FFF00
    // runs over the end of the first ROM into the second.
    write_reg(0, 0x12, 0xFF);
    write_reg(0, 0x13, 0x3F);
    write_reg(0, 0x14, 0x00);
    write_reg(0, 0x15, 0x40);
    write_reg(0, 0x19, 0xFF);
    write_reg(0, 0x1A, 0xFF);
    write_reg(0, 0x1B, 0xFF);
    write_reg(0, 0x11, 0xC0);
    write_reg(0, 0x10, 0x80);
    // The range 0x3FFF00 to 0x4000FF holds 512 bytes, or 1,024 four-bit samples. A step of 0xFFFF
    // plays almost one per output, so 1,100 outputs are enough to reach the end.
    std::vector<audio_frame> frames(1100);
    ym_generate(frames.data(), frames.size());
    EXPECT_EQ(ym_read(2), 0x80);  // ran to its end
    write_reg(0, 0x1C, 0x80);
    EXPECT_EQ(ym_read(2), 0x00);
}

TEST(ym_samples, at_most_eight_roms_are_kept_and_none_reads_zero) {
    std::vector<std::vector<uint8_t>> images(10, std::vector<uint8_t>(16));
    const uint8_t* roms[10];
    uint64_t sizes[10];
    for (int k = 0; k < 10; k++) {
        images[size_t(k)].assign(16, uint8_t(k + 1));
        roms[k] = images[size_t(k)].data();
        sizes[k] = 16;
    }
    ym_create(roms, sizes, 10);
    EXPECT_EQ(ym_instance->sample_rom_count, 8);
    // Image k is filled with k + 1, so address 2 * 16 + 3 = 35 must read 3.
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(ym_instance->adpcm_read(1, k * 16 + 3), k + 1) << k;
    EXPECT_EQ(ym_instance->adpcm_read(1, 8 * 16), 0);  // the ninth is not there
    ym_create(roms, sizes, 0);
    EXPECT_EQ(ym_instance->sample_rom_count, 0);
    EXPECT_EQ(ym_instance->adpcm_read(1, 0), 0);
    EXPECT_EQ(ym_instance->adpcm_read(2, 5), 0);
}

TEST(ym_generate, frames_carry_fm_left_and_ssg_on_both_sides) {
    create_with_two_roms();
    program_tune();
    std::vector<audio_frame> frames(3000);
    ym_generate(frames.data(), frames.size());
    // Left has FM and SSG, right the SSG alone: the difference is the FM note.
    int fm_peak = 0, ssg_peak = 0;
    for (audio_frame f : frames) {
        // The SSG is added equally to both sides, so subtracting cancels it, provided neither side
        // saturates; peaks near 4096 + 1453 stay far below 32767.
        fm_peak = std::max(fm_peak, std::abs(left_of(f) - right_of(f)));
        ssg_peak = std::max(ssg_peak, int(right_of(f)));
        EXPECT_GE(right_of(f), 0);
    }
    EXPECT_NEAR(fm_peak, 4096, 60);   // TL 8: -6 dB of full scale
    EXPECT_NEAR(ssg_peak, 4096 * std::pow(10.0, -9.0 / 20), 3);
    // A reset silences the chip.
    ym_reset();
    ym_generate(frames.data(), 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(frames[size_t(i)], 0u) << i;
}

// The frames the tune makes from a reset, generated straight into an array.
std::vector<audio_frame> reference_frames(size_t n) {
    // A fresh chip with the same register writes starts from the same state, which lets the ring
    // tests compare their frames with these one for one.
    create_with_two_roms();
    program_tune();
    std::vector<audio_frame> ref(n);
    ym_generate(ref.data(), n);
    return ref;
}

// audio_catch_up takes a total to reach, not a number to add, so the count from an earlier test
// must go back to 0 or too few frames would be made.
void empty_ring_at(uint64_t read_index) {
    audio_read_index = read_index;
    audio_frames_held = 0;
    audio_sample_count = 0;
}

TEST(ym_ring, catching_up_20000_frames_keeps_the_newest_16384) {
    auto ref = reference_frames(20000);
    create_with_two_roms();
    program_tune();
    empty_ring_at(0);
    audio_catch_up(20000);
    EXPECT_EQ(audio_sample_count, 20000);
    EXPECT_EQ(audio_frames_held, 16384u);
    // The 20,000 frames exceed the ring by 3,616; that many of the oldest are dropped, and the
    // read index, which began at 0, moves on by as many.
    EXPECT_EQ(audio_read_index, 3616u);
    std::vector<audio_frame> out(20000);
    EXPECT_EQ(audio_ring_take(out.data(), 20000), 16384u);
    out.resize(16384);
    EXPECT_EQ(out, std::vector<audio_frame>(ref.begin() + 3616, ref.end()));
    EXPECT_EQ(audio_frames_held, 0u);
}

TEST(ym_ring, frames_wrap_round_the_end_in_order) {
    auto ref = reference_frames(3000);
    create_with_two_roms();
    program_tune();
    empty_ring_at(16000);
    audio_catch_up(1000);  // 384 frames to the end, 616 from the start
    audio_catch_up(1000);  // nothing more is due
    // A target below the count already reached generates nothing either.
    audio_catch_up(900);
    EXPECT_EQ(audio_frames_held, 1000u);
    std::vector<audio_frame> out(3000);
    EXPECT_EQ(audio_ring_take(out.data(), 700), 700u);
    EXPECT_EQ(audio_read_index, (16000u + 700) % 16384);
    audio_catch_up(3000);
    // 300 frames were left after the 700 taken, and going from 1,000 to 3,000 adds 2,000.
    EXPECT_EQ(audio_frames_held, 2300u);
    EXPECT_EQ(audio_ring_take(out.data() + 700, 4096), 2300u);
    EXPECT_EQ(out, ref);
    EXPECT_EQ(audio_read_index, (16000u + 3000) % 16384);
}

TEST(ym_ring, taking_moves_at_most_what_is_held) {
    auto ref = reference_frames(939);
    create_with_two_roms();
    program_tune();
    empty_ring_at(5);
    audio_catch_up(939);
    // The filler shows that a take writes just the frames it returns: index 939, the first after
    // them, must keep it.
    std::vector<audio_frame> out(4096, 0xA5A5A5A5);
    EXPECT_EQ(audio_ring_take(out.data(), 0), 0u);
    EXPECT_EQ(audio_frames_held, 939u);
    EXPECT_EQ(audio_read_index, 5u);
    EXPECT_EQ(out[0], 0xA5A5A5A5u);
    EXPECT_EQ(audio_ring_take(out.data(), 4096), 939u);
    EXPECT_EQ(std::vector<audio_frame>(out.begin(), out.begin() + 939), ref);
    EXPECT_EQ(out[939], 0xA5A5A5A5u);
    EXPECT_EQ(audio_frames_held, 0u);
    EXPECT_EQ(audio_read_index, 944u);
    EXPECT_EQ(audio_ring_take(out.data(), 4096), 0u);
}

TEST(ym_ring, an_overflowing_catch_up_drops_the_oldest_held_frames) {
    auto ref = reference_frames(17000);
    create_with_two_roms();
    program_tune();
    empty_ring_at(100);
    audio_catch_up(10000);
    audio_catch_up(17000);
    EXPECT_EQ(audio_frames_held, 16384u);
    // 10,000 held and 7,000 new make 17,000, or 616 too many, so the read index moves from 100 to
    // 716.
    EXPECT_EQ(audio_read_index, (100u + 17000) % 16384);
    std::vector<audio_frame> out(16384);
    EXPECT_EQ(audio_ring_take(out.data(), 16384), 16384u);
    EXPECT_EQ(out, std::vector<audio_frame>(ref.begin() + (17000 - 16384), ref.end()));
}

}  // namespace
