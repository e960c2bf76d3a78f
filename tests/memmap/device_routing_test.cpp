/*
 * Checks which device functions a bus access ends in, with what addresses and values, and in what
 * order. A table drives the interpreter and disassembler entry points over the doubles: for each
 * case the palette and record are reset, one access is made, a read's result is compared, and then
 * the recorded calls are compared with the expected list. A second test calls the bus_* functions
 * directly and compares one record accumulated over several calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device_doubles.h"
#include "map_fixture.h"
#include "runtime/memory_map.h"

namespace {

// Selects the entry point under test; the trace prints it as a number, so 0 is read8 and 7 is
// write32.
enum access { read8, read16, read32, fetch16, disasm16, write8, write16, write32 };

// One access with the complete list of device calls it may cause, in order; an empty list means
// that no device may be called. The address is as the caller passes it, so it can be odd or have
// bits 24-31 set, while calls holds the addresses the device should see.
struct routing_case {
    access kind;
    uint32_t address;
    uint32_t value;  // written, or expected from a read
    std::vector<device_call> calls;
};

// The doubles answer video_reg_read16(a) = 0xA000 | (a & 0xFFF), the palette
// word of index i = 0xC1A5 + i, io_read8(a) = (a & 0xFF) ^ ((a >> 16) & 0xFF).
const std::vector<routing_case>& routing_cases() {
    // Worked rows: reading a byte at 0x7FFFFE takes palette index 0xFFF, so the word is 0xC1A5 +
    // 0xFFF = 0xD1A4 and the even byte is its high half, 0xD1. The long at 0x3FFFFE straddles two
    // devices: I/O bytes 0xFE ^ 0x3F = 0xC1 and 0xFF ^ 0x3F = 0xC0, then palette word 0xC1A5.
    // Writing 0x1FF as a byte to 0x3C000F keeps 0xFF, doubles it to 0xFFFF and drops address bit
    // 0.
    static const std::vector<routing_case> cases = {
        // Video registers: a byte read takes one half of the word.
        {read8, 0x3C0004, 0xA0, {{video_read, 0x3C0004, 0xA004}}},
        {read8, 0x3C0005, 0x04, {{video_read, 0x3C0004, 0xA004}}},
        {read8, 0x3DFFFF, 0xFE, {{video_read, 0x3DFFFE, 0xAFFE}}},
        {read16, 0x3C0006, 0xA006, {{video_read, 0x3C0006, 0xA006}}},
        {read16, 0x3C0007, 0xA006, {{video_read, 0x3C0006, 0xA006}}},
        {read32, 0x3C0000, 0xA000A002, {{video_read, 0x3C0000, 0xA000}, {video_read, 0x3C0002, 0xA002}}},
        {disasm16, 0x3C0002, 0xA002, {{video_read, 0x3C0002, 0xA002}}},
        // Palette.
        {read8, 0x400001, 0xA5, {{palette_read, 0x400000, 0xC1A5}}},
        {read8, 0x7FFFFE, 0xD1, {{palette_read, 0x7FFFFE, 0xD1A4}}},
        {read16, 0x400002, 0xC1A6, {{palette_read, 0x400002, 0xC1A6}}},
        {read16, 0x40A003, 0xC1A6, {{palette_read, 0x40A002, 0xC1A6}}},
        // I/O ports: bytes; a word reads the even byte first.
        {read8, 0x300000, 0x30, {{io_read, 0x300000, 0x30}}},
        {read8, 0x3BFFFF, 0xC4, {{io_read, 0x3BFFFF, 0xC4}}},
        {read8, 0x3E0001, 0x3F, {{io_read, 0x3E0001, 0x3F}}},
        {read8, 0x3FFFFF, 0xC0, {{io_read, 0x3FFFFF, 0xC0}}},
        {read8, 0xFF300001, 0x31, {{io_read, 0x300001, 0x31}}},
        {read16, 0x300000, 0x3031, {{io_read, 0x300000, 0x30}, {io_read, 0x300001, 0x31}}},
        {read16, 0x380001, 0x3839, {{io_read, 0x380000, 0x38}, {io_read, 0x380001, 0x39}}},
        {fetch16, 0x300002, 0x3233, {{io_read, 0x300002, 0x32}, {io_read, 0x300003, 0x33}}},
        {read32,
         0x3FFFFE,
         0xC1C0C1A5,
         {{io_read, 0x3FFFFE, 0xC1}, {io_read, 0x3FFFFF, 0xC0}, {palette_read, 0x400000, 0xC1A5}}},
        // Video register writes: a byte goes to both halves.
        {write8, 0x3C0002, 0x12, {{video_write, 0x3C0002, 0x1212}}},
        {write8, 0x3C0003, 0x12, {{video_write, 0x3C0002, 0x1212}}},
        {write8, 0x3C000F, 0x1FF, {{video_write, 0x3C000E, 0xFFFF}}},
        {write8, 0xA53C0002, 0x34, {{video_write, 0x3C0002, 0x3434}}},
        {write16, 0x3C0008, 0xBEEF, {{video_write, 0x3C0008, 0xBEEF}}},
        {write16, 0x3C0009, 0x12345678, {{video_write, 0x3C0008, 0x5678}}},
        {write32, 0x3C0000, 0xAABBCCDD, {{video_write, 0x3C0000, 0xAABB}, {video_write, 0x3C0002, 0xCCDD}}},
        // Palette byte writes read, merge and write the word back.
        {write8, 0x400003, 0x12, {{palette_read, 0x400002, 0xC1A6}, {palette_write, 0x400002, 0xC112}}},
        {write8, 0x400002, 0x12, {{palette_read, 0x400002, 0xC1A6}, {palette_write, 0x400002, 0x12A6}}},
        {write16, 0x400004, 0x7BCD, {{palette_write, 0x400004, 0x7BCD}}},
        {write16, 0x7FFFFF, 0x1234, {{palette_write, 0x7FFFFE, 0x1234}}},
        // I/O port writes: bytes; a word writes the even byte first.
        {write8, 0x300001, 0x80, {{io_write, 0x300001, 0x80}}},
        {write8, 0x3BFFFF, 0x01, {{io_write, 0x3BFFFF, 0x01}}},
        {write8, 0x3E0000, 0x2A, {{io_write, 0x3E0000, 0x2A}}},
        {write16, 0x320000, 0xABCD, {{io_write, 0x320000, 0xAB}, {io_write, 0x320001, 0xCD}}},
        {write16, 0x3A0003, 0x0100, {{io_write, 0x3A0002, 0x01}, {io_write, 0x3A0003, 0x00}}},
        {write32,
         0x3FFFFE,
         0x11223344,
         {{io_write, 0x3FFFFE, 0x11}, {io_write, 0x3FFFFF, 0x22}, {palette_write, 0x400000, 0x3344}}},
        // Nothing answers here.
        {read8, 0x800000, 0xFF, {}},
        {read16, 0xE00000, 0xFFFF, {}},
        {write8, 0x800001, 0x12, {}},
        {write16, 0xFFFFFE, 0x1234, {}},
        {write16, 0x2FFFEE, 0x1234, {}},
    };
    return cases;
}

TEST(device_routing, each_access_reaches_its_device_in_order) {
    map_program(5 * megabyte);
    for (const routing_case& c : routing_cases()) {
        SCOPED_TRACE(testing::Message() << "access " << c.kind << " at 0x" << std::hex << c.address);
        // The palette must be refilled for each case: writing a byte at 0x400003 leaves 0xC112 in
        // word 1, and the next row expects to read 0xC1A6 from that same word.
        reset_device_doubles();
        switch (c.kind) {
        case read8: EXPECT_EQ(interp_read8(c.address), c.value); break;
        case read16: EXPECT_EQ(interp_read16(c.address), c.value); break;
        case read32: EXPECT_EQ(interp_read32(c.address), c.value); break;
        case fetch16: EXPECT_EQ(interp_fetch16(c.address), c.value); break;
        case disasm16: EXPECT_EQ(disasm_read16(c.address), c.value); break;
        case write8: interp_write8(c.address, c.value); break;
        case write16: interp_write16(c.address, c.value); break;
        case write32: interp_write32(c.address, c.value); break;
        }
        // Compares number, order and contents, so an extra or repeated device access fails too.
        // For writes this is the only check.
        EXPECT_EQ(device_calls, c.calls);
    }
}

// Recompiled routines call the slow paths themselves, with cut addresses.
TEST(device_routing, slow_paths_called_directly) {
    map_program(5 * megabyte);
    // Nothing resets the record between these calls, so expected lists the device calls of all
    // five in sequence. The byte write at 0x400001 puts 0x77 in the low half of 0xC1A5, giving
    // 0xC177.
    EXPECT_EQ(bus_read8(0x3C0005), 0x04u);
    EXPECT_EQ(bus_read16(0x300000), 0x3031u);
    bus_write8(0x400001, 0x77);
    bus_write16(0x3C0004, 0x9876);
    bus_write16(0x300010, 0x5566);
    const std::vector<device_call> expected = {
        {video_read, 0x3C0004, 0xA004},    {io_read, 0x300000, 0x30},         {io_read, 0x300001, 0x31},
        {palette_read, 0x400000, 0xC1A5},  {palette_write, 0x400000, 0xC177}, {video_write, 0x3C0004, 0x9876},
        {io_write, 0x300010, 0x55},        {io_write, 0x300011, 0x66},
    };
    EXPECT_EQ(device_calls, expected);
}

}  // namespace
