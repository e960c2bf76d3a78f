// FM: pitch, levels, envelope timing, algorithms, feedback, channel mask,
// pan, the LFO, channel 3's special mode and SSG-EG, all measured from the
// generated outputs.
#include <gtest/gtest.h>

#include "ym_test_util.h"

namespace {

// The chip's pitch: fnum * 8 MHz / (144 * 2^(21 - block)), times the multiple.
double expected_hz(int fnum, int block, int mul) {
    // F-number 1038 in block 4 gives 1038 * 8000000 / (144 * 131072), about 439.96 Hz. Multiple 0
    // means half, not silence.
    double f = fnum * 8000000.0 / (144.0 * std::pow(2.0, 21 - block));
    return mul ? f * mul : f / 2;
}

TEST(fm_pitch, note_frequency_follows_fnum_block_and_multiple) {
    struct tone { int fnum, block, mul; };
    const tone cases[] = {{1038, 4, 1}, {1038, 2, 1}, {617, 5, 1}, {1500, 3, 2}, {700, 6, 0}, {2000, 1, 15}};
    for (const tone& c : cases) {
        test_chip t;
        fm_plain_voice(t, 1, c.fnum, c.block, c.mul);
        fm_key(t, 1, 1);
        // The chip puts out 8 MHz / 144 samples a second, so 55556 outputs are about one second.
        double hz = measured_frequency(t.run_left(55556));
        double want = expected_hz(c.fnum, c.block, c.mul);
        EXPECT_NEAR(hz, want, want * 0.003) << c.fnum << "/" << c.block << " x" << c.mul;
    }
    // This ties the formula to a known pitch, so the cases above are not judged by the helper
    // alone.
    EXPECT_NEAR(expected_hz(1038, 4, 1), 440.0, 0.1);
}

TEST(fm_pitch, detune_shifts_the_increment_up_or_down_by_its_step) {
    // Key code 18 (F-number 1038, block 4): detune steps of 3, 6 and 9
    // phase units (2^-20 of a wave per output).
    auto run = [](int dt) {
        test_chip t;
        fm_plain_voice(t, 1, 1038, 4);
        // Detune shares its register with the multiple, so the 1 in the low bits has to be written
        // again to keep the pitch.
        t.write(0, 0x31, uint8_t(dt << 4 | 1));
        fm_key(t, 1, 1);
        // The smallest shift is only about 0.16 Hz, so four seconds are measured to resolve it
        // within 0.03 Hz.
        return measured_frequency(t.run_left(4 * 55556));
    };
    double plain = run(0);
    const int units[4] = {0, 3, 6, 9};
    for (int dt = 1; dt < 8; dt++) {
        if (dt == 4) continue;
        // The low two bits choose the size and bit 2 the direction: DT 1 gives 3 * 55556 / 1048576
        // = +0.16 Hz and DT 5 the same downwards. DT 4 is a shift of zero, checked separately
        // below.
        double shift = units[dt & 3] * output_rate / 1048576.0 * ((dt & 4) ? -1 : 1);
        EXPECT_NEAR(run(dt) - plain, shift, 0.03) << "DT " << dt;
    }
    EXPECT_NEAR(run(4), plain, 0.01);
}

TEST(fm_level, total_level_steps_are_three_quarters_of_a_decibel) {
    const int tl[] = {0, 8, 16, 32, 40};
    test_chip ref;
    fm_plain_voice(ref, 2, 1038, 4);
    fm_key(ref, 2, 1);
    // The first 1000 outputs are skipped so that only the settled level counts.
    double full = peak(ref.run_left(4000), 1000);
    EXPECT_GT(full, 8000);
    for (int level : tl) {
        test_chip t;
        fm_plain_voice(t, 2, 1038, 4, 1, level);
        fm_key(t, 2, 1);
        double p = peak(t.run_left(4000), 1000);
        EXPECT_NEAR(db(p / full), -0.75 * level, 0.25) << "TL " << level;
    }
}

// Outputs of channel 1 with S1 set up by setup, keyed on for on outputs,
// then keyed off for off outputs.
template <typename F>
std::vector<int32_t> envelope_run(F setup, size_t on, size_t off) {
    test_chip t;
    fm_plain_voice(t, 1, 1038, 7);  // 3.5 kHz: a short period to see the level by
    // setup runs after the plain voice and before the key-on, so its writes replace the voice's
    // defaults and are in force from the first output.
    setup(t);
    fm_key(t, 1, 1);
    std::vector<int32_t> s = t.run_left(on);
    fm_key(t, 1, 0);
    std::vector<int32_t> r = t.run_left(off);
    // The two parts are joined, so index on is the moment of key-off and times after it are
    // counted from there.
    s.insert(s.end(), r.begin(), r.end());
    return s;
}

TEST(fm_envelope, attack_time_halves_every_two_rate_steps) {
    const int rates[] = {8, 10, 12, 14, 16};
    double seconds[5];
    for (int i = 0; i < 5; i++) {
        // The key scaling bits are written as 0 in all five runs, so the rates differ only by the
        // attack setting.
        auto s = envelope_run([&](test_chip& t) { t.write(0, 0x51, uint8_t(rates[i])); }, 4 * 55556, 0);
        size_t at = first_at_or_above(s, 7300);  // within 1 dB of full
        ASSERT_NE(at, SIZE_MAX) << "AR " << rates[i];
        seconds[i] = at / output_rate;
    }
    EXPECT_GT(seconds[0], 0.1);
    EXPECT_LT(seconds[0], 3.0);
    // Two steps should give a ratio of 2; the limits 1.6 and 2.6 leave room for the coarse steps
    // of the envelope and for waiting for a crest.
    for (int i = 1; i < 5; i++) {
        EXPECT_GT(seconds[i - 1] / seconds[i], 1.6) << "AR " << rates[i];
        EXPECT_LT(seconds[i - 1] / seconds[i], 2.6) << "AR " << rates[i];
    }
    auto instant = envelope_run([](test_chip& t) { t.write(0, 0x51, 31); }, 100, 0);
    // A tone period is about 16 outputs with its first crest near output 4, so 8 outputs allow no
    // audible attack at all.
    EXPECT_LT(first_at_or_above(instant, 7300), 8u);
}

TEST(fm_envelope, decay_reaches_the_sustain_level_and_stays) {
    // The first four rates are two steps apart for the ratio loop; 11 comes last, out of order, to
    // be compared with 10 on its own.
    const int rates[] = {10, 12, 14, 16, 11};
    double seconds[5];
    // 8191 at -24 dB is about 516. The factor 1.12 used below is 1 dB, so the search stops just
    // before the decay flattens out.
    const int32_t sustain_peak = int32_t(8191 * std::pow(10.0, -24.0 / 20));  // SL 8
    for (int i = 0; i < 5; i++) {
        auto s = envelope_run(
            [&](test_chip& t) {
                t.write(0, 0x61, uint8_t(rates[i]));
                t.write(0, 0x81, 0x8F);
            },
            6 * 55556, 0);
        // Windows of 16 outputs cover a whole tone period. A single low output would prove
        // nothing, as the sine crosses zero twice a period.
        size_t at = first_window_below(s, 16, int32_t(sustain_peak * 1.12));
        ASSERT_NE(at, SIZE_MAX) << "DR " << rates[i];
        seconds[i] = at / output_rate;
        // With no sustain rate the level holds at the sustain level.
        double held = peak(s, s.size() - 2000);
        EXPECT_NEAR(db(held / 8191), -24.0, 1.0) << "DR " << rates[i];
    }
    EXPECT_GT(seconds[0], 0.1);
    EXPECT_LT(seconds[0], 6.0);
    for (int i = 1; i < 4; i++) {
        EXPECT_GT(seconds[i - 1] / seconds[i], 1.6) << "DR " << rates[i];
        EXPECT_LT(seconds[i - 1] / seconds[i], 2.6) << "DR " << rates[i];
    }
    // One step is half a doubling.
    EXPECT_GT(seconds[0] / seconds[4], 1.2);
    EXPECT_LT(seconds[0] / seconds[4], 1.7);
}

TEST(fm_envelope, sustain_rate_keeps_falling_after_the_sustain_level) {
    auto s = envelope_run(
        [](test_chip& t) {
            t.write(0, 0x61, 16);
            t.write(0, 0x71, 14);
            t.write(0, 0x81, 0x4F);  // SL 4: -12 dB
        },
        4 * 55556, 0);
    size_t at_sl = first_window_below(s, 16, int32_t(8191 * std::pow(10.0, -12.0 / 20) * 1.12));
    ASSERT_NE(at_sl, SIZE_MAX);
    // Ending below -20 dB puts the level more than 8 dB under the sustain level, where it would
    // have stayed without the sustain rate.
    EXPECT_LT(peak(s, s.size() - 2000), 8191 * std::pow(10.0, -20.0 / 20));
}

TEST(fm_envelope, release_after_key_off_is_faster_at_higher_rates) {
    const int rates[] = {4, 6, 8, 10};
    double seconds[4];
    const size_t on = 2000;
    for (int i = 0; i < 4; i++) {
        auto s = envelope_run([&](test_chip& t) { t.write(0, 0x81, uint8_t(rates[i])); }, on, 10 * 55556);
        // The note must still be at full level just before key-off, or the fall would be timed
        // from the wrong height.
        EXPECT_GT(peak(s, on - 200, on), 8000);
        size_t at = first_window_below(s, 16, int32_t(8191 * 0.01), on);  // -40 dB
        ASSERT_NE(at, SIZE_MAX) << "RR " << rates[i];
        seconds[i] = (at - on) / output_rate;
    }
    for (int i = 1; i < 4; i++) {
        // Release settings count double on the internal rate scale, so two steps give a ratio near
        // 4, not the 2 seen for attack and decay.
        EXPECT_GT(seconds[i - 1] / seconds[i], 3.0) << "RR " << rates[i];  // two doublings
        EXPECT_LT(seconds[i - 1] / seconds[i], 5.5) << "RR " << rates[i];
    }
    auto fastest = envelope_run([](test_chip& t) { t.write(0, 0x81, 0x0F); }, on, 4000);
    // A peak of 8 is about -60 dB against 8191.
    size_t gone = first_window_below(fastest, 16, 8, on);
    ASSERT_NE(gone, SIZE_MAX);
    EXPECT_LT((gone - on) / output_rate, 0.02);
}

TEST(fm_envelope, key_scaling_speeds_up_high_notes) {
    double seconds[2];
    const int ks[2] = {0, 3};
    for (int i = 0; i < 2; i++) {
        auto s = envelope_run(
            [&](test_chip& t) {
                // The scaling amount sits in bits 6 and 7 above the attack rate, which stays at 31
                // so that the attack takes no part in the timing.
                t.write(0, 0x51, uint8_t(ks[i] << 6 | 31));
                t.write(0, 0x61, 12);
                // The lowest sustain level lets the decay run past the -20 dB mark instead of
                // stopping short of it.
                t.write(0, 0x81, 0xFF);
            },
            4 * 55556, 0);
        size_t at = first_window_below(s, 16, 819);  // -20 dB
        ASSERT_NE(at, SIZE_MAX);
        seconds[i] = at / output_rate;
    }
    // Four internal steps double the speed, so 27 of them are 6.75 doublings, roughly a factor of
    // 100; 16 is a loose lower bound.
    EXPECT_GT(seconds[0] / seconds[1], 16.0);  // key code 30 adds 27 rate steps more
}

// Channel 1 with all four operators at given multiples, keyed as op_mask.
std::vector<int32_t> four_operator_run(int algorithm, int op_mask, size_t n, int tl = 20) {
    test_chip t;
    fm_plain_voice(t, 1, 600, 4, 1, tl);
    const int mul[4] = {1, 2, 3, 4};   // S1..S4
    // The registers run S1, S3, S2, S4, so S2 is at offset 8 and S3 at 4. Swapping them would give
    // the wrong operators the multiples 2 and 3.
    const int slot_of[4] = {0, 8, 4, 12};  // register offsets of S1..S4
    for (int op = 0; op < 4; op++) t.write(0, uint8_t(0x31 + slot_of[op]), uint8_t(mul[op]));
    t.write(0, 0xB1, uint8_t(algorithm));
    fm_key(t, 1, op_mask);
    return t.run_left(n);
}

TEST(fm_algorithm, carriers_of_each_algorithm_sound_alone_and_modulators_do_not) {
    // 0xA stands for S2 and S4, 0xE for all but S1.
    const int carriers[8] = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};  // bit 0 = S1
    for (int alg = 0; alg < 8; alg++)
        for (int op = 0; op < 4; op++) {
            // Only one operator is keyed. A modulator alone must give exactly 0, because the
            // carrier it feeds is not sounding.
            int32_t p = peak(four_operator_run(alg, 1 << op, 3000));
            if (carriers[alg] & (1 << op))
                EXPECT_GT(p, 500) << "alg " << alg << " S" << op + 1;
            else
                EXPECT_EQ(p, 0) << "alg " << alg << " S" << op + 1;
        }
}

TEST(fm_algorithm, algorithm_7_sums_the_four_operators) {
    // At the default total level of 20 (-15 dB) an operator peaks near 1456, so four reach at most
    // about 5830 and the sum stays below a single operator's full scale of 8191.
    auto all = four_operator_run(7, 0xF, 4000);
    std::vector<int32_t> sum(all.size(), 0);
    for (int op = 0; op < 4; op++) {
        auto one = four_operator_run(7, 1 << op, 4000);
        for (size_t i = 0; i < sum.size(); i++) sum[i] += one[i];
    }
    EXPECT_EQ(all, sum);
    double base = expected_hz(600, 4, 1);
    for (int m = 1; m <= 4; m++) EXPECT_GT(tone_magnitude(all, base * m), 700) << "x" << m;
}

TEST(fm_algorithm, a_modulator_phase_modulates_the_carrier_it_feeds) {
    // Algorithm 0 with S3 (x3) feeding S4 (x4): S4's spectrum becomes the
    // Bessel sidebands 4f + 3kf of a sine phase-modulated by S3's output,
    // half of which (in 1/1024 waves) is added to S4's phase.
    test_chip t;
    fm_plain_voice(t, 1, 600, 4, 1, 0);
    t.write(0, 0x35, 3);   // S3
    t.write(0, 0x45, 24);  // S3 at -18 dB
    t.write(0, 0x3D, 4);   // S4
    t.write(0, 0xB1, 0);
    // S1 and S2 stay off, so S3 is a clean sine and S4 has one modulator, as the Bessel formula
    // requires.
    fm_key(t, 1, 0xC);
    auto s = t.run_left(16000);
    double s3 = 8191 * std::pow(10.0, -18.0 / 20);
    // S3 peaks near 1031, half of which is about 0.5 wave, giving an index of about 3.16 radians.
    double beta = (s3 / 2) / 1024 * 2 * std::numbers::pi;
    double base = expected_hz(600, 4, 1);
    for (int k = 0; k <= 2; k++) {
        // The Bessel value can be negative, as J0 is at 3.16, while a measured magnitude cannot,
        // hence the absolute value.
        double want = 8191 * std::fabs(std::cyl_bessel_j(double(k), beta));
        // The sidebands measured are 4f, 7f and 10f. The lower ones fall on 1f, 2f, 5f and 8f
        // after reflection, so they do not add to these.
        EXPECT_NEAR(tone_magnitude(s, base * (4 + 3 * k)), want, 8191 * 0.03) << "sideband " << k;
    }
}

TEST(fm_feedback, feedback_adds_harmonics_to_s1) {
    double second[2];
    for (int fb = 0; fb < 2; fb++) {
        test_chip t;
        fm_plain_voice(t, 1, 600, 4);
        // Feedback sits above the algorithm in the same register: 6 << 3 | 7 is 0x37.
        t.write(0, 0xB1, uint8_t((fb ? 6 : 0) << 3 | 7));
        fm_key(t, 1, 1);
        auto s = t.run_left(8000);
        double base = expected_hz(600, 4, 1);
        // Dividing by the fundamental makes the result independent of the level, which feedback
        // also changes.
        second[fb] = tone_magnitude(s, 2 * base) / tone_magnitude(s, base);
    }
    EXPECT_LT(second[0], 0.01);
    EXPECT_GT(second[1], 0.1);
}

TEST(fm_channels, mask_0x36_leaves_channels_0_and_3_silent) {
    for (int ch = 0; ch < 6; ch++) {
        test_chip t;
        fm_plain_voice(t, ch, 1038, 4);
        fm_key(t, ch, 0xF);
        int32_t p = peak(t.run_left(2000));
        // 0x36 has bits 1, 2, 4 and 5 set, one bit per channel counted from 0.
        bool live = ch == 1 || ch == 2 || ch == 4 || ch == 5;
        if (live)
            EXPECT_GT(p, 8000) << "channel " << ch;
        else
            EXPECT_EQ(p, 0) << "channel " << ch;
    }
}

TEST(fm_channels, pan_bits_select_left_and_right) {
    struct pan { uint8_t reg; bool left, right; };
    const pan cases[] = {{0xC0, true, true}, {0x80, true, false}, {0x40, false, true}, {0x00, false, false}};
    for (const pan& c : cases) {
        test_chip t;
        fm_plain_voice(t, 4, 1038, 4);
        // Channel 4 is the second channel of the second part, so its pan register is 0xB5 on port
        // 1.
        t.write(1, 0xB5, c.reg);
        fm_key(t, 4, 1);
        auto o = t.run(2000);
        EXPECT_EQ(peak(o.left) > 8000, c.left) << std::hex << int(c.reg);
        EXPECT_EQ(peak(o.right) > 8000, c.right) << std::hex << int(c.reg);
        // The checks for exactly 0 go with those above: a side that was merely quieter would pass
        // the first pair but fail here.
        EXPECT_EQ(peak(o.left) == 0, !c.left);
        EXPECT_EQ(peak(o.right) == 0, !c.right);
    }
}

TEST(fm_channels, a_key_code_byte_with_channel_3_of_a_part_is_ignored) {
    test_chip t;
    fm_plain_voice(t, 1, 1038, 4);
    // The high nibble keys all four operators, while the low bits give 3 and 7, codes that select
    // no channel.
    t.write(0, 0x28, 0xF3);
    t.write(0, 0x28, 0xF7);
    EXPECT_EQ(peak(t.run_left(1000)), 0);
}

// Peak level in windows of one tone period, as dB of full scale, min and max.
std::pair<double, double> level_range(const std::vector<int32_t>& s, size_t from, size_t window) {
    double lo = 1e9, hi = -1e9;
    // An incomplete window at the end is dropped, since it could miss the crest and report a level
    // that is too low.
    for (size_t i = from; i + window <= s.size(); i += window) {
        double d = db(peak(s, i, i + window) / 8191.0);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

TEST(fm_lfo, amplitude_modulation_depth_follows_the_sensitivity) {
    const double depth_db[4] = {0.0, 1.4, 5.9, 11.8};
    for (int ams = 0; ams < 4; ams++) {
        test_chip t;
        fm_plain_voice(t, 1, 1038, 7);
        t.write(0, 0x22, 0x0F);          // LFO on, 72 Hz
        t.write(0, 0x61, 0x80);          // S1 takes the amplitude modulation
        // The sensitivity shares its register with the pan bits, so 0xC0 has to be included or the
        // channel would fall silent.
        t.write(0, 0xB5, uint8_t(0xC0 | ams << 4));
        fm_key(t, 1, 1);
        // 20000 outputs are 0.36 s, about 26 LFO cycles, so both extremes are met many times.
        auto s = t.run_left(20000);
        auto [lo, hi] = level_range(s, 100, 16);
        EXPECT_NEAR(hi - lo, depth_db[ams], 0.6) << "AMS " << ams;
    }
    // Without the operator's enable bit the LFO leaves the level alone.
    test_chip t;
    // Here the sensitivity is at its highest, 3, and only the bit in register 0x61 is left out.
    fm_plain_voice(t, 1, 1038, 7);
    t.write(0, 0x22, 0x0F);
    t.write(0, 0xB5, 0xF0);
    fm_key(t, 1, 1);
    auto [lo, hi] = level_range(t.run_left(20000), 100, 16);
    EXPECT_LT(hi - lo, 0.2);
}

TEST(fm_lfo, phase_modulation_swings_the_pitch_by_the_sensitivity) {
    const double cents[3] = {0.0, 10.0, 80.0};
    const int pms[3] = {0, 3, 7};
    for (int i = 0; i < 3; i++) {
        test_chip t;
        fm_plain_voice(t, 1, 1038, 7);
        t.write(0, 0x22, 0x08);  // LFO on, about 4 Hz
        t.write(0, 0xB5, uint8_t(0xC0 | pms[i]));
        fm_key(t, 1, 1);
        auto s = t.run_left(2 * 55556);
        double lo = 1e9, hi = 0;
        // 1000 outputs are 18 ms against an LFO period of about 250 ms, so the pitch hardly moves
        // within a window, yet it holds some 63 tone periods to measure.
        for (size_t w = 0; w + 1000 <= s.size(); w += 1000) {
            std::vector<int32_t> part(s.begin() + long(w), s.begin() + long(w + 1000));
            double f = measured_frequency(part);
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        double swing = 1200 * std::log2(hi / lo);  // peak to peak
        // The depths are for one direction, so the full swing is double: 160 cents for PMS 7, with
        // a tolerance of 40. The fixed 8 cents cover measuring error when the swing is 0.
        EXPECT_NEAR(swing, 2 * cents[i], 2 * cents[i] * 0.2 + 8) << "PMS " << pms[i];
    }
}

TEST(fm_special_mode, channel_3_operators_take_their_own_frequencies) {
    for (int special = 0; special < 2; special++) {
        test_chip t;
        fm_plain_voice(t, 2, 1038, 4);
        t.write(0, 0x27, special ? 0x40 : 0x00);
        // The block and high bits (0x22) are written before the low byte (0x07), because the chip
        // holds them until the low write applies both.
        t.write(0, 0xAD, uint8_t(4 << 3 | (519 >> 8)));  // S1: half the channel's F-number
        t.write(0, 0xA9, uint8_t(519 & 0xFF));
        fm_key(t, 2, 1);
        double s1 = measured_frequency(t.run_left(55556));
        EXPECT_NEAR(s1, special ? expected_hz(519, 4, 1) : expected_hz(1038, 4, 1), 1.5) << special;
        // S4 keeps the channel's own frequency in both modes, so this pass must not depend on
        // special.
        fm_key(t, 2, 8);
        double s4 = measured_frequency(t.run_left(55556));
        EXPECT_NEAR(s4, expected_hz(1038, 4, 1), 1.5) << special;
    }
}

TEST(fm_ssg_eg, shapes_repeat_or_hold_loud_or_silent) {
    struct shape { uint8_t reg; bool repeats; bool ends_loud; };
    const shape cases[] = {{0x00, false, false}, {0x08, true, false}, {0x09, false, false},
                           {0x0B, false, true}, {0x0D, false, true}};
    for (const shape& c : cases) {
        test_chip t;
        fm_plain_voice(t, 1, 1038, 7);
        t.write(0, 0x61, 18);    // decay
        // The lowest sustain level lets the decay run on towards silence, where the shape decides
        // what follows.
        t.write(0, 0x81, 0xFF);
        t.write(0, 0x91, c.reg);
        fm_key(t, 1, 1);
        auto s = t.run_left(3 * 55556);
        int rises = 0;
        bool low = false;
        for (size_t i = 0; i + 16 <= s.size(); i += 16) {
            int32_t p = peak(s, i, i + 16);
            if (p < 1000) low = true;
            // A rise counts only after the level has been below 1000, so ripple near the top is
            // not counted twice, nor is a note that begins loud.
            if (low && p > 7000) {
                rises++;
                low = false;
            }
        }
        // A shape that ends by holding loud may rise once, so three rises are required before it
        // counts as repeating.
        EXPECT_EQ(rises >= 3, c.repeats) << std::hex << int(c.reg) << " rises " << rises;
        EXPECT_EQ(peak(s, s.size() - 200) > 7000, c.ends_loud) << std::hex << int(c.reg);
    }
}

}  // namespace
