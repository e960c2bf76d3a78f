// Shared fixture: a 68000 at a known state over the flat test memory, and a
// runner for tables of single-instruction cases.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "m68k/interp/interp.h"
#include "m68k/interp/interp_internal.h"
#include "test_memory.h"

inline constexpr uint32_t code_base = 0x1000;
inline constexpr uint32_t ssp_base = 0x9000;
inline constexpr uint32_t usp_base = 0x8000;

// X N Z V C as bits 4-0.
inline constexpr uint32_t ccr_c = 1, ccr_v = 2, ccr_z = 4, ccr_n = 8, ccr_x = 16;

inline void reset_cpu(uint32_t model = interp_cpu_68000) {
    interp_init();
    test_memory_clear();
    std::memset(&interp_state, 0, sizeof interp_state);
    interp_set_cpu_type(model);
    interp_set_reg(interp_reg_sr, 0x2700);
    interp_set_reg(15, ssp_base);
    interp_set_reg(interp_reg_usp, usp_base);
    interp_set_reg(interp_reg_pc, code_base);
    // Vectors point at distinct handlers: vector v at 0x100000 + v * 0x100.
    for (uint32_t v = 1; v < 256; ++v) poke32(v * 4, 0x100000 + v * 0x100);
}

// User mode with the usual stacks, loaded in the runtime's hand-over order.
inline void enter_user_mode(uint32_t sr = 0x0000) {
    interp_set_reg(interp_reg_sr, sr);
    interp_set_reg(15, usp_base);
    interp_set_reg(interp_reg_isp, ssp_base);
}

inline void load_code(std::initializer_list<uint16_t> words, uint32_t at = code_base) {
    for (uint16_t w : words) {
        poke16(at, w);
        at += 2;
    }
}

inline uint32_t ccr() { return interp_get_reg(interp_reg_sr) & 0x1F; }
inline uint32_t reg(int r) { return interp_get_reg(r); }
inline void set_reg(int r, uint32_t v) { interp_set_reg(r, v); }
inline void set_ccr(uint32_t c) { interp_set_reg(interp_reg_sr, (interp_get_reg(interp_reg_sr) & ~0x1Fu) | c); }

// Data writes of the log (no reads).
inline std::vector<bus_access> writes() {
    std::vector<bus_access> w;
    for (const auto& a : bus_log)
        if (a.kind == 'w') w.push_back(a);
    return w;
}

enum : int { d0 = 0, d1, d2, d3, d4, d5, d6, d7, a0, a1, a2, a3, a4, a5, a6, a7, pc_reg = 16 };

struct reg_value {
    int reg;
    uint32_t value;
};
struct mem_value {
    uint32_t address;
    int size;
    uint32_t value;
};

// One instruction at code_base, run with a budget of 1.
struct cpu_case {
    const char* name;
    std::vector<uint16_t> code;
    std::vector<reg_value> regs_in;
    std::vector<mem_value> mem_in;
    uint32_t ccr_in;
    std::vector<reg_value> regs_out;  // pc_reg checks the program counter
    std::vector<mem_value> mem_out;
    int ccr_out;  // -1: not checked
    int clocks;   // -1: not checked
};

inline void poke(const mem_value& m) {
    if (m.size == 1) poke8(m.address, m.value);
    else if (m.size == 2) poke16(m.address, m.value);
    else poke32(m.address, m.value);
}
inline uint32_t peek(const mem_value& m) {
    return m.size == 1 ? peek8(m.address) : m.size == 2 ? flat_peek16(m.address) : peek32(m.address);
}

inline void run_case(const cpu_case& c) {
    SCOPED_TRACE(c.name);
    reset_cpu();
    uint32_t at = code_base;
    for (uint16_t w : c.code) {
        poke16(at, w);
        at += 2;
    }
    for (const auto& r : c.regs_in) set_reg(r.reg, r.value);
    for (const auto& m : c.mem_in) poke(m);
    set_ccr(c.ccr_in);
    int32_t used = interp_execute(1);
    for (const auto& r : c.regs_out) {
        EXPECT_EQ(reg(r.reg), r.value) << "register " << r.reg;
    }
    for (const auto& m : c.mem_out) {
        EXPECT_EQ(peek(m), m.value) << "memory at " << std::hex << m.address;
    }
    if (c.ccr_out >= 0) {
        EXPECT_EQ(ccr(), uint32_t(c.ccr_out)) << "ccr";
    }
    if (c.clocks >= 0) {
        EXPECT_EQ(used, c.clocks) << "clocks";
    }
}

inline void run_cases(const std::vector<cpu_case>& cases) {
    for (const auto& c : cases) run_case(c);
}
