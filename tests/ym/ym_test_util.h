// A chip on a test host, register writes and measurements of its output.
#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/sound/ym2610/ym2610.h"

// Serves sample bytes from one flat image and records every fetch.
class test_host : public ym2610_interface {
public:
    uint8_t adpcm_read(uint32_t access_class, uint32_t address) override {
        reads.emplace_back(access_class, address);
        return address < rom.size() ? rom[address] : 0;
    }
    std::vector<uint8_t> rom;
    std::vector<std::pair<uint32_t, uint32_t>> reads;
};

struct test_chip {
    test_host host;
    ym2610_chip chip;
    explicit test_chip(uint32_t mask = 0x36) { chip_construct(&chip, &host, mask); }
    ~test_chip() { chip_destroy(&chip); }
    test_chip(const test_chip&) = delete;
    test_chip& operator=(const test_chip&) = delete;

    void write(int part, uint8_t reg, uint8_t value) {
        chip_write(&chip, part ? 2 : 0, reg);
        chip_write(&chip, part ? 3 : 1, value);
    }
    // Outputs [0] left, [1] right, [2] SSG, n of each.
    struct outputs {
        std::vector<int32_t> left, right, ssg;
    };
    outputs run(size_t n) {
        outputs o;
        o.left.resize(n);
        o.right.resize(n);
        o.ssg.resize(n);
        for (size_t i = 0; i < n; i++) {
            int32_t v[3];
            chip_generate(&chip, v);
            o.left[i] = v[0];
            o.right[i] = v[1];
            o.ssg[i] = v[2];
        }
        return o;
    }
    std::vector<int32_t> run_left(size_t n) { return run(n).left; }
};

constexpr double output_rate = 8000000.0 / 144.0;

// FM channel ch (0 to 5) as one plain sine on operator S1: algorithm 7,
// instant attack, no decay, fastest release, both outputs.
inline void fm_plain_voice(test_chip& t, int ch, int fnum, int block, int mul = 1, int tl = 0) {
    int part = ch / 3, c = ch % 3;
    for (int slot = 0; slot < 4; slot++) {
        uint8_t off = uint8_t(c + slot * 4);
        t.write(part, uint8_t(0x30 + off), uint8_t(mul));
        t.write(part, uint8_t(0x40 + off), uint8_t(tl));
        t.write(part, uint8_t(0x50 + off), 31);
        t.write(part, uint8_t(0x60 + off), 0);
        t.write(part, uint8_t(0x70 + off), 0);
        t.write(part, uint8_t(0x80 + off), 0x0F);
    }
    t.write(part, uint8_t(0xB0 + c), 0x07);
    t.write(part, uint8_t(0xB4 + c), 0xC0);
    t.write(part, uint8_t(0xA4 + c), uint8_t((block << 3) | (fnum >> 8)));
    t.write(part, uint8_t(0xA0 + c), uint8_t(fnum & 0xFF));
}

inline uint8_t key_code_byte(int ch) { return uint8_t((ch % 3) | (ch >= 3 ? 4 : 0)); }

// Keys on the operators in mask (bit 0 = S1 ... bit 3 = S4) of channel ch.
inline void fm_key(test_chip& t, int ch, int op_mask) {
    t.write(0, 0x28, uint8_t((op_mask << 4) | key_code_byte(ch)));
}

// Rising zero crossings per second.
inline double measured_frequency(const std::vector<int32_t>& s) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < s.size(); i++)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (!crossings) first = i;
            last = i;
            crossings++;
        }
    if (crossings < 2) return 0;
    return (crossings - 1) * output_rate / double(last - first);
}

inline int32_t peak(const std::vector<int32_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int32_t p = 0;
    for (size_t i = from; i < s.size() && i < to; i++) p = std::max(p, std::abs(s[i]));
    return p;
}

// Magnitude of the signal's component at hz, scaled to the sine's amplitude.
inline double tone_magnitude(const std::vector<int32_t>& s, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double w = 2 * std::numbers::pi * hz * double(i) / output_rate;
        re += s[i] * std::cos(w);
        im += s[i] * std::sin(w);
    }
    return 2 * std::sqrt(re * re + im * im) / double(s.size());
}

// First index at or after from whose window of n outputs peaks below thr.
inline size_t first_window_below(const std::vector<int32_t>& s, size_t n, int32_t thr, size_t from = 0) {
    for (size_t i = from; i + n <= s.size(); i++)
        if (peak(s, i, i + n) < thr) return i;
    return SIZE_MAX;
}

inline size_t first_at_or_above(const std::vector<int32_t>& s, int32_t thr, size_t from = 0) {
    for (size_t i = from; i < s.size(); i++)
        if (std::abs(s[i]) >= thr) return i;
    return SIZE_MAX;
}

inline double db(double ratio) { return 20 * std::log10(ratio); }
