/*
 * Sets registers and work RAM to a fixed start, runs the interpreter for a number of instructions
 * and compares two saved end states. The caller prepares the state, calls the routine and saves,
 * then prepares the same state again and interprets as many instructions as the routine counted.
 */
#include "compare_harness.h"

#include <gtest/gtest.h>

#include "m68k/interp/interp.h"
#include "runtime/scheduler.h"

void compare_start_registers() {
    cpu_state = cpu_state_record{};
    for (int k = 0; k < 8; k++) {
        cpu_d[k] = 0x01010101u * uint32_t(k + 1);
        cpu_a[k] = 0x108000u + 0x100u * uint32_t(k);
    }
    cpu_other_sp = 0x10E000;
    cpu_s = 1;
    cpu_int_mask = 7;
}

void compare_fill_ram() {
    uint8_t* ram = compare_ram();
    // As 7 is odd, each 256-byte page holds every byte value once, and k >> 8 shifts the pattern
    // from page to page: byte 0 is 0, byte $100 is 1.
    for (uint32_t k = 0; k < compare_ram_size; k++) ram[k] = uint8_t(k * 7 + (k >> 8));
}

void compare_interpret(uint64_t count) {
    push_state_to_interp();
    // Each step's clocks are added here so that cpu_clock can be compared with the routine's.
    for (uint64_t k = 0; k < count; k++) cpu_clock += interp_execute(1);
    pull_state_from_interp();
}

bool compare_expect_registers(const cpu_state_record& native, const cpu_state_record& interpreted, unsigned extra) {
    // Only the D and A registers decide the result; a differing flag or extra field fails the test
    // but can still return true.
    bool same = true;
    for (int k = 0; k < 8; k++) {
        same &= native.cpu_d[k] == interpreted.cpu_d[k];
        same &= native.cpu_a[k] == interpreted.cpu_a[k];
        EXPECT_EQ(native.cpu_d[k], interpreted.cpu_d[k]) << "D" << k;
        EXPECT_EQ(native.cpu_a[k], interpreted.cpu_a[k]) << "A" << k;
    }
    EXPECT_EQ(native.cpu_x, interpreted.cpu_x);
    EXPECT_EQ(native.cpu_n, interpreted.cpu_n);
    EXPECT_EQ(native.cpu_z, interpreted.cpu_z);
    EXPECT_EQ(native.cpu_v, interpreted.cpu_v);
    EXPECT_EQ(native.cpu_c, interpreted.cpu_c);
    if (extra & compare_pc) {
        EXPECT_EQ(native.cpu_pc, interpreted.cpu_pc);
    }
    if (extra & compare_other_sp) {
        EXPECT_EQ(native.cpu_other_sp, interpreted.cpu_other_sp);
    }
    if (extra & compare_s) {
        EXPECT_EQ(native.cpu_s, interpreted.cpu_s);
    }
    if (extra & compare_t) {
        EXPECT_EQ(native.cpu_t, interpreted.cpu_t);
    }
    if (extra & compare_int_mask) {
        EXPECT_EQ(native.cpu_int_mask, interpreted.cpu_int_mask);
    }
    return same;
}

void compare_expect_ram(const uint8_t* native, const uint8_t* interpreted) {
    for (uint32_t k = 0; k < compare_ram_size; k++) {
        if (native[k] != interpreted[k]) {
            ADD_FAILURE() << "work RAM differs first at " << std::hex << 0x100000 + k;
            return;
        }
    }
}

bool compare_expect_writes(const std::vector<device_write>& native, const std::vector<device_write>& interpreted) {
    EXPECT_EQ(native.size(), interpreted.size());
    // Stops at the shorter list; the result reports equal lengths, not equal contents.
    for (size_t k = 0; k < native.size() && k < interpreted.size(); k++) {
        EXPECT_EQ(native[k].address, interpreted[k].address) << "write " << k;
        EXPECT_EQ(native[k].value, interpreted[k].value) << "write " << k;
    }
    return native.size() == interpreted.size();
}
