// FM: four operators a channel, eight algorithms, four-rate envelopes,
// detune and multiple, the LFO, SSG-EG and channel 3's special mode.
#include <cmath>
#include <cstring>

#include "board/sound/ym2610/ym2610.h"

namespace {

// Attenuation works in log2 units of 1/256 octave (about 0.0235 dB);
// one envelope step (0.09375 dB) is four of them.
uint16_t log_sine[256];  // quarter wave
// Holds one octave only; operator_output gets the lower octaves by shifting right.
uint16_t exp_table[256]; // 8191 * 2^(-i/256)
// Envelope step by rate and by the three counter bits above the rate's shift, a pattern of eight
// ticks.
uint8_t eg_increment[64][8];
uint8_t am_table[4][128];    // envelope steps added, by sensitivity and LFO step
uint32_t pm_table[8][128];   // 16.16 frequency factor, by sensitivity and LFO step

// Phase steps to add or subtract, by the low two bits of dt and the 5-bit key code. Bit 2 of dt
// picks the sign.
const uint8_t detune_table[4][32] = {
    {0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// Register offset bits 2-3 name the operators in the order S1, S3, S2, S4.
const uint8_t slot_to_operator[4] = {0, 2, 1, 3};

// The top 10 phase bits give the place in the wave: bit 9 is the sign, bit 8 mirrors the quarter
// table. Adding logs replaces multiplying: attenuation 64 becomes 256, one octave, and halves the
// peak from 8191 to 4095. Negative modulation wraps correctly under the 1023 mask.
inline int32_t operator_output(uint32_t phase, int32_t modulation, uint32_t attenuation) {
    uint32_t p = ((phase >> 10) + uint32_t(modulation)) & 1023;
    uint32_t index = p & 255;
    if (p & 256) index ^= 255;
    uint32_t a = log_sine[index] + (attenuation << 2);
    // From 13 octaves down the 13-bit table value would shift to nothing anyway; the test also
    // keeps the shift count small.
    int32_t v = a >= 13 * 256 ? 0 : exp_table[a & 255] >> (a >> 8);
    return (p & 512) ? -v : v;
}

// Packs the block and two bits drawn from the top of the F-number into 0 to 31. F-number 0x400 in
// block 4 gives 18, and 0x480 gives 19.
inline uint32_t key_code(uint32_t fnum, uint32_t block) {
    uint32_t f11 = (fnum >> 10) & 1, f10 = (fnum >> 9) & 1, f9 = (fnum >> 8) & 1, f8 = (fnum >> 7) & 1;
    uint32_t n3 = f11 ? (f10 | f9 | f8) : (f10 & f9 & f8);
    return (block << 2) | (f11 << 1) | n3;
}

inline uint32_t effective_rate(uint32_t doubled_rate, const ym_fm_operator& op) {
    // A rate of 0 must stay 0 whatever the key scaling, so that the envelope stands still.
    // Otherwise higher notes run faster: rate 40 with key code 16 and ks 1 becomes 40 + (16 >> 2)
    // = 44.
    if (doubled_rate == 0) return 0;
    uint32_t r = doubled_rate + (op.keycode >> (3 - op.ks));
    return r > 63 ? 63 : r;
}

inline uint32_t state_rate(const ym_fm_operator& op) {
    switch (op.env_state) {
    case ym_env_attack: return effective_rate(op.ar * 2u, op);
    case ym_env_decay: return effective_rate(op.dr * 2u, op);
    case ym_env_sustain: return effective_rate(op.sr * 2u, op);
    // The 4-bit release rate is spread over the same scale. The + 2 keeps it above 0, so a
    // released operator does reach silence.
    default: return effective_rate(op.rr * 4u + 2, op);
    }
}

inline uint32_t sustain_attenuation(const ym_fm_operator& op) {
    // Each level is 32 envelope steps, 3 dB; setting 15 jumps to 992 steps, 93 dB.
    return op.sl == 15 ? 0x3E0 : uint32_t(op.sl) << 5;
}

void start_attack(ym_fm_operator& op) {
    op.env_state = ym_env_attack;
    // The two fastest rates skip the attack and start the decay at full loudness.
    if (state_rate(op) >= 62) {
        op.env_att = 0;
        op.env_state = ym_env_decay;
    }
}

void key_on(ym_fm_operator& op) {
    // A key-on write to an operator already on must not restart it. A real key-on resets the phase
    // but not env_att, so the attack climbs from the level the envelope stands at.
    if (op.key) return;
    op.key = 1;
    op.phase = 0;
    op.ssg_held = 0;
    op.ssg_invert = (op.ssg_eg & 8) ? (op.ssg_eg >> 2) & 1 : 0;
    start_attack(op);
}

void key_off(ym_fm_operator& op) {
    if (!op.key) return;
    op.key = 0;
    // Turns the inverted envelope into the attenuation being heard, so that dropping the inversion
    // causes no jump: 0x180 becomes 0x80.
    if (op.ssg_invert) op.env_att = (0x200 - op.env_att) & 0x3FF;
    op.ssg_invert = 0;
    op.env_state = ym_env_release;
}

// Keyed off, released to full attenuation and not inverted: the operator
// gives 0 whatever its phase, and its envelope stays where it is, until a
// key-on restarts both.
inline bool operator_silent(const ym_fm_operator& op) {
    return !op.key && op.env_state == ym_env_release && op.env_att >= 1023 && !op.ssg_invert;
}

inline void advance_phases(ym_fm_channel& c, uint32_t lfo_step) {
    uint32_t pm = pm_table[c.pms][lfo_step];
    for (auto& op : c.op) {
        // The factor is 16.16, with 65536 for no change. The product needs 64 bits before the
        // shift.
        uint32_t inc = c.pms ? uint32_t((uint64_t(op.phase_inc) * pm) >> 16) : op.phase_inc;
        op.phase = (op.phase + inc) & 0xFFFFF;
    }
}

inline uint32_t envelope_output(const ym_fm_operator& op) {
    uint32_t env = uint32_t(op.env_att);
    if (op.ssg_invert) env = (0x200 - env) & 0x3FF;
    return env;
}

// SSG-EG at the end of a wave: repeat, alternate or hold.
void ssg_eg_boundary(ym_fm_operator& op) {
    if (op.ssg_held) return;
    // Bit 1 flips the direction at each wave end; bit 0 stops the shape after this wave. With
    // neither, the attack simply starts again, and the phase runs on.
    if (op.ssg_eg & 2) op.ssg_invert ^= 1;
    if (op.ssg_eg & 1) {
        op.ssg_held = 1;
        // Held at 0x200 the output is 48 dB down, or at full level when inverted, since
        // envelope_output then gives 0x200 - 0x200 = 0.
        op.env_att = 0x200;
        return;
    }
    start_attack(op);
}

void envelope_tick(ym_fm_operator& op, uint32_t counter) {
    // Release ignores SSG-EG, so a keyed-off operator falls past 0x200 to full attenuation instead
    // of starting a new wave.
    bool ssg = (op.ssg_eg & 8) && op.env_state != ym_env_release;
    if (ssg && op.env_att >= 0x200 && op.env_state != ym_env_attack) {
        ssg_eg_boundary(op);
        if (op.ssg_held) return;
    }
    uint32_t rate = state_rate(op);
    if (rate == 0) return;
    // Slow rates act only when the low shift bits of the counter are 0: rate 20 gives a shift of
    // 6, every 64th tick. From rate 44 on the shift is 0.
    uint32_t shift = rate < 48 ? 11 - (rate >> 2) : 0;
    if (counter & ((1u << shift) - 1)) return;
    int32_t inc = eg_increment[rate][(counter >> shift) & 7];
    switch (op.env_state) {
    case ym_env_attack:
        if (rate >= 62) {
            op.env_att = 0;
        } else {
            // The step is proportional to the distance left, so the attack slows as it nears 0:
            // from 1023 with inc 1 it moves by -1024 >> 4 = -64 to 959. The shift rounds down, so
            // a nonzero inc moves it by at least 1 and it cannot stall.
            op.env_att += (~op.env_att * inc) >> 4;
        }
        if (op.env_att <= 0) {
            op.env_att = 0;
            op.env_state = ym_env_decay;
        }
        break;
    case ym_env_decay:
        // With SSG-EG the fall is four times as fast, and ends its wave at 0x200.
        op.env_att += ssg ? inc * 4 : inc;
        if (uint32_t(op.env_att) >= sustain_attenuation(op)) op.env_state = ym_env_sustain;
        break;
    default:
        // Sustain and release share this; a sustain rate of 0 has already returned above, which
        // holds the level.
        op.env_att += ssg ? inc * 4 : inc;
        break;
    }
    // Must stop at exactly 1023, the value operator_silent looks for and the most env_att may
    // hold.
    if (op.env_att > 1023) op.env_att = 1023;
}

void update_operator_frequency(ym_fm_operator& op, uint32_t fnum, uint32_t block) {
    // Needed first: the detune lookup uses the new key code, as do the envelope rates later.
    op.keycode = uint8_t(key_code(fnum, block));
    int32_t base = int32_t((fnum << block) >> 1);
    int32_t dt = detune_table[op.dt & 3][op.keycode];
    base = (op.dt & 4) ? base - dt : base + dt;
    // Detuning a very low note down can go below 0 and wraps in 17 bits, so -2 becomes 0x1FFFE.
    // For F-number 1024 in block 4 base is 8192, which without detune and with mul 1 is about 434
    // Hz.
    uint32_t inc = uint32_t(base) & 0x1FFFF;
    // A multiple of 0 means one half.
    inc = op.mul ? inc * op.mul : inc >> 1;
    op.phase_inc = inc & 0xFFFFF;
}

}  // namespace

void fm_build_tables() {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 256; i++) {
        // Sampling at half steps avoids the logarithm of 0 and makes the quarter symmetrical, so
        // that flipping the index bits mirrors it exactly.
        double s = std::sin((i + 0.5) * pi / 512.0);
        log_sine[i] = uint16_t(std::lround(-std::log2(s) * 256.0));
        exp_table[i] = uint16_t(std::lround(8191.0 * std::pow(2.0, -i / 256.0)));
    }
    // Rates below 48 step by 0 or 1 on some counter ticks; from 48 on every
    // tick counts, and every four rates double the step.
    static const uint8_t low[4][8] = {
        {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
    static const uint8_t high[4][8] = {
        {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}};
    for (int r = 0; r < 64; r++)
        for (int i = 0; i < 8; i++) {
            if (r < 48)
                eg_increment[r][i] = low[r & 3][i];
            else if (r < 60)
                eg_increment[r][i] = uint8_t(high[r & 3][i] << ((r >> 2) - 12));
            else
                eg_increment[r][i] = 8;
        }
    static const double am_db[4] = {0.0, 1.4, 5.9, 11.8};
    static const double pm_cents[8] = {0.0, 3.4, 6.7, 10.0, 14.0, 20.0, 40.0, 80.0};
    for (int step = 0; step < 128; step++) {
        // A triangle from 0 up to 1 and back to 0, so tremolo only ever lowers the level.
        double tri = (step < 64 ? step : 127 - step) / 63.0;
        for (int a = 0; a < 4; a++) am_table[a][step] = uint8_t(std::lround(am_db[a] / 0.09375 * tri));
        // Step 0 gives a sine of 0 and a factor of 65536. As tremolo is 0 there too, step 0 leaves
        // the sound unchanged, and fm_generate relies on that while the LFO is off.
        double wave = std::sin(2.0 * pi * step / 128.0);
        for (int p = 0; p < 8; p++)
            pm_table[p][step] = uint32_t(std::lround(65536.0 * std::pow(2.0, pm_cents[p] * wave / 1200.0)));
    }
}

void fm_update_frequency(ym2610_chip* chip, uint32_t ch) {
    ym_fm_channel& c = chip->fm[ch];
    for (int i = 0; i < 4; i++) {
        // In special mode S1 to S3 of channel 3 take their own frequencies, while S4 keeps the
        // channel's. Waiting phases must have caught up before this runs, or the new step would be
        // applied to past outputs.
        if (ch == 2 && chip->ch3_special && i < 3)
            update_operator_frequency(c.op[i], chip->ch3_fnum[i], chip->ch3_block[i]);
        else
            update_operator_frequency(c.op[i], c.fnum, c.block);
    }
}

void fm_reset(ym2610_chip* chip) {
    std::memset(chip->fm, 0, sizeof chip->fm);
    std::memset(chip->fnum_latch, 0, sizeof chip->fnum_latch);
    chip->ch3_fnum_latch = 0;
    std::memset(chip->ch3_fnum, 0, sizeof chip->ch3_fnum);
    std::memset(chip->ch3_block, 0, sizeof chip->ch3_block);
    for (uint32_t ch = 0; ch < 6; ch++) {
        ym_fm_channel& c = chip->fm[ch];
        c.left = c.right = 1;
        for (auto& op : c.op) {
            // The zero left by memset would mean full loudness; the fm_silent bits set below hold
            // only with every operator released and at 1023.
            op.env_att = 1023;
            op.env_state = ym_env_release;
        }
        fm_update_frequency(chip, ch);
    }
    chip->fm_silent = 0x3F;
    chip->fm_keyed = 0;
    fm_sort_channels(chip, chip->outputs);
}

static void key_on_write(ym2610_chip* chip, uint8_t data) {
    // Channel numbers skip the value 3: data 0xF5 has low bits 1 and bit 2 set, so it keys all
    // four operators of channel 4.
    uint32_t low = data & 3;
    if (low == 3) return;
    const uint32_t ch = low + ((data & 4) ? 3 : 0);
    ym_fm_channel& c = chip->fm[ch];
    for (int i = 0; i < 4; i++) {
        // Bits 4 to 7 are S1 to S4 in plain order, without the swap that slot_to_operator undoes
        // for the parameter registers.
        if (data & (0x10 << i))
            key_on(c.op[i]);
        else
            key_off(c.op[i]);
    }
    const uint8_t bit = uint8_t(1u << ch);
    const bool keyed = c.op[0].key | c.op[1].key | c.op[2].key | c.op[3].key;
    chip->fm_keyed = keyed ? uint8_t(chip->fm_keyed | bit) : uint8_t(chip->fm_keyed & ~bit);
    // A key-off alone leaves the envelopes to release first.
    if (keyed) chip->fm_silent = uint8_t(chip->fm_silent & ~bit);
}

static void register_write(ym2610_chip* chip, uint32_t part, uint8_t reg, uint8_t data) {
    if (reg < 0x30) {
        if (part != 0) return;
        if (reg == 0x22) {
            chip->lfo_enable = (data >> 3) & 1;
            chip->lfo_rate = data & 7;
            // Holds the LFO at step 0, so that it starts from the neutral point when enabled
            // again.
            if (!chip->lfo_enable) chip->lfo_phase = 0;
        } else if (reg == 0x28) {
            key_on_write(chip, data);
        }
        return;
    }
    uint32_t index = reg & 3;
    // Each group of four registers serves three channels; the fourth address is ignored.
    if (index == 3) return;
    uint32_t ch = part * 3 + index;
    ym_fm_channel& c = chip->fm[ch];
    if (reg < 0xA0) {
        ym_fm_operator& op = c.op[slot_to_operator[(reg >> 2) & 3]];
        switch (reg & 0xF0) {
        case 0x30:
            op.dt = (data >> 4) & 7;
            op.mul = data & 15;
            fm_update_frequency(chip, ch);
            break;
        case 0x40: op.tl = data & 0x7F; break;
        case 0x50:
            op.ks = data >> 6;
            op.ar = data & 31;
            break;
        case 0x60:
            op.am = data >> 7;
            op.dr = data & 31;
            break;
        case 0x70: op.sr = data & 31; break;
        case 0x80:
            op.sl = data >> 4;
            op.rr = data & 15;
            break;
        case 0x90: op.ssg_eg = data & 15; break;
        }
        return;
    }
    switch (reg & 0xFC) {
    case 0xA0:
        // The high byte waits in the latch until this write, so pitch changes in one go. Latch
        // 0x22 and data 0x69 give block 4 and F-number 0x269.
        c.fnum = uint16_t(((chip->fnum_latch[part] & 7) << 8) | data);
        c.block = (chip->fnum_latch[part] >> 3) & 7;
        fm_update_frequency(chip, ch);
        break;
    // One latch serves all three channels of the part, so each high byte must be followed by its
    // own low byte.
    case 0xA4: chip->fnum_latch[part] = data; break;
    case 0xA8:
        if (part == 0) {
            static const uint8_t ch3_operator[3] = {2, 0, 1};  // A8 S3, A9 S1, AA S2
            uint32_t op = ch3_operator[index];
            chip->ch3_fnum[op] = uint16_t(((chip->ch3_fnum_latch & 7) << 8) | data);
            chip->ch3_block[op] = (chip->ch3_fnum_latch >> 3) & 7;
            fm_update_frequency(chip, 2);
        }
        break;
    case 0xAC:
        if (part == 0) chip->ch3_fnum_latch = data;
        break;
    case 0xB0:
        c.feedback = (data >> 3) & 7;
        c.algorithm = data & 7;
        break;
    case 0xB4:
        c.left = data >> 7;
        c.right = (data >> 6) & 1;
        c.ams = (data >> 4) & 3;
        c.pms = data & 7;
        break;
    }
}

void fm_write(ym2610_chip* chip, uint32_t part, uint8_t reg, uint8_t data) {
    // Frequencies, keys, vibrato and the LFO may change: the waiting phases
    // catch up under the settings they ran with.
    fm_catch_up_phases(chip);
    register_write(chip, part, reg, data);
    // Sorting follows the write, since a key-on, the LFO switch or pms can move a channel between
    // the working, running and held sets.
    fm_sort_channels(chip, chip->outputs);
}

void fm_sort_channels(ym2610_chip* chip, uint64_t from) {
    // With skipping off no channel counts as silent, and every unmasked channel does full work.
    const uint32_t silent = chip->skip.enabled ? chip->channel_mask & chip->fm_silent : 0;
    uint32_t held = 0;
    for (uint32_t ch = 0; ch < 6; ch++) {
        const uint32_t bit = 1u << ch;
        // Under vibrato the phase steps vary from output to output.
        if (!(silent & bit) || (chip->fm[ch].pms && chip->lfo_enable)) continue;
        held |= bit;
        // Only a channel held anew gets a mark. Moving the mark of one already waiting would lose
        // the outputs it still owes.
        if (!(chip->skip.fm_held & bit)) chip->skip.fm_since[ch] = from;
    }
    chip->skip.fm_held = uint8_t(held);
    chip->skip.fm_running = uint8_t(silent & ~held);
    chip->skip.fm_work = uint8_t(chip->channel_mask & ~silent);
}

// A channel keyed off whose operators have all released to silence, from
// the next output on.
[[gnu::noinline]] static void note_silence(ym2610_chip* chip, uint32_t ch) {
    const ym_fm_operator* op = chip->fm[ch].op;
    if (!(operator_silent(op[0]) && operator_silent(op[1]) && operator_silent(op[2]) && operator_silent(op[3])))
        return;
    chip->fm_silent = uint8_t(chip->fm_silent | (1u << ch));
    // fm_generate has already moved the phases for the current output, and outputs is not yet
    // counted up, so the waiting starts one output later.
    fm_sort_channels(chip, chip->outputs + 1);
}

void fm_clock_envelopes(ym2610_chip* chip) {
    uint32_t counter = ++chip->eg_counter;
    // A silent channel's envelopes stay where they are until a key-on.
    const uint32_t work = chip->skip.fm_work;
    for (uint32_t ch = 0; ch < 6; ch++) {
        if (!(work & (1u << ch))) continue;
        for (auto& op : chip->fm[ch].op) envelope_tick(op, counter);
        // A channel with any operator keyed cannot be silent, so only keyed-off channels pay for
        // the check.
        if (!(chip->fm_keyed & (1u << ch))) note_silence(chip, ch);
    }
}

void fm_catch_up_phases(ym2610_chip* chip) {
    for (uint32_t ch = 0; ch < 6; ch++) {
        if (!(chip->skip.fm_held & (1u << ch))) continue;
        ym_fm_channel& c = chip->fm[ch];
        const uint64_t n = chip->outputs - chip->skip.fm_since[ch];
        // n makes the product 64 bits wide, and the mask keeps the same 20-bit phase that n single
        // steps would have reached.
        for (auto& op : c.op) op.phase = uint32_t((op.phase + n * op.phase_inc) & 0xFFFFF);
        // S1 gave 0 all along.
        if (n >= 2) {
            c.fb_out[0] = c.fb_out[1] = 0;
        } else if (n == 1) {
            // After a single skipped output one real S1 value is still in the history and must
            // survive.
            c.fb_out[1] = c.fb_out[0];
            c.fb_out[0] = 0;
        }
        // Moving the mark makes a second call at the same output add nothing.
        chip->skip.fm_since[ch] = chip->outputs;
    }
}

// Silent channels under vibrato: S1's zero output shifts into the feedback
// history and the phases run on. Out of line, so that the loop over the
// sounding channels stays as small as it was.
[[gnu::noinline]] static void run_silent_channels(ym2610_chip* chip, uint32_t step) {
    for (uint32_t ch = 0; ch < 6; ch++) {
        if (!(chip->skip.fm_running & (1u << ch))) continue;
        ym_fm_channel& c = chip->fm[ch];
        c.fb_out[1] = c.fb_out[0];
        c.fb_out[0] = 0;
        advance_phases(c, step);
    }
}

void fm_generate(ym2610_chip* chip, int32_t* left, int32_t* right) {
    uint32_t step = 0;
    if (chip->lfo_enable) {
        chip->lfo_phase += chip->lfo_inc_table[chip->lfo_rate];
        // The top 7 bits of the phase pick one of the 128 table steps. The LFO runs even when no
        // channel has work, so that it stays in time.
        step = chip->lfo_phase >> 25;
    }
    if (chip->skip.fm_running) run_silent_channels(chip, step);
    const uint32_t work = chip->skip.fm_work;
    for (uint32_t ch = 0; ch < 6; ch++) {
        if (!(work & (1u << ch))) continue;
        ym_fm_channel& c = chip->fm[ch];
        uint32_t am = am_table[c.ams][step];
        uint32_t att[4];
        for (int i = 0; i < 4; i++) {
            const ym_fm_operator& op = c.op[i];
            // A total-level step is 8 envelope steps, 0.75 dB. Tremolo reaches only operators with
            // am set.
            uint32_t a = envelope_output(op) + (uint32_t(op.tl) << 3) + (op.am ? am : 0);
            att[i] = a > 1023 ? 1023 : a;
        }
        auto calc = [&](int i, int32_t mod) { return operator_output(c.op[i].phase, mod, att[i]); };
        // Feedback sums S1's last two outputs: at setting 7 two peaks of 8191 give 16382 >> 3 =
        // 2047, about two whole waves of phase shift. It must be taken before the history moves.
        int32_t fb = c.feedback ? (c.fb_out[0] + c.fb_out[1]) >> (10 - c.feedback) : 0;
        int32_t s1 = calc(0, fb);
        c.fb_out[1] = c.fb_out[0];
        c.fb_out[0] = s1;
        int32_t out;
        switch (c.algorithm) {
        // All four in a chain, S1 into S2 into S3 into S4. A modulator's output is halved to
        // become a shift in 1024ths of a wave.
        case 0: out = calc(3, calc(2, calc(1, s1 >> 1) >> 1) >> 1); break;
        case 1: out = calc(3, calc(2, (s1 + calc(1, 0)) >> 1) >> 1); break;
        case 2: out = calc(3, (s1 + calc(2, calc(1, 0) >> 1)) >> 1); break;
        case 3: out = calc(3, (calc(1, s1 >> 1) + calc(2, 0)) >> 1); break;
        // Two separate pairs, S1 into S2 and S3 into S4, added together.
        case 4: out = calc(1, s1 >> 1) + calc(3, calc(2, 0) >> 1); break;
        case 5: out = calc(1, s1 >> 1) + calc(2, s1 >> 1) + calc(3, s1 >> 1); break;
        case 6: out = calc(1, s1 >> 1) + calc(2, 0) + calc(3, 0); break;
        // No modulation between operators: four peaks could add up to 32764, which is why the sum
        // is limited below, per channel and before panning.
        default: out = s1 + calc(1, 0) + calc(2, 0) + calc(3, 0); break;
        }
        if (out > 8191) out = 8191;
        if (out < -8192) out = -8192;
        if (c.left) *left += out;
        if (c.right) *right += out;
        // Phases move only after all four operators have been read, so every operator of this
        // output sees the same moment.
        advance_phases(c, step);
    }
}
