/*
 * Drives the I/O ports by address and checks what comes back or which device is reached. Inputs go
 * in through set_input_state and come out as port bits, while writes show up in doubles::calls or
 * in the video latches. The calendar chip is worked through three serial lines on one port and
 * read through two bits of the status port. Its pulses depend on cpu_clock, which the tests set
 * directly, and its time comes from a replaceable source, so results don't depend on the real
 * clock except in the last test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "board/video/io.h"
#include "board/video/video.h"
#include "board/video/video_state.h"
#include "doubles.h"
#include "runtime/board_types.h"
#include "runtime/cpu_state.h"
#include "tests/portable.h"

namespace {

// Bit 7 carries the calendar's DATA OUT, bit 6 its timing pulse, and bits 0-2 the coin and service
// inputs.
constexpr uint32_t status_port = 0x320001;
constexpr uint32_t calendar_port = 0x380051;

// Read whenever the time source is called, so a test can change it and then reload the calendar
// with command 3.
std::tm fixed_time;
bool fixed_time_source(std::tm* out) {
    *out = fixed_time;
    return true;
}

// Converts calendar values to std::tm's offsets: years count from 1900 and months from 0, so
// December 2099 becomes 199 and 11. The weekday (0 is Sunday) is taken as given and not worked out
// from the date.
std::tm make_time(int year, int month, int mday, int wday, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = mday;
    t.tm_wday = wday;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class Io : public ::testing::Test {
protected:
    void SetUp() override {
        doubles::reset();
        fixed_time = make_time(2099, 12, 31, 4, 23, 34, 56);
        // Has to come before io_init, which loads the calendar: tests read the time back with no
        // reload command.
        io_set_local_time_source(fixed_time_source);
        io_init(1);
        // Drops whatever io_init recorded, so that a test sees only its own calls.
        doubles::calls.clear();
    }
    void TearDown() override {
        io_set_local_time_source(nullptr);
        set_palette_bank(0);
        select_text_rom(1);
    }
    // Replaces the whole input state, so an input pressed by an earlier call is released.
    static void press(int input, uint8_t value) {
        uint8_t state[input_state_size] = {};
        state[input] = value;
        set_input_state(state);
    }
    // DATA IN is bit 0, CLK bit 1 and STB bit 2, so lines(1, 1, 0) writes 3.
    static void lines(int din, int clk, int stb) {
        io_write8(calendar_port, static_cast<uint8_t>(din | clk << 1 | stb << 2));
    }
    // Shifts the bits in, first bit first, then raises STB.
    static void command(std::vector<int> bits) {
        // The data line is set while CLK is low and held as CLK rises, because the rising edge is
        // what shifts the bit in.
        for (int b : bits) {
            lines(b, 0, 0);
            lines(b, 1, 0);
        }
        // CLK goes low first so that the STB write adds no further shift. STB is lowered again at
        // the end because the next command needs a new rising edge.
        lines(0, 0, 0);
        lines(0, 0, 1);
        lines(0, 0, 0);
    }
    // Sends the low four bits, lowest first: 5 becomes 1, 0, 1, 0.
    static void command(int value) { command({value & 1, value >> 1 & 1, value >> 2 & 1, value >> 3 & 1}); }
    static int data_out() { return io_read8(status_port) >> 7; }
    static int pulse() { return io_read8(status_port) >> 6 & 1; }
    // Reads the time register out through DATA OUT (mode 1), shifting the
    // bits of in at DATA IN at the same time.
    static uint64_t shift_time(uint64_t in = 0) {
        uint64_t out = 0;
        for (int i = 0; i < 48; ++i) {
            // Bit 0 is on the output before the first clock edge, so each bit is read first and
            // the register shifted afterwards. Clocking first would lose bit 0.
            out |= uint64_t(data_out()) << i;
            const int din = in >> i & 1;
            lines(din, 0, 0);
            lines(din, 1, 0);
        }
        lines(0, 0, 0);
        return out;
    }
};

TEST_F(Io, InputPortsAreActiveLow) {
    struct port_case {
        int input;  // -1: nothing pressed
        uint8_t value;
        uint32_t address;
        uint8_t expected;
    };
    // A pressed bit reads as 0: up and A are bits 0 and 4, so 0xFF becomes 0xEE. Idle ports are
    // not all 0xFF: 0x300081 has bit 6 low, and the status port has its two calendar bits low at
    // clock 0. For the single-button inputs, nonzero values such as 0x80 or 0x40 count as pressed.
    // 0x320000 is left out because reading it records a call.
    const port_case cases[] = {
        {-1, 0, 0x300000, 0xFF}, {-1, 0, 0x300001, 0xFF}, {-1, 0, 0x300081, 0xBF}, {-1, 0, 0x340000, 0xFF},
        {-1, 0, 0x340001, 0xFF}, {-1, 0, 0x360000, 0xFF}, {-1, 0, 0x360001, 0xFF}, {-1, 0, 0x380000, 0xFF},
        {-1, 0, 0x380001, 0xFF}, {-1, 0, 0x3A0000, 0xFF}, {-1, 0, 0x3A0001, 0xFF}, {-1, 0, 0x3E0000, 0xFF},
        {-1, 0, 0x3FFFFF, 0xFF}, {-1, 0, 0x2FFFFF, 0xFF}, {-1, 0, status_port, 0x3F},
        {input_p1, input_up | input_a, 0x300000, 0xEE},
        {input_p1, input_d, 0x31FFFE, 0x7F},
        {input_p1, 0xFF, 0x300001, 0xFF},
        {input_p2, input_right | input_c, 0x340000, 0xB7},
        {input_p2, input_down, 0x35FFFE, 0xFD},
        {input_p2, 0xFF, 0x300000, 0xFF},
        {input_test, 1, 0x300081, 0x3F},
        {input_test, 1, 0x3000FF, 0x3F},
        {input_test, 1, 0x300001, 0xFF},
        {input_coin1, 1, status_port, 0x3E},
        {input_coin2, 0x80, status_port, 0x3D},
        {input_service, 1, status_port, 0x3B},
        {input_service, 1, 0x33FFFF, 0x3B},
        {input_p1_start, 1, 0x380000, 0xFE},
        {input_p1_select, 1, 0x380000, 0xFD},
        {input_p2_start, 1, 0x380000, 0xFB},
        {input_p2_select, 0x40, 0x39FFFE, 0xF7},
        {input_p1_start, 1, 0x380001, 0xFF},
    };
    cpu_clock = 0;  // both clock-driven status bits 0
    for (const port_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "input " << c.input << " address 0x" << c.address);
        if (c.input < 0) {
            const uint8_t none[input_state_size] = {};
            set_input_state(none);
        } else {
            press(c.input, c.value);
        }
        EXPECT_EQ(io_read8(c.address), c.expected);
    }
    EXPECT_TRUE(doubles::calls.empty());
}

TEST_F(Io, SystemTypeAndInitClearInputs) {
    press(input_p1, 0xFF);
    io_init(0);
    EXPECT_EQ(io_read8(0x300000), 0xFF);
    // Bit 7 of this port follows the argument of io_init: 0 gives 0x7F, 1 gives 0xFF.
    EXPECT_EQ(io_read8(0x380000), 0x7F);
    io_init(1);
    EXPECT_EQ(io_read8(0x380000), 0xFF);
}

TEST_F(Io, SoundReplyLatch) {
    doubles::sound_reply = 0x5A;
    EXPECT_EQ(io_read8(0x320000), 0x5A);
    EXPECT_EQ(io_read8(0x33FFFE), 0x5A);
    // The status port shares the address range but is odd, so this read must not add a third entry
    // to the list.
    io_read8(status_port);
    EXPECT_EQ(doubles::calls, (std::vector<std::string>{"sound_reply_read", "sound_reply_read"}));
}

TEST_F(Io, WritesReachTheirDevices) {
    struct write_case {
        uint32_t address;
        uint8_t value;
        std::vector<std::string> calls;
    };
    // In the 0x3A0000 range the address carries the data and the written value is ignored. An odd
    // address selects a latch by bits 1-3, and bit 4 sets its state, clear meaning 1. 0x3A000D has
    // bits 1-3 = 6 and bit 4 clear, which gives set_backup_ram_lock(1); 0x3A001D has bit 4 set and
    // gives 0.
    const write_case cases[] = {
        {0x300001, 0x00, {"watchdog_kick"}},
        {0x31FFFF, 0x55, {"watchdog_kick"}},
        {0x300000, 0x00, {}},
        {0x320000, 0x42, {"sound_command_write(66)"}},
        {0x33FFFE, 0xFF, {"sound_command_write(255)"}},
        {0x320001, 0x42, {}},
        {0x340000, 0x01, {}}, {0x340001, 0x01, {}}, {0x360001, 0x01, {}},
        {0x380000, 0x07, {}}, {0x380001, 0x07, {}},
        {0x3A0003, 0x00, {"select_vector_page(1)"}},
        {0x3A0013, 0xFF, {"select_vector_page(0)"}},
        {0x3BFFE3, 0x00, {"select_vector_page(1)"}},  // only address bits 1-4 count
        {0x3A000D, 0x00, {"set_backup_ram_lock(1)"}},
        {0x3A001D, 0x00, {"set_backup_ram_lock(0)"}},
        {0x3A000B, 0x00, {"select_sound_rom(1)"}},
        {0x3A001B, 0x00, {"select_sound_rom(0)"}},
        {0x3A0011, 0x01, {}}, {0x3A0001, 0x01, {}}, {0x3A0005, 0x01, {}}, {0x3A0007, 0x01, {}},
        {0x3A0009, 0x01, {}}, {0x3A0002, 0x01, {}}, {0x3A000C, 0x01, {}},
        {0x3C0001, 0x01, {}}, {0x3E0001, 0x01, {}}, {0x3FFFFF, 0x01, {}},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << c.address);
        doubles::calls.clear();
        io_write8(c.address, c.value);
        EXPECT_EQ(doubles::calls, c.calls);
    }
}

TEST_F(Io, LatchesSelectTextRomAndPaletteBank) {
    // This is the address that also calls select_sound_rom: one latch switches both the sound ROM
    // and the text ROM.
    io_write8(0x3A001B, 0);
    EXPECT_EQ(text_rom_select, 0);
    io_write8(0x3A000B, 0);
    EXPECT_EQ(text_rom_select, 1);
    io_write8(0x3A000F, 0);
    EXPECT_EQ(palette_bank, 1u);
    io_write8(0x3A001F, 0);
    EXPECT_EQ(palette_bank, 0u);
    // The ignored latches and even addresses leave both alone.
    for (uint32_t address : {0x3A0011u, 0x3A000Eu, 0x3A000Au, 0x3A0009u}) io_write8(address, 0xFF);
    EXPECT_EQ(text_rom_select, 1);
    EXPECT_EQ(palette_bank, 0u);
}

TEST_F(Io, CalendarTimeReadsOutInBcd) {
    command(1);
    // From bit 0 up: seconds, minutes, hours and day as two BCD digits each, then weekday and
    // month as one four-bit value each, then the two-digit year. Month 12 is therefore 0xC, and
    // the whole register is 0x99C431233456. The fields from bit 32 up need the 64-bit type, as
    // shifting an int that far is undefined.
    const uint64_t expected = 0x56 | 0x34 << 8 | 0x23 << 16 | uint64_t{0x31} << 24 | uint64_t{4} << 32 |
                              uint64_t{12} << 36 | uint64_t{0x99} << 40;
    EXPECT_EQ(shift_time(), expected);
    // Everything shifted out, zeros shifted in.
    EXPECT_EQ(shift_time(), 0u);
}

TEST_F(Io, CalendarFieldsOfOtherTimes) {
    struct time_case {
        std::tm t;
        uint64_t packed;
    };
    // Covers what the fixed time does not: zero fields, single digits that need a leading 0,
    // weekday 0, and month 10, which is stored as 0xA and not as BCD 0x10.
    const time_case cases[] = {
        {make_time(2000, 1, 1, 6, 0, 0, 0), uint64_t{6} << 32 | uint64_t{1} << 36 | 0x01 << 24},
        {make_time(2024, 2, 29, 4, 9, 5, 7), 0x07 | 0x05 << 8 | 0x09 << 16 | uint64_t{0x29} << 24 | uint64_t{4} << 32 |
                                                uint64_t{2} << 36 | uint64_t{0x24} << 40},
        {make_time(1987, 10, 15, 0, 12, 59, 30), 0x30 | 0x59 << 8 | 0x12 << 16 | uint64_t{0x15} << 24 |
                                                    uint64_t{10} << 36 | uint64_t{0x87} << 40},
    };
    for (const time_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "year " << c.t.tm_year + 1900);
        fixed_time = c.t;
        command(3);  // reload from local time
        command(1);
        EXPECT_EQ(shift_time(), c.packed);
    }
}

TEST_F(Io, CalendarShiftsDataInAtTheTop) {
    command(1);
    const uint64_t pattern = 0xA5C3'0F1E'7B2Dull;
    // This pass returns the old time, which is ignored. A bit enters at bit 47 and moves down one
    // place per edge, so after 48 edges the first bit sent is at bit 0 and the pattern reads back
    // in order.
    shift_time(pattern);
    EXPECT_EQ(shift_time(), pattern);
    // Bits shifted in stay there until a reload; command 3 brings the time back.
    command({1, 1, 0, 0});
    command(1);
    // The exact match also shows that the four clock edges that send command 1 do not move the
    // register while mode 3 is in force.
    EXPECT_EQ(shift_time() & 0xFFFFFF, 0x233456u);
}

TEST_F(Io, CalendarSerialLineEdges) {
    // CLK held high over several writes shifts once: 1, 0, 1, 0 makes command 5.
    lines(1, 1, 0);
    lines(0, 1, 0);
    lines(0, 1, 0);
    lines(0, 0, 0);
    lines(0, 1, 0);
    lines(1, 0, 0);
    lines(1, 1, 0);
    lines(1, 1, 0);
    lines(0, 0, 0);
    lines(0, 1, 0);
    lines(0, 1, 1);  // STB rises: latch 5
    cpu_clock = 23437;
    // Command 5 has a half period of 23437 clocks, so the pulse is high from that clock on and low
    // one clock earlier. The pulse rate is how these checks tell which command was latched.
    EXPECT_EQ(pulse(), 1);
    cpu_clock = 23436;
    EXPECT_EQ(pulse(), 0);

    // STB held high latches once: command 8 shifted in under it waits for an edge.
    for (int b : {0, 0, 0, 1}) {
        lines(b, 0, 1);
        lines(b, 1, 1);
    }
    lines(0, 0, 1);
    cpu_clock = 23437;
    // Still the rate of command 5. Had command 8 been latched, its half period of 6000000 would
    // give 0 here.
    EXPECT_EQ(pulse(), 1);
    lines(0, 0, 0);
    lines(0, 0, 1);
    EXPECT_EQ(pulse(), 0);  // one-second half period now
    cpu_clock = 6000000;
    EXPECT_EQ(pulse(), 1);

    // A write raising CLK and STB together shifts before it latches: 1, 1, 1 then 0 gives 7.
    for (int b : {1, 1, 1}) {
        lines(b, 0, 0);
        lines(b, 1, 0);
    }
    lines(0, 0, 0);
    // If it latched first, it would take 1, 1, 1, 1: the last bit of command 8 and the three new
    // ones. That is command 15, which keeps the old rate, and the pulse at clock 1464 would be 0.
    lines(0, 1, 1);
    cpu_clock = 1464;
    EXPECT_EQ(pulse(), 1);
    cpu_clock = 1463;
    EXPECT_EQ(pulse(), 0);

    // Other port addresses never reach the calendar: 0x380053 does not shift.
    for (int b : {1, 0, 1}) {
        lines(b, 0, 0);
        lines(b, 1, 0);
    }
    io_write8(0x380053, 0);
    // Value 2 would raise CLK on the real port. A shift here would put one 0 too many behind 1, 0,
    // 1 and make the latched command 2, which leaves the rate of command 7; at clock 23437 that
    // pulse is 0, not 1.
    io_write8(0x380053, 2);
    io_write8(0x3800D1, 0);
    io_write8(0x3800D1, 2);  // a mirror of the calendar port: shifts 0
    lines(0, 0, 1);          // latch 5 (0101)
    cpu_clock = 23437;
    EXPECT_EQ(pulse(), 1);
}

TEST_F(Io, TimingPulseRates) {
    struct rate_case {
        std::vector<int> bits;
        int64_t half_period;
    };
    // Half periods are in CPU clocks and cut to whole numbers. 93750 at 64 Hz means 12000000
    // clocks a second; four times that rate would need 23437.5, which becomes 23437. The bits are
    // sent lowest first, so {0, 0, 1, 0} is command 4 and {1, 1, 0, 1} is command 11.
    const rate_case cases[] = {
        {{0, 0, 1, 0}, 93750},     {{1, 0, 1, 0}, 23437},     {{0, 1, 1, 0}, 2929},
        {{1, 1, 1, 0}, 1464},      {{0, 0, 0, 1}, 6000000},   {{1, 0, 0, 1}, 60000000},
        {{0, 1, 0, 1}, 180000000}, {{1, 1, 0, 1}, 360000000},
        {{1, 1, 1, 1, 0, 1}, 360000000},  // only the last four bits stay
    };
    cpu_clock = 0;
    EXPECT_EQ(pulse(), 0);
    cpu_clock = 93750;  // 64 Hz after start-up
    EXPECT_EQ(pulse(), 1);
    for (const rate_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "half period " << c.half_period);
        command({1, 0, 1, 0});  // something else first
        command(c.bits);
        const int64_t h = c.half_period;
        // The level is the parity of clock / h: 0 just before h, 1 from h to 2h - 1, 0 at 2h, and
        // 1 at 7h. It depends on the current clock alone, so the tests may set cpu_clock
        // backwards.
        const int64_t clocks[] = {0, h - 1, h, 2 * h - 1, 2 * h, 7 * h};
        const int expected[] = {0, 0, 1, 1, 0, 1};
        for (int i = 0; i < 6; ++i) {
            cpu_clock = clocks[i];
            EXPECT_EQ(pulse(), expected[i]) << "clock " << clocks[i];
        }
    }
    // Commands outside 4-11 keep the rate.
    command(5);
    for (int other : {0, 2, 12, 15}) {
        command(other);
        cpu_clock = 23437;
        EXPECT_EQ(pulse(), 1) << other;
        cpu_clock = 23436;
        EXPECT_EQ(pulse(), 0) << other;
    }
}

TEST_F(Io, DataOutIsASecondSquareWaveOutsideModeOne) {
    struct wave_case {
        int64_t clock;
        int bit;
    };
    // Same rule with a fixed half period of 6000000: 18000000 / 6000000 = 3 is odd, so the bit is
    // 1.
    const wave_case cases[] = {{0, 0}, {5999999, 0}, {6000000, 1}, {11999999, 1}, {12000000, 0}, {18000000, 1}};
    for (const wave_case& c : cases) {
        cpu_clock = c.clock;
        EXPECT_EQ(data_out(), c.bit) << c.clock;
    }
    // In mode 1 it shows the time register instead: bit 0 of 0x56 is 0.
    command(1);
    // At this clock the square wave would be 1, so reading 0 proves that the register bit is
    // shown.
    cpu_clock = 6000000;
    EXPECT_EQ(data_out(), 0);
    command(0);
    EXPECT_EQ(data_out(), 1);
}

TEST_F(Io, CalendarLoadsTheHostsLocalTime) {
    io_set_local_time_source(nullptr);
    // Builds the register layout from the host's clock independently of the tested code, with the
    // month and weekday as plain numbers and the other fields in BCD.
    auto pack_now = [] {
        const std::time_t now = std::time(nullptr);
        const std::tm t = portable_localtime(now);
        auto bcd = [](int v) { return uint64_t(v / 10 << 4 | v % 10); };
        return bcd(t.tm_sec) | bcd(t.tm_min) << 8 | bcd(t.tm_hour) << 16 | bcd(t.tm_mday) << 24 |
               uint64_t(t.tm_wday) << 32 | uint64_t(t.tm_mon + 1) << 36 | bcd(t.tm_year % 100) << 40;
    };
    const uint64_t before = pack_now();
    command(3);
    // The second may change while command 3 runs, so the time is taken on both sides of it and
    // either value is accepted.
    const uint64_t after = pack_now();
    command(1);
    const uint64_t read = shift_time();
    EXPECT_TRUE(read == before || read == after) << std::hex << read << " " << before;
}

}  // namespace
