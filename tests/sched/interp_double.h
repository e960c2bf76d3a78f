#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct interp_double_state {
    int init_calls = 0;
    uint32_t cpu_type = 0;
    uint32_t regs[32] = {};
    std::vector<int> set_reg_order;
    std::vector<int32_t> budgets;
    std::vector<uint32_t> pcs;  // program counter after each executed instruction
    size_t next_pc = 0;
    int32_t clocks_per_call = 0;  // 0: use the whole budget
    int irq = 0;
    std::vector<int> irq_calls;
    int32_t stopped = 0;
    int end_slice_calls = 0;
    std::function<void()> on_execute;
};

extern interp_double_state interp_double;
void interp_double_reset();
