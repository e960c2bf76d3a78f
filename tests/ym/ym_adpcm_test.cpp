// ADPCM-A and ADPCM-B: decoding against a reference written from the
// documented algorithms, playback of encoded waveforms at the right rate,
// levels, pan, repeat, the end flags and the sample fetches.
#include <gtest/gtest.h>

#include "ym_test_util.h"

namespace {

// ADPCM-A: 12-bit accumulator, 49 step sizes, index moves by the magnitude.
struct ref_adpcm_a {
    int acc = 0, index = 0;
    int decode(int n) {
        static const int steps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,   41,   45,   50,
                                      55,  60,  66,  73,  80,  88,  97,  107, 118, 130,  143,  157,  173,
                                      190, 209, 230, 253, 279, 307, 337, 371, 408, 449,  494,  544,  598,
                                      658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
        // Magnitudes 0 to 3 step the index down by one and 4 to 7 push it up by 2, 5, 7 or 9, so
        // the step size grows faster than it shrinks.
        static const int shift[8] = {-1, -1, -1, -1, 2, 5, 7, 9};
        // The division truncates before the sign is applied, so a nibble and its negative move by
        // the same amount. Nibble 7 at index 0 gives 15 * 16 / 8 = 30.
        int diff = (2 * (n & 7) + 1) * steps[index] / 8;
        acc += (n & 8) ? -diff : diff;
        // This wraps instead of saturating: 2040 + 30 = 2070 becomes (4118 & 0xFFF) - 2048 =
        // -2026.
        acc = ((acc + 2048) & 0xFFF) - 2048;
        index = std::clamp(index + shift[n & 7], 0, 48);
        return acc;
    }
};

// ADPCM-B: 16-bit saturating accumulator, step scaled by a factor per magnitude.
struct ref_adpcm_b {
    int acc = 0, step = 127;
    int decode(int n) {
        static const int factor[8] = {57, 57, 57, 57, 77, 102, 128, 153};
        int diff = (2 * (n & 7) + 1) * step / 8;
        // Unlike the ADPCM-A reference this one clamps. The first nibble 7 adds 15 * 127 / 8 =
        // 238.
        acc = std::clamp(acc + ((n & 8) ? -diff : diff), -32768, 32767);
        // The step is updated after it has been used, so a nibble affects only the ones after it.
        // Nibble 7 takes 127 to 127 * 153 / 64 = 303, while nibble 0 would give 113 and is held at
        // 127.
        step = std::clamp(step * factor[n & 7] / 64, 127, 24576);
        return acc;
    }
};

// Best nibble for each target sample against the reference decoder.
template <typename Ref>
std::vector<uint8_t> encode(const std::vector<int>& wave) {
    // The encoder carries the decoder's own state, so each choice is made against what playback
    // will really hold and coding errors do not pile up unseen.
    Ref dec;
    // An odd sample count rounds up to a whole byte, whose low nibble stays 0.
    std::vector<uint8_t> bytes((wave.size() + 1) / 2, 0);
    for (size_t i = 0; i < wave.size(); i++) {
        int best = 0, best_err = INT32_MAX;
        for (int n = 0; n < 16; n++) {
            // Trying a nibble changes accumulator and step, so each trial works on a copy; only
            // the chosen nibble advances dec.
            Ref trial = dec;
            int err = std::abs(trial.decode(n) - wave[i]);
            if (err < best_err) best_err = err, best = n;
        }
        dec.decode(best);
        // The earlier sample goes in the high half, the order in which the chip plays them:
        // nibbles 7 then 3 pack as 0x73.
        bytes[i / 2] |= uint8_t(i % 2 ? best : best << 4);
    }
    return bytes;
}

// One period spans rate / hz samples, so the caller must pass the rate at which nibbles are
// played, not the chip's output rate, to hear hz.
std::vector<int> sine_wave(size_t n, double hz, double rate, double amplitude) {
    std::vector<int> w(n);
    for (size_t i = 0; i < n; i++) w[i] = int(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return w;
}

// ADPCM-A channel ch over bytes placed at 256-byte block start_block.
void adpcm_a_channel(test_chip& t, int ch, const std::vector<uint8_t>& bytes, uint16_t start_block,
                     uint8_t pan_level = 0xDF, uint8_t total = 0x3F) {
    size_t at = size_t(start_block) << 8;
    // The extra 256 bytes give the padding loop room, as it can write up to 255 bytes past the
    // data.
    if (t.host.rom.size() < at + bytes.size() + 256) t.host.rom.resize(at + bytes.size() + 256, 0x80);
    std::copy(bytes.begin(), bytes.end(), t.host.rom.begin() + long(at));
    // The end block is inclusive: 256 bytes end in the start block, 257 in the next one. bytes
    // must not be empty, because size() - 1 would wrap.
    uint16_t end_block = uint16_t(start_block + (bytes.size() - 1) / 256);
    // The sample ends at the end of its last 256-byte block: pad it with
    // zero-change nibbles so the tail holds the last value.
    for (size_t i = at + bytes.size(); i < ((size_t(end_block) + 1) << 8); i++) t.host.rom[i] = 0x80;
    t.write(1, uint8_t(0x10 + ch), uint8_t(start_block));
    t.write(1, uint8_t(0x18 + ch), uint8_t(start_block >> 8));
    t.write(1, uint8_t(0x20 + ch), uint8_t(end_block));
    t.write(1, uint8_t(0x28 + ch), uint8_t(end_block >> 8));
    // Pan and level share this register, bits 7 and 6 being left and right, so 0xDF is both sides
    // at level 0x1F. Nothing plays until the caller sets the channel's bit in register 0x00 of
    // port 1.
    t.write(1, uint8_t(0x08 + ch), pan_level);
    t.write(1, 0x01, total);
}

// Copies the data to its block and programs addresses, rate, level and pan, but leaves the start
// to the caller, who writes register 0x10. With bytes empty the end block would come out before
// the start block.
void adpcm_b_setup(test_chip& t, const std::vector<uint8_t>& bytes, uint16_t start_block, uint16_t delta_n,
                   uint8_t level = 255, uint8_t pan = 0xC0) {
    size_t at = size_t(start_block) << 8;
    size_t blocks = (bytes.size() + 255) / 256;
    if (t.host.rom.size() < at + blocks * 256) t.host.rom.resize(at + blocks * 256, 0);
    std::copy(bytes.begin(), bytes.end(), t.host.rom.begin() + long(at));
    uint16_t end_block = uint16_t(start_block + blocks - 1);
    t.write(0, 0x12, uint8_t(start_block));
    t.write(0, 0x13, uint8_t(start_block >> 8));
    t.write(0, 0x14, uint8_t(end_block));
    t.write(0, 0x15, uint8_t(end_block >> 8));
    // delta_n is the share of a nibble played per output in units of 1/65536, so 0x8000 takes a
    // nibble every two outputs.
    t.write(0, 0x19, uint8_t(delta_n));
    t.write(0, 0x1A, uint8_t(delta_n >> 8));
    t.write(0, 0x1B, level);
    t.write(0, 0x11, pan);
}

// SIZE_MAX stands for complete silence, so a caller's check for a small index fails both on a late
// start and on no sound.
size_t first_nonzero(const std::vector<int32_t>& s) {
    for (size_t i = 0; i < s.size(); i++)
        if (s[i]) return i;
    return SIZE_MAX;
}

TEST(adpcm_a, known_nibbles_decode_as_documented_three_outputs_each) {
    // 256 bytes: a fixed pattern that swings the step index up and down,
    // including the accumulator's wrap past 12 bits.
    std::vector<uint8_t> bytes(256);
    // The leading nibble 0 still decodes to +2, not 0, so the first nonzero output marks the very
    // first nibble.
    const uint8_t pattern[] = {0x07, 0x77, 0x7F, 0x8F, 0x31, 0x4C, 0xF0, 0x07, 0x77, 0x77, 0x77, 0x12, 0x9A, 0xBC};
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = pattern[i % sizeof pattern];
    test_chip t;
    adpcm_a_channel(t, 2, bytes, 0x12);
    t.write(1, 0x00, 0x04);
    // The 30 outputs beyond the 512 nibbles let the last loop check that the channel falls to 0
    // instead of holding its last value.
    auto o = t.run(512 * 3 + 30);
    size_t from = first_nonzero(o.left);
    ASSERT_LT(from, 3u);
    ref_adpcm_a ref;
    bool wrapped = false;
    for (size_t k = 0; k < 512; k++) {
        int prev = ref.acc;
        int nibble = k % 2 ? bytes[k / 2] & 15 : bytes[k / 2] >> 4;
        int v = ref.decode(nibble);
        if (std::abs(v - prev) > 2048) wrapped = true;
        for (size_t j = 0; j < 3; j++) {
            // At full levels a channel puts out four times its 12-bit sample.
            ASSERT_EQ(o.left[from + 3 * k + j], 4 * v) << "nibble " << k;
            ASSERT_EQ(o.right[from + 3 * k + j], 4 * v) << "nibble " << k;
        }
    }
    EXPECT_TRUE(wrapped);
    for (size_t i = from + 512 * 3; i < o.left.size(); i++) EXPECT_EQ(o.left[i], 0) << i;
}

TEST(adpcm_a, encoded_sine_plays_back_close_to_the_wave_at_8mhz_over_432) {
    const double rate = 8000000.0 / 432;
    auto wave = sine_wave(4096, 440, rate, 1500);
    auto bytes = encode<ref_adpcm_a>(wave);
    test_chip t;
    adpcm_a_channel(t, 5, bytes, 0x300);
    t.write(1, 0x00, 0x20);
    auto s = t.run(4096 * 3);
    // Even for a target of 0 the encoder has to pick +2 or -2, so the first nonzero output is
    // sample 0 of the wave.
    size_t from = first_nonzero(s.left);
    ASSERT_LT(from, 3u);
    // The first 32 samples are left out while the step climbs from its smallest size. Dividing by
    // 4 undoes the output scale.
    for (size_t k = 32; k < wave.size(); k++) EXPECT_NEAR(s.left[from + 3 * k] / 4.0, wave[k], 120) << k;
    std::vector<int32_t> played(s.left.begin() + long(from), s.left.begin() + long(from + 4090 * 3));
    EXPECT_NEAR(measured_frequency(played), 440, 1.5);
}

TEST(adpcm_a, channel_and_total_levels_attenuate_in_three_quarter_db_steps_with_pan) {
    auto bytes = encode<ref_adpcm_a>(sine_wave(1024, 500, 8000000.0 / 432, 1800));
    // Each measurement uses a new chip, so no level or playback position carries over from the one
    // before.
    auto level_of = [&](uint8_t pan_level, uint8_t total) {
        test_chip t;
        adpcm_a_channel(t, 0, bytes, 0x40, pan_level, total);
        t.write(1, 0x00, 0x01);
        auto o = t.run(3000);
        return std::pair<double, double>(peak(o.left), peak(o.right));
    };
    double full = level_of(0xDF, 0x3F).first;
    EXPECT_GT(full, 6800);
    struct lv { uint8_t pan_level, total; double db; };
    // Level 0x17 is 8 steps under 0x1F, hence -6 dB. In the third case both registers are 16 steps
    // down, and their -12 dB each add up to -24.
    const lv cases[] = {{0xD7, 0x3F, -6}, {0xDF, 0x37, -6}, {0xCF, 0x2F, -24}, {0xDF, 0x1F, -24}};
    for (const lv& c : cases) {
        auto [l, r] = level_of(c.pan_level, c.total);
        EXPECT_NEAR(db(l / full), c.db, 0.3) << std::hex << int(c.pan_level) << " " << int(c.total);
        EXPECT_EQ(l, r);
    }
    auto [l_only, r_none] = level_of(0x9F, 0x3F);
    EXPECT_EQ(l_only, full);
    EXPECT_EQ(r_none, 0);
    auto [l_none, r_only] = level_of(0x5F, 0x3F);
    EXPECT_EQ(l_none, 0);
    EXPECT_EQ(r_only, full);
}

TEST(adpcm_a, six_channels_mix_and_dump_stops_a_channel) {
    auto bytes = encode<ref_adpcm_a>(sine_wave(512, 300, 8000000.0 / 432, 1000));
    test_chip one;
    adpcm_a_channel(one, 0, bytes, 0x10);
    one.write(1, 0x00, 0x01);
    auto single = one.run(900).left;
    test_chip all;
    // The copies lie four blocks apart so that no channel's data or padding overwrites another's.
    for (int ch = 0; ch < 6; ch++) adpcm_a_channel(all, ch, bytes, uint16_t(0x10 + 4 * ch));
    all.write(1, 0x00, 0x3F);
    auto mixed = all.run(900).left;
    // Identical samples started by one write must add exactly. The amplitude of 1000 keeps the sum
    // near 6 * 4000 = 24000, inside 16 bits.
    for (size_t i = 0; i < single.size(); i++) ASSERT_EQ(mixed[i], 6 * single[i]) << i;
    all.write(1, 0x00, 0x80 | 0x3E);  // dump all but channel 0
    auto after = all.run(300).left;
    one.run(0);
    // Both chips have now run 900 outputs, so the next 300 line up, and they stay within the
    // sample's 1536. Equality shows that the dump neither stopped nor disturbed channel 0.
    auto single_after = one.run(300).left;
    EXPECT_EQ(after, single_after);
}

TEST(adpcm_a, fetches_go_through_the_interface_as_class_1_byte_addresses) {
    test_chip t;
    adpcm_a_channel(t, 1, std::vector<uint8_t>(256, 0x80), 0x1234);
    t.write(1, 0x00, 0x02);
    // 256 bytes last 512 nibbles of 3 outputs, or 1536. Running 10 further shows that no byte past
    // the end is fetched and none twice.
    t.run(256 * 6 + 10);
    ASSERT_EQ(t.host.reads.size(), 256u);
    for (size_t i = 0; i < 256; i++) {
        EXPECT_EQ(t.host.reads[i].first, 1u);
        EXPECT_EQ(t.host.reads[i].second, 0x123400u + i);
    }
}

TEST(adpcm_b, known_nibbles_decode_as_documented_at_the_delta_n_rate) {
    std::vector<uint8_t> bytes(256);
    const uint8_t pattern[] = {0x77, 0x77, 0x70, 0x12, 0xF8, 0x9E, 0x06, 0x65, 0xDD, 0x01, 0x7F, 0x88};
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = pattern[i % sizeof pattern];
    test_chip t;
    adpcm_b_setup(t, bytes, 0x20, 0x4000);  // a nibble every 4 outputs
    t.write(0, 0x10, 0x80);
    auto o = t.run(512 * 4 + 20);
    ref_adpcm_b ref;
    // The first nibble is taken once the rate counter passes a whole nibble.
    for (size_t k = 0; k < 512; k++) {
        int nibble = k % 2 ? bytes[k / 2] & 15 : bytes[k / 2] >> 4;
        // The product is formed before the shift, which rounds down for negative values too. The
        // first nibble gives 238 * 255 >> 10 = 59.
        int v = ref.decode(nibble) * 255 >> 10;
        for (size_t j = 0; j < 4; j++) {
            // Adding 0x4000 per output, the counter first reaches 0x10000 on the fourth output,
            // which is index 3.
            ASSERT_EQ(o.left[3 + 4 * k + j], v) << "nibble " << k << " + " << j;
            ASSERT_EQ(o.right[3 + 4 * k + j], v) << "nibble " << k << " + " << j;
        }
    }
    for (size_t i = 3 + 512 * 4; i < o.left.size(); i++) EXPECT_EQ(o.left[i], 0) << i;
}

TEST(adpcm_b, encoded_sine_plays_back_close_to_the_wave_and_rate_follows_delta_n) {
    const uint16_t deltas[] = {0xFFFF, 0x8000, 0x2000};
    for (uint16_t dn : deltas) {
        double rate = output_rate * dn / 65536.0;
        auto wave = sine_wave(2048, 500, rate, 20000);
        auto bytes = encode<ref_adpcm_b>(wave);
        test_chip t;
        adpcm_b_setup(t, bytes, 0x100, dn, 255);
        t.write(0, 0x10, 0x80);
        auto s = t.run(size_t(2048 * 65536.0 / dn) + 64).left;
        // Played for as long as its nibbles last at this rate: the last one
        // holds until the rate counter passes the end.
        size_t last = s.size();
        while (last && s[last - 1] == 0) last--;
        // At 0x8000 the formula gives 4098 - 1 = 4097 outputs: one silent, then 2048 nibbles of
        // two outputs each.
        EXPECT_NEAR(double(last), std::ceil(2049 * 65536.0 / dn) - 1, 1) << std::hex << dn;
        std::vector<int32_t> body(s.begin(), s.begin() + long(last));
        EXPECT_NEAR(measured_frequency(body), 500, 2) << std::hex << dn;
        // Each output is the latest decoded sample, scaled by level / 1024;
        // the coding error grows with the wave's step from sample to sample.
        const double bound = 300 + 0.2 * (20000 * 2 * std::numbers::pi * 500 / rate);
        for (size_t i = 64; i < last; i++) {
            // At 0x8000, output 64 gives 65 / 2 = 32, so k is 31. Starting at 64 also keeps the
            // quotient at 8 or more, so subtracting 1 cannot wrap.
            size_t k = size_t(double(i + 1) * dn / 65536.0) - 1;
            ASSERT_LT(k, wave.size());
            EXPECT_NEAR(s[i] * 1024.0 / 255, wave[k], bound) << i;
        }
    }
}

TEST(adpcm_b, level_and_pan) {
    auto bytes = encode<ref_adpcm_b>(sine_wave(512, 400, output_rate / 2, 24000));
    auto play = [&](uint8_t level, uint8_t pan) {
        test_chip t;
        adpcm_b_setup(t, bytes, 0x08, 0x8000, level, pan);
        t.write(0, 0x10, 0x80);
        return t.run(1000);
    };
    auto full = play(255, 0xC0);
    auto half = play(128, 0xC0);
    // The level is a linear factor here, not a decibel scale as in ADPCM-A.
    EXPECT_NEAR(double(peak(half.left)) / peak(full.left), 128.0 / 255, 0.01);
    auto left = play(255, 0x80);
    EXPECT_EQ(left.left, full.left);
    EXPECT_EQ(peak(left.right), 0);
    auto right = play(255, 0x40);
    EXPECT_EQ(right.right, full.right);
    EXPECT_EQ(peak(right.left), 0);
}

TEST(adpcm_b, repeat_restarts_at_the_start_and_a_reset_write_stops) {
    auto bytes = encode<ref_adpcm_b>(sine_wave(512, 700, output_rate, 15000));
    test_chip t;
    adpcm_b_setup(t, bytes, 0x08, 0xFFFF);
    // Bit 7 starts playback and bit 4 makes it repeat.
    t.write(0, 0x10, 0x90);
    // 512 nibbles at one a output: the sample comes round every 512 outputs.
    auto s = t.run(3 * 512).left;
    // Equal passes need the decoder restarted along with the address; an accumulator carried over
    // would shift the second pass.
    std::vector<int32_t> first(s.begin() + 10, s.begin() + 400), second(s.begin() + 10 + 512, s.begin() + 400 + 512);
    EXPECT_EQ(first, second);
    EXPECT_GT(peak(s, 2 * 512, 3 * 512), 2000);  // still playing after two passes
    // The end flag is raised by passing the end even though playback goes on. It is read before
    // the write that stops the channel.
    EXPECT_EQ(chip_read(&t.chip, 2) & 0x80, 0x80);
    t.write(0, 0x10, 0x01);
    EXPECT_EQ(peak(t.run(100).left), 0);
}

TEST(adpcm_b, fetches_go_through_the_interface_as_class_2_byte_addresses) {
    test_chip t;
    adpcm_b_setup(t, std::vector<uint8_t>(256, 0x08), 0xABCD, 0xFFFF);
    t.write(0, 0x10, 0x80);
    // 512 nibbles need just over 512 outputs, so 600 runs past the end and would expose extra
    // fetches.
    t.run(600);
    ASSERT_EQ(t.host.reads.size(), 256u);
    for (size_t i = 0; i < 256; i++) {
        EXPECT_EQ(t.host.reads[i].first, 2u);
        EXPECT_EQ(t.host.reads[i].second, 0xABCD00u + i);
    }
}

TEST(adpcm_flags, end_flags_rise_at_the_end_address_and_clear_through_the_flag_register) {
    test_chip t;
    // Channel i of ADPCM-A ends after (i + 1) blocks; ADPCM-B after one.
    for (int ch = 0; ch < 6; ch++)
        adpcm_a_channel(t, ch, std::vector<uint8_t>(256 * size_t(ch + 1), 0x80), uint16_t(0x100 * (ch + 1)));
    adpcm_b_setup(t, std::vector<uint8_t>(256, 0x80), 0x800, 0x8000);
    t.write(1, 0x00, 0x3F);
    t.write(0, 0x10, 0x80);
    EXPECT_EQ(chip_read(&t.chip, 2), 0);
    // ADPCM-A: 512 nibbles a block, 3 outputs each. ADPCM-B: 512 nibbles, 2 each.
    t.run(1020);
    EXPECT_EQ(chip_read(&t.chip, 2), 0);
    t.run(10);
    EXPECT_EQ(chip_read(&t.chip, 2), 0x80);
    t.run(1536 - 1030 - 3);
    EXPECT_EQ(chip_read(&t.chip, 2), 0x80);
    t.run(6);
    EXPECT_EQ(chip_read(&t.chip, 2), 0x81);
    for (int ch = 1; ch < 6; ch++) {
        t.run(1536);
        // The expected value gains one low bit per pass: 0x83 for channel 1, up to 0xBF for
        // channel 5.
        EXPECT_EQ(chip_read(&t.chip, 2), 0x80 | ((2 << ch) - 1)) << ch;
    }
    // A set bit of register 0x1C clears its flag and keeps it clear.
    t.write(0, 0x1C, 0x85);
    // 0xBF without bits 7, 2 and 0 leaves 0x3A.
    EXPECT_EQ(chip_read(&t.chip, 2), 0x3A);
    t.write(1, 0x00, 0x01);
    t.write(0, 0x10, 0x80);
    t.run(1600);
    EXPECT_EQ(chip_read(&t.chip, 2), 0x3A);
    t.write(0, 0x1C, 0x00);
    // Lifting the mask does not bring back the ends that passed while it was set; both samples
    // must play again to give 0x3A | 0x81 = 0xBB.
    EXPECT_EQ(chip_read(&t.chip, 2), 0x3A);
    t.write(1, 0x00, 0x01);
    t.write(0, 0x10, 0x80);
    t.run(1600);
    EXPECT_EQ(chip_read(&t.chip, 2), 0xBB);
    // The ports' other status reads carry no flags.
    EXPECT_EQ(chip_read(&t.chip, 0), 0);
    EXPECT_EQ(chip_read(&t.chip, 3), 0);
    chip_reset(&t.chip);
    EXPECT_EQ(chip_read(&t.chip, 2), 0);
}

}  // namespace
