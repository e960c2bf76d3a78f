/*
 * Stands in for the board's video, palette and I/O functions, appending each call to device_calls
 * in order of arrival. Reads return values derived from the address, or from a small palette store
 * that writes change, so a test can predict both result and record. Record and palette are
 * globals, so reset_device_doubles must run before each independent check.
 */
#include "device_doubles.h"

#include "board/video/io.h"
#include "board/video/video.h"

std::vector<device_call> device_calls;
static uint16_t palette_words[0x1000];

std::ostream& operator<<(std::ostream& out, const device_call& call) {
    // Indexed by device_fn, so the order must follow the enum's.
    static const char* const names[] = {"video_reg_read16", "video_reg_write16", "palette_read16",
                                        "palette_write16",  "io_read8",          "io_write8"};
    return out << names[call.fn] << "(0x" << std::hex << call.address << ") 0x" << call.value << std::dec;
}

void reset_device_doubles() {
    device_calls.clear();
    for (uint32_t i = 0; i < 0x1000; i++)
        palette_words[i] = static_cast<uint16_t>(0xC1A5 + i);
}

uint16_t video_reg_read16(uint32_t address) {
    uint16_t value = static_cast<uint16_t>(0xA000 | (address & 0xFFF));
    device_calls.push_back({video_read, address, value});
    return value;
}

void video_reg_write16(uint32_t address, uint16_t value) { device_calls.push_back({video_write, address, value}); }

uint16_t palette_read16(uint32_t address) {
    // Bit 0 is dropped and the index wraps at 0x1000 words, so 0x40A002 shares word 1 with
    // 0x400002.
    uint16_t value = palette_words[(address >> 1) & 0xFFF];
    device_calls.push_back({palette_read, address, value});
    return value;
}

void palette_write16(uint32_t address, uint16_t value) {
    palette_words[(address >> 1) & 0xFFF] = value;
    device_calls.push_back({palette_write, address, value});
}

uint8_t io_read8(uint32_t address) {
    uint8_t value = static_cast<uint8_t>((address & 0xFF) ^ ((address >> 16) & 0xFF));
    device_calls.push_back({io_read, address, value});
    return value;
}

void io_write8(uint32_t address, uint8_t value) { device_calls.push_back({io_write, address, value}); }
