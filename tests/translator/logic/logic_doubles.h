// Devices for the logic cases: every word access that reaches the video
// registers is logged in order, reads answering a value made from the
// address so that each read word can be told apart.
#pragma once
#include <cstdint>
#include <vector>

struct bus_event {
    bool write;
    uint32_t address;
    uint32_t value;
    int64_t clock;
};

extern std::vector<bus_event> bus_events;

inline uint16_t device_word(uint32_t address) { return uint16_t((address & 0xFFFF) * 0x0101u ^ 0x8421u); }
