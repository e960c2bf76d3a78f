// Input and system ports, the system latches and the serial calendar chip.
#include "board/video/io.h"

#include <cstring>

#include "board/sound/sound.h"
#include "board/video/video.h"
#include "runtime/board_types.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"

namespace {

// Ticks of cpu_clock in a second; the calendar's pulse periods are derived from it.
constexpr int64_t clock_rate = 12000000;
constexpr int64_t tp_rates[4] = {64, 256, 2048, 4096};
constexpr int64_t interval_seconds[4] = {1, 10, 30, 60};

uint8_t port_inputs[input_state_size];
int32_t system_type;
uint32_t calendar_prev_clk;
uint32_t calendar_prev_stb;
uint8_t calendar_command;
uint8_t calendar_mode;
// A 48-bit shift register, read from bit 0 upward.
uint64_t calendar_time;
int64_t calendar_tp_half_period = clock_rate / tp_rates[0] / 2;

bool host_local_time(std::tm* out) {
    const std::time_t now = std::time(nullptr);
#ifdef _WIN32
    return localtime_s(out, &now) == 0;
#else
    return localtime_r(&now, out) != nullptr;
#endif
}

io_local_time_source local_time = host_local_time;

uint64_t bcd(int value) {
    // Packs the two lowest decimal digits into a byte: 59 becomes 0x59.
    return static_cast<uint64_t>((value / 10 % 10) << 4 | value % 10);
}

void calendar_load_time() {
    std::tm t{};
    // Without a time from the source, the register keeps what it held.
    if (!local_time(&t)) return;
    int year = (t.tm_year + 1900) % 100;
    // A C++ remainder takes the sign of the dividend, and bcd needs a value of 0-99.
    if (year < 0) year += 100;
    // From bit 0 up: seconds, minutes, hours and day as two digits each, then one nibble of
    // weekday (Sunday 0), one of month, and the two-digit year. The month is not decimal coded, so
    // December is 0xC.
    calendar_time = bcd(t.tm_sec) | bcd(t.tm_min) << 8 | bcd(t.tm_hour) << 16 | bcd(t.tm_mday) << 24 |
                    static_cast<uint64_t>(t.tm_wday & 0xF) << 32 |
                    static_cast<uint64_t>((t.tm_mon + 1) & 0xF) << 36 | bcd(year) << 40;
}

// Bits 0, 1 and 2 carry data, clock and strobe. Only rising edges act, and the clock is handled
// before the strobe, so a write that raises both shifts its bit in before the command is latched.
void calendar_write(uint8_t value) {
    const uint32_t din = value & 1;
    const uint32_t clk = (value >> 1) & 1;
    const uint32_t stb = (value >> 2) & 1;
    if (clk && !calendar_prev_clk) {
        // The command enters at bit 3 and moves down, so the bit sent first ends up lowest:
        // sending 1, 1, 0, 0 gives command 3.
        calendar_command = static_cast<uint8_t>((din << 3) | (calendar_command >> 1));
        // The mode tested is the one latched by an earlier strobe. Data enters at bit 47 while the
        // next time bit moves down to bit 0.
        if (calendar_mode == 1) calendar_time = (uint64_t{din} << 47) | (calendar_time >> 1);
    }
    if (stb && !calendar_prev_stb) {
        calendar_mode = calendar_command & 0xF;
        // Mode 3 loads the time, modes 4-7 pick a pulse rate and modes 8-11 an interval; other
        // modes leave time and pulse alone. Mode 5 uses 256 pulses a second, a half period of
        // 23,437 clocks; mode 9 uses 10 seconds, or 60,000,000.
        if (calendar_mode == 3)
            calendar_load_time();
        else if (calendar_mode >= 4 && calendar_mode <= 7)
            calendar_tp_half_period = clock_rate / tp_rates[calendar_mode & 3] / 2;
        else if (calendar_mode >= 8 && calendar_mode <= 11)
            calendar_tp_half_period = interval_seconds[calendar_mode - 8] * (clock_rate / 2);
    }
    calendar_prev_clk = clk;
    calendar_prev_stb = stb;
}

// Active low: a pressed input reads as 0 in its bit.
uint8_t released(int input, int bit) {
    return port_inputs[input] ? 0 : static_cast<uint8_t>(1 << bit);
}

uint8_t status_port() {
    // The pulse is the parity of the half periods elapsed, so it needs no event or stored level.
    const uint32_t pulse = static_cast<uint32_t>((cpu_clock / calendar_tp_half_period) & 1);
    // In mode 1 this bit is the time register's lowest bit; in the other modes it is a square wave
    // of one cycle a second.
    const uint32_t data = calendar_mode == 1 ? static_cast<uint32_t>(calendar_time & 1)
                                             : static_cast<uint32_t>((cpu_clock / (clock_rate / 2)) & 1);
    return static_cast<uint8_t>(released(input_coin1, 0) | released(input_coin2, 1) |
                                released(input_service, 2) | 0x38 | pulse << 6 | data << 7);
}

uint8_t system_port() {
    return static_cast<uint8_t>(released(input_p1_start, 0) | released(input_p1_select, 1) |
                                released(input_p2_start, 2) | released(input_p2_select, 3) | 0x70 |
                                (system_type ? 0x80 : 0));
}

uint32_t region_of(uint32_t address) {
    // Numbers the 128 KB regions from 0x300000: 0x320000 is 1 and 0x3A0000 is 5. Lower addresses
    // wrap to large numbers that match no case, and address bits above 23 are ignored.
    return ((address & 0xFE0000u) - 0x300000u) >> 17;
}

void system_latch(uint32_t address) {
    // The address carries everything and the data byte is unused: bits 1-3 pick the latch and a
    // clear bit 4 means 1. So 0x3A000F selects palette bank 1 and 0x3A001F bank 0.
    const int value = (address & 0x10) ? 0 : 1;
    switch ((address >> 1) & 7) {
        case 1:
            select_vector_page(value);
            break;
        case 5:
            // One latch switches the text tiles and the sound ROM together.
            select_text_rom(value);
            select_sound_rom(value);
            break;
        case 6:
            set_backup_ram_lock(value);
            break;
        case 7:
            set_palette_bank(value);
            break;
        default:
            break;
    }
}

}  // namespace

void io_init(int type) {
    system_type = type;
    std::memset(port_inputs, 0, sizeof port_inputs);
    calendar_prev_clk = 0;
    calendar_prev_stb = 0;
    calendar_command = 0;
    calendar_mode = 0;
    // This reads through the current time source, so a replacement must be set before io_init to
    // affect the initial time.
    calendar_load_time();
    calendar_tp_half_period = clock_rate / tp_rates[0] / 2;
}

void io_set_local_time_source(io_local_time_source source) {
    local_time = source ? source : host_local_time;
}

void set_input_state(const uint8_t* input) {
    // The caller must supply at least input_state_size bytes.
    std::memcpy(port_inputs, input, sizeof port_inputs);
}

uint8_t io_read8(uint32_t address) {
    const bool odd = address & 1;
    switch (region_of(address)) {
        case 0:
            if (!odd) return static_cast<uint8_t>(~port_inputs[input_p1]);
            // The test input is active low in bit 7.
            if (address & 0x80) return port_inputs[input_test] ? 0x3F : 0xBF;
            return 0xFF;
        case 1:
            return odd ? status_port() : sound_reply_read();
        case 2:
            return odd ? 0xFF : static_cast<uint8_t>(~port_inputs[input_p2]);
        case 4:
            return odd ? 0xFF : system_port();
        default:
            return 0xFF;
    }
}

void io_write8(uint32_t address, uint8_t value) {
    const bool odd = address & 1;
    switch (region_of(address)) {
        case 0:
            if (odd) watchdog_kick();
            break;
        case 1:
            if (!odd) sound_command_write(value);
            break;
        case 4:
            // Only the low seven address bits count, so the port repeats every 128 bytes through
            // the region.
            if ((address & 0x7F) == 0x51) calendar_write(value);
            break;
        case 5:
            if (odd) system_latch(address);
            break;
        default:
            break;
    }
}
