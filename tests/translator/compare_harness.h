// Routines against the interpreter: the same start state run both ways,
// then every register, flag, work RAM byte and device write compared.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "device_doubles.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"

constexpr uint32_t compare_ram_size = 0x10000;  // work RAM from 0x100000

inline uint8_t* compare_ram() { return read_page_table[0x10]; }

// Where a run ended: registers, work RAM and the device writes.
struct compare_end {
    cpu_state_record cpu;
    uint8_t ram[compare_ram_size];
    std::vector<device_write> writes;
};
// Inline: the tests whose devices log otherwise never call it, and link no
// video_writes.
inline void compare_save(compare_end& out) {
    out.cpu = cpu_state;
    std::memcpy(out.ram, compare_ram(), sizeof out.ram);
    out.writes = video_writes;
}

// cpu_state cleared, then every register distinct (Dn holds n+1 in each
// byte, An points 0x100 bytes apart from 0x108000), supervisor mode,
// interrupts masked, the other stack pointer at 0x10E000.
void compare_start_registers();
// Work RAM filled so that neighbouring bytes and words differ.
void compare_fill_ram();

// Runs count instructions in the interpreter from cpu_state, adding their
// clocks to cpu_clock, and takes its state back.
void compare_interpret(uint64_t count);

// D0-D7, A0-A7 and XNZVC always agree; these as well where asked.
enum compare_extra : unsigned {
    compare_pc = 1,
    compare_other_sp = 2,
    compare_s = 4,
    compare_t = 8,
    compare_int_mask = 16,
};
// True when the data and address registers agreed.
bool compare_expect_registers(const cpu_state_record& native, const cpu_state_record& interpreted, unsigned extra);
void compare_expect_ram(const uint8_t* native, const uint8_t* interpreted);
// True when both made as many writes (the common ones are compared anyway).
bool compare_expect_writes(const std::vector<device_write>& native, const std::vector<device_write>& interpreted);
