// The table-driven 68000-family interpreter: host interface.
// One global CPU; the runtime core moves the CPU state in and out through
// the register interface and runs it with interp_execute. All memory goes
// through the interp_read*/interp_write*/interp_fetch* entry points of
// runtime/memory_map.h.
#pragma once
#include <cstdint>

enum interp_register : int {
    interp_reg_d0 = 0, interp_reg_a0 = 8, interp_reg_pc = 16, interp_reg_sr = 17,
    interp_reg_sp = 18, interp_reg_usp = 19, interp_reg_isp = 20, interp_reg_msp = 21,
    interp_reg_sfc = 22, interp_reg_dfc = 23, interp_reg_vbr = 24, interp_reg_cacr = 25,
    interp_reg_caar = 26, interp_reg_prev_pc = 29, interp_reg_ir = 30, interp_reg_cpu_type = 31,
};

// CPU models of interp_set_cpu_type; the runtime uses the 68000 only.
enum interp_cpu_model : uint32_t {
    interp_cpu_68000 = 1, interp_cpu_68010 = 2, interp_cpu_68ec020 = 3, interp_cpu_68020 = 4,
    interp_cpu_68ec030 = 5, interp_cpu_68030 = 6, interp_cpu_68ec040 = 7, interp_cpu_68lc040 = 8,
    interp_cpu_68040 = 9, interp_cpu_scc68070 = 10,
};

// Builds the opcode tables on the first call; later calls do nothing.
void interp_init();
// Selects a model (1 to 10); any other number changes nothing.
void interp_set_cpu_type(uint32_t cpu_model);
// Register 17 (SR) is written without moving a stack pointer, so write it
// before the stack pointers.
void interp_set_reg(int reg, uint32_t value);
uint32_t interp_get_reg(int reg);
// Registers 0 to 15 (D0-D7, A0-A7 with A7 the active stack pointer) in one
// call, as sixteen interp_get_reg/interp_set_reg calls would move them: the
// runtime moves them on every hand-over.
void interp_get_regs(uint32_t regs[16]);
void interp_set_regs(const uint32_t regs[16]);
// Runs at least one instruction (unless stopped) until the budget is used;
// returns the clocks used, which may exceed the budget.
int32_t interp_execute(int32_t budget);
// Sets the requested interrupt level 0 to 7 (a rise to 7 latches a
// non-maskable interrupt); returns the previous level.
int interp_set_irq(int level);
int32_t interp_is_stopped();
void interp_set_stopped();
void interp_clear_stopped();
// Ends the running interp_execute after the instruction in progress.
void interp_end_slice();
