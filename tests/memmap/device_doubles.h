// Recording doubles of the video chip's and the I/O ports' bus functions.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

enum device_fn { video_read, video_write, palette_read, palette_write, io_read, io_write };

struct device_call {
    device_fn fn;
    uint32_t address;
    uint32_t value;  // the value written, or the value the double returned
    bool operator==(const device_call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const device_call& call);

extern std::vector<device_call> device_calls;

// Clears the record and refills the palette. Reads answer:
//   video_reg_read16(a) = 0xA000 | (a & 0xFFF)
//   palette_read16(a)   = the stored word of index (a >> 1) & 0xFFF, initially 0xC1A5 + index
//   io_read8(a)         = (a & 0xFF) ^ ((a >> 16) & 0xFF)
void reset_device_doubles();
