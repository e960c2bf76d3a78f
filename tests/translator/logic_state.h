// The state every case of logic_cases.s starts from: registers with values
// at the edges that logic and MOVEM care about, work RAM filled with a
// pattern, and a stack whose longs are all even addresses.
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"

constexpr uint32_t logic_stack_top = 0x10F000;
constexpr uint32_t logic_return = 0x001300;

inline uint8_t* logic_ram() { return read_page_table[0x10]; }

inline void logic_start_state(uint32_t pc, bool flags_set) {
    cpu_state = cpu_state_record{};
    const uint32_t d[8] = {6, 0x8001, 0x12345678, 0xFFFF8000, 0x7F, 0x80000000, 0, 0xFF00FF80};
    const uint32_t a[8] = {0x108000, 0x3C0010, 0x108201, 0x10FFFE, 0x01120002, 0x108501, 0x108600,
                           logic_stack_top - 4};
    std::memcpy(cpu_d, d, sizeof d);
    std::memcpy(cpu_a, a, sizeof a);
    cpu_other_sp = 0x10E000;
    cpu_s = 1;
    cpu_int_mask = 7;
    cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = flags_set ? 1 : 0;
    cpu_pc = pc;
    uint8_t* ram = logic_ram();
    for (uint32_t k = 0; k < 0x10000; k++) ram[k] = uint8_t(k * 7 + (k >> 8));
    for (uint32_t k = logic_stack_top & 0xFFFF; k < (logic_stack_top & 0xFFFF) + 0x100; k += 2) {
        ram[k] = 0x00;
        ram[k + 1] = 0x10;
    }
    mem_write16(logic_stack_top - 4, logic_return >> 16);
    mem_write16(logic_stack_top - 2, logic_return & 0xFFFF);
}
