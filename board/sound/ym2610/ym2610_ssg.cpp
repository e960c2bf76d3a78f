// SSG: three square-wave tones, one noise source, the mixer, fixed or
// enveloped levels. Tone edges are integrated over each output period so
// that short periods come out as their average instead of aliasing.
#include <cmath>
#include <cstring>

#include "board/sound/ym2610/ym2610.h"

namespace {

// 32 levels, 1.5 dB apart, level 0 silent; one channel at most 4096.
int32_t level_table[32];
bool level_table_built = false;

void build_level_table() {
    level_table[0] = 0;
    for (int i = 1; i < 32; i++) level_table[i] = int32_t(std::lround(4096.0 * std::pow(10.0, -(31 - i) * 1.5 / 20.0)));
    level_table_built = true;
}

void restart_envelope(ym_ssg_state& s, uint8_t shape) {
    s.env_step = 31;
    s.env_mask = (shape & 4) ? 0x1F : 0;
    s.env_holding = 0;
    s.env_count = int32_t(s.env_period);
}

void envelope_step(ym_ssg_state& s, uint8_t shape) {
    if (s.env_holding) return;
    if (--s.env_step >= 0) return;
    if (!(shape & 8)) {
        // One pass, then silence.
        s.env_mask = 0;
        s.env_step = 0;
        s.env_holding = 1;
    } else if (shape & 1) {
        if (shape & 2) s.env_mask ^= 0x1F;
        s.env_step = 0;
        s.env_holding = 1;
    } else {
        if (shape & 2) s.env_mask ^= 0x1F;
        s.env_step = 31;
    }
}

// The tone's edges over some master clocks without measuring its high time:
// the count and the output level end as the integration below, run output
// period by output period, leaves them.
void skip_tone_edges(ym_ssg_state& s, int ch, uint64_t clocks) {
    const int64_t count = s.tone_count[ch];
    if (count > int64_t(clocks)) {
        s.tone_count[ch] = int32_t(count - int64_t(clocks));
        return;
    }
    const uint64_t period = s.tone_period[ch];
    const uint64_t rest = clocks - uint64_t(count);
    const uint64_t more = rest / period;
    s.tone_out[ch] ^= uint8_t((more + 1) & 1);
    s.tone_count[ch] = int32_t(period - (rest - more * period));
}

}  // namespace

void ssg_reset(ym2610_chip* chip) {
    if (!level_table_built) build_level_table();
    ym_ssg_state& s = chip->ssg;
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < 3; i++) {
        s.tone_period[i] = 32;
        s.tone_count[i] = 32;
    }
    s.noise_period = 64;
    s.noise_count = 64;
    s.noise_lfsr = 1;
    s.env_period = 32;
    restart_envelope(s, 0);
    s.env_holding = 1;
    s.env_step = 0;
    ssg_sort_channels(chip);
}

void ssg_catch_up_tones(ym2610_chip* chip) {
    for (int ch = 0; ch < 3; ch++) {
        if (!(chip->skip.ssg_held & (1u << ch))) continue;
        const uint64_t n = chip->outputs - chip->skip.ssg_since[ch];
        skip_tone_edges(chip->ssg, ch, n * ym_clocks_per_output);
        chip->skip.ssg_since[ch] = chip->outputs;
    }
}

void ssg_sort_channels(ym2610_chip* chip) {
    uint32_t held = 0;
    for (int ch = 0; ch < 3; ch++) {
        // A fixed level of 0 stays silent until a register write.
        if (!chip->skip.enabled || (chip->regs[8 + ch] & 0x1F)) continue;
        held |= 1u << ch;
        if (!(chip->skip.ssg_held & (1u << ch))) chip->skip.ssg_since[ch] = chip->outputs;
    }
    chip->skip.ssg_held = uint8_t(held);
}

static void register_write(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    ym_ssg_state& s = chip->ssg;
    const uint8_t* r = chip->regs;
    switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
        uint32_t ch = reg >> 1;
        uint32_t period = r[ch * 2] | ((r[ch * 2 + 1] & 15u) << 8);
        s.tone_period[ch] = 32 * (period ? period : 1);
        break;
    }
    case 6: {
        uint32_t period = data & 31;
        s.noise_period = 64 * (period ? period : 1);
        break;
    }
    case 11: case 12: {
        uint32_t period = r[11] | (uint32_t(r[12]) << 8);
        s.env_period = 32 * (period ? period : 1);
        break;
    }
    case 13: restart_envelope(s, data & 15); break;
    default: break;  // mixer and levels are read from the registers
    }
}

void ssg_write(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    // A level or a period may change: the waiting tones catch up first.
    ssg_catch_up_tones(chip);
    register_write(chip, reg, data);
    ssg_sort_channels(chip);
}

int32_t ssg_generate(ym2610_chip* chip) {
    ym_ssg_state& s = chip->ssg;
    const uint8_t* r = chip->regs;
    const int32_t window = int32_t(chip->clocks_per_output);

    s.noise_count -= window;
    while (s.noise_count <= 0) {
        s.noise_count += int32_t(s.noise_period);
        uint32_t bit = (s.noise_lfsr ^ (s.noise_lfsr >> 3)) & 1;
        s.noise_lfsr = (s.noise_lfsr >> 1) | (bit << 16);
    }
    uint32_t noise = s.noise_lfsr & 1;

    uint8_t shape = r[13] & 15;
    s.env_count -= window;
    while (s.env_count <= 0) {
        s.env_count += int32_t(s.env_period);
        envelope_step(s, shape);
    }
    uint32_t env_level = uint32_t(s.env_step) ^ s.env_mask;

    const uint8_t mixer = r[7];
    uint32_t held = chip->skip.ssg_held;
    int32_t sum = 0;
    for (int ch = 0; ch < 3; ch++, held >>= 1) {
        if (held & 1) continue;
        // Time the square wave is high within this output period.
        int32_t remaining = window, high = 0;
        while (s.tone_count[ch] <= remaining) {
            if (s.tone_out[ch]) high += s.tone_count[ch] > 0 ? s.tone_count[ch] : 0;
            remaining -= s.tone_count[ch];
            s.tone_out[ch] ^= 1;
            s.tone_count[ch] = int32_t(s.tone_period[ch]);
        }
        if (s.tone_out[ch]) high += remaining;
        s.tone_count[ch] -= remaining;

        bool tone_off = mixer & (1 << ch);
        bool noise_off = mixer & (8 << ch);
        if (!noise_off && !noise) continue;
        int32_t on_time = tone_off ? window : high;
        uint8_t vol = r[8 + ch];
        uint32_t level = (vol & 0x10) ? env_level : ((vol & 15) ? (vol & 15) * 2u + 1 : 0);
        sum += level_table[level] * on_time / window;
    }
    return sum;
}
