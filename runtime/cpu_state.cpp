/*
 * Holds the one 68000 register record and the operations on it that take more than a field access:
 * reset, packing and unpacking the status register, and exception entry. The active stack pointer
 * sits in cpu_a[7] and the idle one in cpu_other_sp, with cpu_s telling which mode is active, so a
 * mode change has to swap the pair as well. Vectors and stack frames go through the memory map,
 * which must be built before a reset or an exception.
 */
#include "runtime/cpu_state.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "runtime/memory_map.h"

cpu_state_record cpu_state;

// Recompiled routines address the flag bytes as one run behind cpu_pc.
static_assert(offsetof(cpu_state_record, cpu_x) == offsetof(cpu_state_record, cpu_pc) + 4);
static_assert(offsetof(cpu_state_record, cpu_n) == offsetof(cpu_state_record, cpu_x) + 1);
static_assert(offsetof(cpu_state_record, cpu_z) == offsetof(cpu_state_record, cpu_x) + 2);
static_assert(offsetof(cpu_state_record, cpu_v) == offsetof(cpu_state_record, cpu_x) + 3);
static_assert(offsetof(cpu_state_record, cpu_c) == offsetof(cpu_state_record, cpu_x) + 4);
static_assert(offsetof(cpu_state_record, cpu_s) == offsetof(cpu_state_record, cpu_x) + 5);
static_assert(offsetof(cpu_state_record, cpu_t) == offsetof(cpu_state_record, cpu_x) + 6);
static_assert(offsetof(cpu_state_record, cpu_int_mask) == offsetof(cpu_state_record, cpu_x) + 7);
static_assert(offsetof(cpu_state_record, cpu_stopped) == offsetof(cpu_state_record, cpu_x) + 8);

uint32_t cpu_read_long(uint32_t address) {
    // Read in its own statement because the operands of | have no fixed evaluation order.
    uint32_t high = mem_read16(address);
    return high << 16 | mem_read16(address + 2);
}

// The flags are shifted in unmasked, so each must hold exactly 0 or 1; just the interrupt mask is
// cut to its three bits. After a reset, S = 1 and mask 7 give 0x2700.
uint16_t compose_sr() {
    return static_cast<uint16_t>(cpu_t << 15 | cpu_s << 13 | (cpu_int_mask & 7) << 8 | cpu_x << 4 | cpu_n << 3 |
                                 cpu_z << 2 | cpu_v << 1 | cpu_c);
}

// Leaves cpu_clock alone, so emulated time runs on across a watchdog reset.
void cpu_reset() {
    for (int i = 0; i < 8; i++) {
        cpu_d[i] = 0;
        cpu_a[i] = 0;
    }
    cpu_other_sp = 0;
    cpu_pc = 0;
    cpu_x = cpu_n = cpu_z = cpu_v = cpu_c = 0;
    cpu_t = 0;
    cpu_stopped = 0;
    cpu_s = 1;
    cpu_int_mask = 7;
    // The initial stack pointer and program counter come through page 0, so the vector page must
    // already be selected.
    cpu_a[7] = cpu_read_long(0);
    cpu_pc = cpu_read_long(4);
}

void set_sr(uint32_t value) {
    uint8_t s = (value >> 13) & 1;
    // The stack pointers trade places on a real mode change only; swapping on every write would
    // activate the wrong stack.
    if (s != cpu_s) {
        uint32_t sp = cpu_a[7];
        cpu_a[7] = cpu_other_sp;
        cpu_other_sp = sp;
        cpu_s = s;
    }
    cpu_t = (value >> 15) & 1;
    cpu_int_mask = (value >> 8) & 7;
    cpu_x = (value >> 4) & 1;
    cpu_n = (value >> 3) & 1;
    cpu_z = (value >> 2) & 1;
    cpu_v = (value >> 1) & 1;
    cpu_c = value & 1;
}

void take_exception(uint32_t vector, uint32_t return_pc) {
    // Packed before S and T change, so the frame keeps the interrupted mode. Vector 32, for
    // example, then loads cpu_pc from address 0x80.
    uint16_t old = compose_sr();
    uint32_t sp;
    if (cpu_s) {
        sp = cpu_a[7];
    } else {
        // Coming from user mode, the frame goes on the supervisor stack and the user pointer is
        // parked.
        sp = cpu_other_sp;
        cpu_other_sp = cpu_a[7];
        cpu_s = 1;
    }
    cpu_t = 0;
    push_exception_frame(sp, return_pc, old);
    cpu_pc = cpu_read_long(vector * 4);
    cpu_clock += 34;
}

// Takes the supervisor stack pointer and leaves cpu_a[7] six bytes lower: from 0x1000, the return
// address lands at 0xFFC and SR at 0xFFA.
void push_exception_frame(uint32_t sp, uint32_t return_pc, uint16_t sr) {
    cpu_a[7] = sp - 4;
    mem_write16(sp - 4, return_pc >> 16);
    mem_write16(sp - 2, return_pc & 0xFFFF);
    cpu_a[7] = sp - 6;
    mem_write16(sp - 6, sr);
}

void fatal(uint32_t pc) {
    std::fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", pc);
    std::abort();
}
