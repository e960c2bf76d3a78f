// The 68000's architectural state, shared by the runtime core and the
// recompiled routines, and the support routines they call.
#pragma once
#include <cstdint>

struct cpu_state_record {
    uint32_t cpu_d[8];
    uint32_t cpu_a[8];
    uint32_t cpu_other_sp;
    uint32_t cpu_pc;
    uint8_t cpu_x, cpu_n, cpu_z, cpu_v, cpu_c;
    uint8_t cpu_s, cpu_t, cpu_int_mask;
    uint8_t cpu_stopped;
    int64_t cpu_clock;
    int64_t run_target_clock;
    uint64_t native_instr_count;
};

extern cpu_state_record cpu_state;

// The fields by their own names: constant aliases, so an access compiles
// to a plain load or store of the record.
inline constexpr auto& cpu_d = cpu_state.cpu_d;
inline constexpr auto& cpu_a = cpu_state.cpu_a;
inline constexpr auto& cpu_other_sp = cpu_state.cpu_other_sp;
inline constexpr auto& cpu_pc = cpu_state.cpu_pc;
inline constexpr auto& cpu_x = cpu_state.cpu_x;
inline constexpr auto& cpu_n = cpu_state.cpu_n;
inline constexpr auto& cpu_z = cpu_state.cpu_z;
inline constexpr auto& cpu_v = cpu_state.cpu_v;
inline constexpr auto& cpu_c = cpu_state.cpu_c;
inline constexpr auto& cpu_s = cpu_state.cpu_s;
inline constexpr auto& cpu_t = cpu_state.cpu_t;
inline constexpr auto& cpu_int_mask = cpu_state.cpu_int_mask;
inline constexpr auto& cpu_stopped = cpu_state.cpu_stopped;
inline constexpr auto& cpu_clock = cpu_state.cpu_clock;
inline constexpr auto& run_target_clock = cpu_state.run_target_clock;
inline constexpr auto& native_instr_count = cpu_state.native_instr_count;

uint16_t compose_sr();
void cpu_reset();
void set_sr(uint32_t value);
void take_exception(uint32_t vector, uint32_t return_pc);
[[noreturn]] void fatal(uint32_t pc);

// The pieces of an exception entry that interrupts share: the frame (return
// address, then the old status register) below sp, and a long read as two
// words, high first, through the tables or the word slow path.
void push_exception_frame(uint32_t sp, uint32_t return_pc, uint16_t sr);
uint32_t cpu_read_long(uint32_t address);
