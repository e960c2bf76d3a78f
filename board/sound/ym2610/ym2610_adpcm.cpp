// ADPCM-A (six channels of 4-bit samples at 8 MHz / 432) and ADPCM-B (one
// channel at a programmable rate), their levels, pan and end flags.
#include <cmath>
#include <cstring>

#include "board/sound/ym2610/ym2610.h"

namespace {

// Indexed by step_index, which adpcm_a_decode keeps within 0 to 48.
const int16_t adpcm_a_steps[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Nibble magnitudes 0 to 3 move down one step, 4 to 7 move up by 2 to 9, so the step size follows
// the signal.
const int8_t adpcm_a_index_shift[8] = {-1, -1, -1, -1, 2, 5, 7, 9};
// Factors in 1/64: 57 shrinks the step to about 0.89 of itself, 153 grows it to about 2.39.
const uint8_t adpcm_b_step_factor[8] = {57, 57, 57, 57, 77, 102, 128, 153};

// Gain in 0.75 dB steps of attenuation, 4096 for none.
int32_t adpcm_a_gain[128];

// A masked bit is not recorded for later: an end that passes while its mask bit is set leaves no
// flag.
inline void raise_end_flag(ym2610_chip* chip, uint8_t bit) {
    if (!(chip->end_flag_mask & bit)) chip->end_flags |= bit;
}

// Leaves position alone, so a repeating sample keeps its fraction of a nibble across the loop and
// its pitch stays even.
void adpcm_b_restart(ym_adpcm_b_state& b) {
    b.addr = b.start;
    b.acc = 0;
    b.step = 127;
    b.low_nibble = 0;
}

}  // namespace

// Bit 3 is the sign, bits 0 to 2 the size. From acc 0 and index 0, nibble 7 gives 15 * 16 >> 3 =
// 30 and moves the index to 9. The difference uses the step from before the move.
int32_t adpcm_a_decode(int32_t* acc, int32_t* step_index, uint32_t nibble) {
    int32_t step = adpcm_a_steps[*step_index];
    int32_t diff = ((2 * int32_t(nibble & 7) + 1) * step) >> 3;
    int32_t v = *acc + ((nibble & 8) ? -diff : diff);
    *acc = int32_t(uint32_t(v) << 20) >> 20;  // the accumulator is 12 bits and wraps
    int32_t index = *step_index + adpcm_a_index_shift[nibble & 7];
    *step_index = index < 0 ? 0 : (index > 48 ? 48 : index);
    return *acc;
}

// Unlike ADPCM-A this saturates at 16 bits. From acc 0 and step 127, nibble 7 adds 15 * 127 >> 3 =
// 238, and the step becomes 127 * 153 >> 6 = 303.
int32_t adpcm_b_decode(int32_t* acc, int32_t* step, uint32_t nibble) {
    int32_t diff = ((2 * int32_t(nibble & 7) + 1) * *step) >> 3;
    int32_t v = *acc + ((nibble & 8) ? -diff : diff);
    *acc = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
    int32_t s = (*step * adpcm_b_step_factor[nibble & 7]) >> 6;
    *step = s < 127 ? 127 : (s > 24576 ? 24576 : s);
    return *acc;
}

void adpcm_build_tables() {
    // adpcm_a_output indexes up to 63 + 31 = 94, within the table. Entry 8, at 6 dB, is 2053,
    // about half.
    for (int i = 0; i < 128; i++) adpcm_a_gain[i] = int32_t(std::lround(4096.0 * std::pow(10.0, -0.75 * i / 20.0)));
}

void adpcm_reset(ym2610_chip* chip) {
    std::memset(chip->adpcm_a, 0, sizeof chip->adpcm_a);
    chip->adpcm_a_total_level = 0;
    std::memset(&chip->adpcm_b, 0, sizeof chip->adpcm_b);
    chip->adpcm_b.step = 127;
}

void adpcm_a_write(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    const uint8_t* r = chip->regs + 0x100;
    if (reg == 0x00) {
        for (int i = 0; i < 6; i++) {
            if (!(data & (1 << i))) continue;
            ym_adpcm_a_channel& c = chip->adpcm_a[i];
            // With bit 7 set the named channels stop without raising end flags; otherwise they
            // start again from the top, even if already playing.
            if (data & 0x80) {
                c.playing = 0;  // dump
                continue;
            }
            c.playing = 1;
            c.addr = c.start;
            c.acc = 0;
            c.step_index = 0;
            c.low_nibble = 0;
        }
        return;
    }
    if (reg == 0x01) {
        chip->adpcm_a_total_level = data & 0x3F;
        return;
    }
    uint32_t i = reg & 7;
    // Low bits 6 and 7 name no channel and would index past the six.
    if (i > 5) return;
    ym_adpcm_a_channel& c = chip->adpcm_a[i];
    switch (reg & 0xF8) {
    case 0x08:
        c.left = data >> 7;
        c.right = (data >> 6) & 1;
        c.level = data & 31;
        break;
    case 0x10: case 0x18:
        // Addresses count 256-byte pages: bytes 0x34 and 0x12 give 0x123400. The start is used
        // only at the next key-on.
        c.start = (uint32_t(r[0x10 + i]) | (uint32_t(r[0x18 + i]) << 8)) << 8;
        break;
    case 0x20: case 0x28:
        // The low bits are filled so that the end page plays to its last byte: 0x1234 ends at
        // 0x1234FF. A playing channel is checked against the new end at once.
        c.end = ((uint32_t(r[0x20 + i]) | (uint32_t(r[0x28 + i]) << 8)) << 8) | 0xFF;
        break;
    }
}

void adpcm_b_write(ym2610_chip* chip, uint8_t reg, uint8_t data) {
    ym_adpcm_b_state& b = chip->adpcm_b;
    const uint8_t* r = chip->regs;
    switch (reg) {
    case 0x10:
        b.repeat = (data >> 4) & 1;
        // Bit 7 starts the sample from the top unless bit 0 is also set; any other value written
        // here stops it.
        if ((data & 0x80) && !(data & 0x01)) {
            b.playing = 1;
            b.position = 0;
            adpcm_b_restart(b);
        } else {
            b.playing = 0;
        }
        break;
    case 0x11:
        b.left = data >> 7;
        b.right = (data >> 6) & 1;
        break;
    case 0x12: case 0x13: b.start = (uint32_t(r[0x12]) | (uint32_t(r[0x13]) << 8)) << 8; break;
    case 0x14: case 0x15: b.end = ((uint32_t(r[0x14]) | (uint32_t(r[0x15]) << 8)) << 8) | 0xFF; break;
    case 0x19: case 0x1A: b.delta_n = uint16_t(r[0x19] | (r[0x1A] << 8)); break;
    case 0x1B: b.level = data; break;
    default: break;
    }
}

void adpcm_flag_control(ym2610_chip* chip, uint8_t data) {
    // Set bits both clear their flags now and keep them clear until a later write has the bit at
    // 0. Bit 6 has no flag and is left out of the mask.
    chip->end_flag_mask = data & 0xBF;
    chip->end_flags &= uint8_t(~data);
}

void adpcm_a_clock(ym2610_chip* chip) {
    for (int i = 0; i < 6; i++) {
        ym_adpcm_a_channel& c = chip->adpcm_a[i];
        if (!c.playing) continue;
        uint32_t nibble;
        if (!c.low_nibble) {
            // Checked only when a new byte is due, so both nibbles of the byte at end are played
            // and the flag comes one clock after the last of them.
            if (c.addr > c.end) {
                c.playing = 0;
                raise_end_flag(chip, uint8_t(1 << i));
                continue;
            }
            c.byte = chip->intf ? chip->intf->adpcm_read(ym_access_adpcm_a, c.addr) : 0;
            nibble = c.byte >> 4;
            c.low_nibble = 1;
        } else {
            nibble = c.byte & 15;
            c.low_nibble = 0;
            c.addr++;
        }
        adpcm_a_decode(&c.acc, &c.step_index, nibble);
    }
}

void adpcm_a_output(ym2610_chip* chip, int32_t* left, int32_t* right) {
    uint32_t total_att = 63u - chip->adpcm_a_total_level;
    for (auto& c : chip->adpcm_a) {
        if (!c.playing) continue;
        // Total level and channel level add as attenuation, 0 to 94 steps. At full level a sample
        // of 2047 comes out as 2047 * 4096 >> 10 = 8188.
        int32_t v = (c.acc * adpcm_a_gain[total_att + (31u - c.level)]) >> 10;
        if (c.left) *left += v;
        if (c.right) *right += v;
    }
}

void adpcm_b_generate(ym2610_chip* chip, int32_t* left, int32_t* right) {
    ym_adpcm_b_state& b = chip->adpcm_b;
    if (!b.playing) return;
    // delta_n is nibbles per output in 1/65536: 0x8000 decodes one every second output. Both terms
    // are below 0x10000, so the loop runs at most once per output.
    b.position += b.delta_n;
    while (b.position >= 0x10000) {
        b.position -= 0x10000;
        uint32_t nibble;
        if (!b.low_nibble) {
            if (b.addr > b.end) {
                raise_end_flag(chip, 0x80);
                if (!b.repeat) {
                    b.playing = 0;
                    // Returns before the mix, so the last sample is not held after the end. With
                    // repeat set, decoding goes on with the first byte in this same output.
                    return;
                }
                adpcm_b_restart(b);
            }
            b.byte = chip->intf ? chip->intf->adpcm_read(ym_access_adpcm_b, b.addr) : 0;
            nibble = b.byte >> 4;
            b.low_nibble = 1;
        } else {
            nibble = b.byte & 15;
            b.low_nibble = 0;
            b.addr++;
        }
        adpcm_b_decode(&b.acc, &b.step, nibble);
    }
    // Level 255 turns a full sample of 32767 into 8159, close to the ADPCM-A peak.
    int32_t v = (b.acc * int32_t(b.level)) >> 10;
    if (b.left) *left += v;
    if (b.right) *right += v;
}
