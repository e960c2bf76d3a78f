// The table-driven 68000-family interpreter: host interface.
#pragma once
#include <cstdint>

enum interp_register : int {
    interp_reg_d0 = 0, interp_reg_a0 = 8, interp_reg_pc = 16, interp_reg_sr = 17,
    interp_reg_sp = 18, interp_reg_usp = 19, interp_reg_isp = 20, interp_reg_msp = 21,
    interp_reg_sfc = 22, interp_reg_dfc = 23, interp_reg_vbr = 24, interp_reg_cacr = 25,
    interp_reg_caar = 26, interp_reg_prev_pc = 29, interp_reg_ir = 30, interp_reg_cpu_type = 31,
};

void interp_init();
void interp_set_cpu_type(uint32_t cpu_model);
void interp_set_reg(int reg, uint32_t value);
uint32_t interp_get_reg(int reg);
int32_t interp_execute(int32_t budget);
int interp_set_irq(int level);  // returns the previous level
int32_t interp_is_stopped();
void interp_set_stopped();
void interp_clear_stopped();
void interp_end_slice();
