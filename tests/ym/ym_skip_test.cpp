// Channels that cannot be heard skip their work: two chips fed the same
// register writes, one doing all the work, must give the same outputs and
// end in the same state, counters included.
#include <gtest/gtest.h>

#include <cstring>

#include "ym_test_util.h"

namespace {

struct chip_pair {
    test_chip full, skipping;
    explicit chip_pair(const std::vector<uint8_t>& rom) {
        full.host.rom = rom;
        skipping.host.rom = rom;
        chip_set_skip_silent(&full.chip, false);
    }
    void write(uint32_t port, uint8_t value) {
        chip_write(&full.chip, port, value);
        chip_write(&skipping.chip, port, value);
    }
    void reset() {
        chip_reset(&full.chip);
        chip_reset(&skipping.chip);
    }
    // False at the first output that differs.
    bool generate(uint64_t n, uint64_t& silent_channel_outputs) {
        for (uint64_t i = 0; i < n; i++) {
            int32_t a[3], b[3];
            chip_generate(&full.chip, a);
            chip_generate(&skipping.chip, b);
            if (std::memcmp(a, b, sizeof a) != 0) {
                ADD_FAILURE() << "output " << i << " of " << n << ": " << b[0] << " " << b[1] << " " << b[2]
                              << " instead of " << a[0] << " " << a[1] << " " << a[2];
                return false;
            }
            silent_channel_outputs += uint64_t(__builtin_popcount(skipping.chip.fm_silent & 0x36));
        }
        return true;
    }
    // Every byte of the chip but its host and the skipping's own
    // bookkeeping, once a copy's skipped channels have caught up (the chip
    // itself goes on waiting until its next register write).
    bool same_state() const {
        ym2610_chip copy = skipping.chip;
        chip_catch_up_skipped(&copy);
        copy.intf = full.chip.intf;
        copy.skip = full.chip.skip;
        return std::memcmp(&copy, &full.chip, sizeof copy) == 0;
    }
};

std::vector<uint8_t> random_rom(uint32_t seed) {
    std::vector<uint8_t> rom(0x20000);
    for (auto& b : rom) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return rom;
}

struct chip_call {
    char kind;  // 'g' generate n, 'w' write port value, 'r' reset
    uint32_t n;
    uint8_t value;
};

const chip_call tour_calls[] = {
#include "tour_chip_log.inc"
};

TEST(ym_skip, the_tour_sounds_the_same_with_silent_channels_skipped) {
    chip_pair pair(random_rom(7));
    uint64_t generated = 0, silent = 0;
    for (const chip_call& c : tour_calls) {
        if (c.kind == 'r') {
            pair.reset();
        } else if (c.kind == 'w') {
            pair.write(c.n, c.value);
        } else {
            ASSERT_TRUE(pair.generate(c.n, silent)) << "after " << generated << " outputs";
            generated += c.n;
        }
    }
    EXPECT_TRUE(pair.same_state());
    EXPECT_EQ(generated, 1689600u);  // the whole tour: 1,800 frames of 938 2/3 outputs
    EXPECT_GT(silent, generated);    // the tour is mostly quiet
}

// Random writes over every register, biased so that channels key on and off,
// release to silence, and SSG channels switch between silent and heard.
class random_writer {
public:
    explicit random_writer(uint32_t seed) : state(seed) {}
    uint32_t next(uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
    void write_one(chip_pair& pair) {
        uint32_t part = next(2);
        uint8_t reg, value = uint8_t(next(256));
        switch (next(13)) {
        case 0: case 1: case 2:  // key on and off, any channel code
            reg = 0x28;
            part = 0;
            if (next(2)) value &= 0x0F;
            break;
        case 3: case 4: {  // operator settings, fast releases more often
            reg = uint8_t(0x30 + next(0x70));
            if ((reg & 0xF0) == 0x80 && next(2)) value |= 0x0C;
            if ((reg & 0xF0) == 0x90 && next(3)) value = 0;
            break;
        }
        case 5: {  // a frequency, latch first, channel 3's operator ones too
            const uint8_t base = (part == 0 && next(3) == 0) ? 0xA8 : 0xA0;
            const uint8_t c = uint8_t(next(3));
            pair.write(part ? 2 : 0, uint8_t(base + 4 + c));
            pair.write(part ? 3 : 1, uint8_t(next(0x40)));
            reg = uint8_t(base + c);
            break;
        }
        case 6:  // algorithm, feedback, pan and LFO sensitivity
            reg = uint8_t(0xB0 + next(7));
            break;
        case 7:  // LFO, channel 3 mode
            reg = next(2) ? 0x22 : 0x27;
            part = 0;
            if (reg == 0x27) value &= 0xC0;
            break;
        case 8: case 9:  // SSG: levels often 0, the envelope now and then
            reg = uint8_t(next(14));
            part = 0;
            if (reg >= 8 && reg <= 10) value = next(3) == 0 ? 0 : uint8_t(value & 0x1F);
            if (reg == 6 || reg == 11) value = uint8_t(value & 0x1F);
            break;
        case 10:  // ADPCM-A in the sample ROM
            reg = uint8_t(next(0x30));
            part = 1;
            if (reg >= 0x18 && reg < 0x20) value = 0;
            if (reg >= 0x28) value = 0;
            break;
        case 11:  // ADPCM-B and the flag control
            reg = uint8_t(0x10 + next(0x0D));
            part = 0;
            if (reg == 0x13 || reg == 0x15) value = 0;
            break;
        default:  // anything
            reg = uint8_t(next(256));
            break;
        }
        pair.write(part ? 2 : 0, reg);
        pair.write(part ? 3 : 1, value);
    }

private:
    uint32_t state;
};

TEST(ym_skip, random_register_writes_sound_the_same_with_silent_channels_skipped) {
    uint64_t generated = 0, silent = 0;
    for (uint32_t seed = 1; seed <= 48; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        chip_pair pair(random_rom(seed));
        random_writer w(seed);
        for (int segment = 0; segment < 60; segment++) {
            for (uint32_t n = 1 + w.next(6); n > 0; n--) w.write_one(pair);
            if (w.next(40) == 0) pair.reset();
            uint32_t length = w.next(8) == 0 ? 1000 + w.next(2000) : w.next(100);
            ASSERT_TRUE(pair.generate(length, silent)) << "segment " << segment;
            generated += length;
            ASSERT_TRUE(pair.same_state()) << "segment " << segment;
        }
    }
    // Both kinds of output were exercised: channels silent and heard.
    EXPECT_GT(silent, generated / 4);
    EXPECT_LT(silent, generated * 3);
}

}  // namespace
