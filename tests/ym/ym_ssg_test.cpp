// SSG: tone pitch and level, the mixer, noise, envelope shapes and period,
// and the mono output beside the FM outputs.
#include <gtest/gtest.h>

#include "ym_test_util.h"

namespace {

// Takes a copy and shifts it down by mid so that it swings round zero. measured_frequency counts
// steps from below 0 to 0 or above; a signal that stays at 0 or above would give it no crossings
// and a result of 0.
std::vector<int32_t> centred(std::vector<int32_t> s, int32_t mid) {
    for (auto& v : s) v -= mid;
    return s;
}

TEST(ssg_tone, frequency_is_master_clock_over_64_times_the_period) {
    struct tone { int ch, period; };
    const tone cases[] = {{0, 100}, {0, 284}, {1, 1000}, {2, 4000}, {1, 4095}};
    for (const tone& c : cases) {
        test_chip t;
        t.write(0, uint8_t(c.ch * 2), uint8_t(c.period & 0xFF));
        t.write(0, uint8_t(c.ch * 2 + 1), uint8_t(c.period >> 8));
        t.write(0, 0x07, uint8_t(0x3F & ~(1 << c.ch)));  // this tone only
        t.write(0, uint8_t(0x08 + c.ch), 15);
        // Two seconds of output, because the slowest tone is only about 30.5 Hz. Period 284 should
        // give 8,000,000 / 18,176 = 440.1 Hz.
        auto o = t.run(2 * 55556);
        double want = 8000000.0 / (64.0 * c.period);
        EXPECT_NEAR(measured_frequency(centred(o.ssg, 2048)), want, want * 0.002) << "period " << c.period;
        EXPECT_EQ(peak(o.ssg), 4096);
        EXPECT_EQ(peak(o.left), 0);  // the SSG has its own output
        EXPECT_EQ(peak(o.right), 0);
    }
}

TEST(ssg_tone, a_tone_above_the_output_rate_averages_to_half_level) {
    test_chip t;
    t.write(0, 0x00, 1);
    t.write(0, 0x07, 0x3E);
    t.write(0, 0x08, 15);
    // Period 1 means a 125 kHz tone, whose cycle of 64 clocks fits 2.25 times into the 144 clocks
    // of one output, so an output has to average the tone; taking its level at one instant would
    // give 0 or 4096.
    auto s = t.run(2000).ssg;
    for (size_t i = 10; i < s.size(); i++) EXPECT_NEAR(s[i], 2048, 300) << i;
}

TEST(ssg_level, fixed_levels_step_by_3_db) {
    const int levels[] = {15, 14, 12, 8, 1};
    for (int level : levels) {
        test_chip t;
        t.write(0, 0x02, 200);
        t.write(0, 0x07, 0x3D);
        t.write(0, 0x09, uint8_t(level));
        double p = peak(t.run(4000).ssg);
        // Level 15 is the 4096 reference. Level 12 should peak near 1453, 9 dB lower, and level 1
        // near 32.5, where the tolerance admits a peak of 32 or 33.
        EXPECT_NEAR(db(p / 4096), -3.0 * (15 - level), 0.25) << "level " << level;
    }
    // Level 0 is off and not one more 3 dB step, and it cannot go through the loop since the
    // logarithm of a zero peak is minus infinity.
    test_chip t;
    t.write(0, 0x02, 200);
    t.write(0, 0x07, 0x3D);
    t.write(0, 0x09, 0);
    EXPECT_EQ(peak(t.run(4000).ssg), 0);
}

TEST(ssg_mixer, tone_and_noise_disabled_give_the_level_itself) {
    test_chip t;
    t.write(0, 0x07, 0x3F);
    t.write(0, 0x08, 15);
    t.write(0, 0x0A, 12);
    auto s = t.run(1000).ssg;
    double both = 4096 + 4096 * std::pow(10.0, -9.0 / 20);
    for (int32_t v : s) EXPECT_NEAR(v, both, 2);
}

TEST(ssg_noise, noise_changes_at_its_rate_and_does_not_repeat) {
    const int periods[] = {3, 5, 12};
    for (int np : periods) {
        test_chip t;
        t.write(0, 0x06, uint8_t(np));
        t.write(0, 0x07, 0x37);  // noise on A only
        t.write(0, 0x08, 15);
        auto s = t.run(20000).ssg;
        int changes = 0;
        double mean = 0;
        for (size_t i = 0; i < s.size(); i++) {
            EXPECT_TRUE(s[i] == 0 || s[i] == 4096) << i;
            // Even period 3 shifts only every 192 clocks, longer than the 144 of one output, so
            // two changes cannot fall between neighbouring outputs and escape the count.
            if (i && s[i] != s[i - 1]) changes++;
            mean += s[i];
        }
        // The generator shifts every 64 * period master clocks; a shift
        // changes the output half of the time.
        double want = 8000000.0 / (64.0 * np) / 2 * (20000 / output_rate);
        EXPECT_NEAR(changes, want, want * 0.05) << "period " << np;
        mean /= double(s.size());
        EXPECT_NEAR(mean, 2048, 150);
        double var = 0;
        for (int32_t v : s) var += (v - mean) * (v - mean);
        // No repetition at any tone-like period from a few shifts up.
        const int hold = int(64 * np / 144) + 2;
        double worst = 0;
        // Outputs within one hold are alike by nature, so the lags start at two holds: period 12
        // shifts every 5.3 outputs, hold is 7 and the first lag 14. Both r and var are plain sums,
        // so their ratio is near 1 for a full repeat.
        for (int lag = 2 * hold; lag < 1500; lag++) {
            double r = 0;
            for (size_t i = 0; i + size_t(lag) < s.size(); i++) r += (s[i] - mean) * (s[i + size_t(lag)] - mean);
            worst = std::max(worst, std::fabs(r / var));
        }
        double shifts = 20000 * 144.0 / (64.0 * np);
        EXPECT_LT(worst, 5 / std::sqrt(shifts)) << "period " << np;  // chance level
    }
}

TEST(ssg_noise, noise_gates_a_tone_on_the_same_channel) {
    test_chip t;
    t.write(0, 0x00, 100);
    t.write(0, 0x06, 4);
    t.write(0, 0x07, 0x36);  // tone and noise on A
    t.write(0, 0x08, 15);
    auto s = t.run(20000).ssg;
    int tone_high = 0, gated_high = 0;
    for (size_t i = 0; i < s.size(); i++) {
        // A half cycle lasts 32 * 100 = 3,200 clocks, about 22 outputs; dividing the output's
        // clock by that numbers the halves, and the even ones are high.
        bool tone = (i * 144 / 3200) % 2 == 0;  // the tone is high after its first edge
        if (tone && s[i] == 4096) tone_high++;
        if (!tone && s[i] == 4096) gated_high++;
    }
    EXPECT_GT(tone_high, 3500);   // about half of the tone's high half
    EXPECT_LT(tone_high, 6500);
    EXPECT_LT(gated_high, 200);   // never high where the tone is low
}

TEST(ssg_envelope, shapes_follow_their_pattern_over_two_cycles) {
    // High or low near the start and near the end of the first two cycles.
    struct shape { uint8_t reg; const char* pattern; };
    // The letters stand for 5, 95, 105 and 195 percent of a cycle. 0x0A, for one, falls in the
    // first cycle and rises in the second, HLLH, while 0x0B falls and then holds high, HLHH.
    const shape cases[] = {{0x00, "HLLL"}, {0x04, "LHLL"}, {0x08, "HLHL"}, {0x0A, "HLLH"}, {0x0B, "HLHH"},
                           {0x0C, "LHLH"}, {0x0D, "LHHH"}, {0x0E, "LHHL"}, {0x0F, "LHLL"}};
    const int ep = 100;                           // one step per 3,200 master clocks
    const double cycle = 32.0 * 32 * ep / 144;    // outputs per 32 steps
    for (const shape& c : cases) {
        test_chip t;
        t.write(0, 0x07, 0x3F);
        t.write(0, 0x08, 0x10);
        t.write(0, 0x0B, ep);
        t.write(0, 0x0C, 0);
        t.write(0, 0x0D, c.reg);
        auto s = t.run(size_t(cycle * 6)).ssg;
        const double at[4] = {0.05, 0.95, 1.05, 1.95};
        for (int k = 0; k < 4; k++) {
            int32_t v = s[size_t(at[k] * cycle)];
            if (c.pattern[k] == 'H')
                EXPECT_GT(v, 2000) << std::hex << int(c.reg) << " point " << k;
            else
                EXPECT_LT(v, 200) << std::hex << int(c.reg) << " point " << k;
        }
        // Holding shapes stay where they ended.
        if (c.pattern[2] == c.pattern[3] && c.reg != 0x08) {
            EXPECT_EQ(s[size_t(cycle * 3)], s.back()) << std::hex << int(c.reg);
        }
    }
}

TEST(ssg_envelope, writing_the_shape_restarts_the_envelope) {
    test_chip t;
    t.write(0, 0x07, 0x3F);
    t.write(0, 0x08, 0x10);
    t.write(0, 0x0B, 100);
    t.write(0, 0x0D, 0x00);
    t.run(10000);
    EXPECT_EQ(t.run(1).ssg[0], 0);
    // The same value again: the write itself must restart the envelope, not a change of value. The
    // fall takes 711 outputs, so the 10,000 before had left it at 0.
    t.write(0, 0x0D, 0x00);
    EXPECT_EQ(t.run(1).ssg[0], 4096);
}

TEST(ssg_envelope, sawtooth_repeats_at_master_clock_over_1024_times_the_period) {
    const int periods[] = {10, 37, 300};
    for (int ep : periods) {
        test_chip t;
        t.write(0, 0x07, 0x3F);
        t.write(0, 0x08, 0x10);
        t.write(0, 0x0B, uint8_t(ep & 0xFF));
        t.write(0, 0x0C, uint8_t(ep >> 8));
        t.write(0, 0x0D, 0x0C);  // rising sawtooth
        auto s = t.run(2 * 55556).ssg;
        double want = 8000000.0 / (1024.0 * ep);
        EXPECT_NEAR(measured_frequency(centred(s, 500)), want, want * 0.005) << "period " << ep;
    }
}

TEST(ssg_registers, read_back_through_the_data_port) {
    test_chip t;
    t.write(0, 0x03, 0x0B);
    t.write(0, 0x07, 0x38);
    // Port 0 selects the register that port 1 then reads; t.write left 0x07 selected, so 0x03 must
    // be chosen again.
    chip_write(&t.chip, 0, 0x03);
    EXPECT_EQ(chip_read(&t.chip, 1), 0x0B);
    chip_write(&t.chip, 0, 0x07);
    EXPECT_EQ(chip_read(&t.chip, 1), 0x38);
    chip_write(&t.chip, 0, 0x28);
    EXPECT_EQ(chip_read(&t.chip, 1), 0);  // not an SSG register
}

}  // namespace
