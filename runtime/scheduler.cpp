/*
 * Advances the emulated 68000 to a target clock, calling recompiled routines where one starts at
 * the current pc and interpreting the rest. run_until takes a due interrupt, looks up cpu_pc with
 * find_routine and, when nothing is found or interp_only is set, goes through miss_path, which
 * lends the registers to the interpreter and takes them back. While interp_owns_cpu is 1 the
 * interpreter's registers are the live ones, otherwise cpu_state's are. register_entry_table has
 * to run first, as it fills the lookup tables and starts the interpreter.
 */
#include "runtime/scheduler.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/verify.h"

// Bit n stands for interrupt level n + 1, so a value of 5 means that levels 1 and 3 are waiting.
uint8_t pending_irq;
int32_t interp_only;
int32_t verify_mode;
uint8_t interp_owns_cpu;
uint64_t native_block_count;
uint64_t interp_instr_count;

// One slot per even address: an index is the address less its range's base, halved, so 0xC00010 is
// system slot 8.
static constexpr uint32_t low_slots = 524288;
static constexpr uint32_t banked_slots = 524288;
static constexpr uint32_t system_slots = 65536;
static constexpr int32_t interp_slice_clocks = 100000;

static recompiled_routine** entry_lookup_low;
static recompiled_routine** entry_lookup_banked;
static recompiled_routine** entry_lookup_system;

static recompiled_routine** alloc_lookup(uint32_t slots) {
    return static_cast<recompiled_routine**>(calloc(slots, sizeof(recompiled_routine*)));
}

// A table that cannot be allocated stays null, and code in its range is then interpreted.
// Addresses outside the three ranges are skipped; of two entries for one slot the later wins.
void register_entry_table(const entry_point* entries, uint64_t count, int32_t interp_only_flag) {
    entry_lookup_low = alloc_lookup(low_slots);
    entry_lookup_banked = alloc_lookup(banked_slots);
    entry_lookup_system = alloc_lookup(system_slots);
    miss_bitmap = static_cast<uint8_t*>(calloc(miss_bitmap_bytes, 1));
    interp_only = interp_only_flag;
    for (uint64_t i = 0; i < count; i++) {
        uint32_t a = entries[i].address;
        recompiled_routine** slot = nullptr;
        if (a <= 0x0FFFFF) {
            if (entry_lookup_low) slot = &entry_lookup_low[a >> 1];
        } else if (a >= 0x200000 && a <= 0x2FFFFF) {
            if (entry_lookup_banked) slot = &entry_lookup_banked[(a - 0x200000) >> 1];
        } else if (a >= 0xC00000 && a <= 0xC1FFFF) {
            if (entry_lookup_system) slot = &entry_lookup_system[(a - 0xC00000) >> 1];
        }
        if (slot) *slot = entries[i].routine;
    }
    interp_init();
    interp_set_cpu_type(1);
}

void set_verify_mode(int32_t on) { verify_mode = on; }

recompiled_routine* find_routine(uint32_t pc) {
    if (pc & 1) return nullptr;
    if (pc <= 0x0FFFFF) return entry_lookup_low ? entry_lookup_low[pc >> 1] : nullptr;
    // The subtraction is unsigned, so one comparison covers both ends: 0x1FFFFE wraps to
    // 0xFFFFFFFE and fails.
    if (pc - 0x200000 <= 0xFFFFF) {
        // The table describes the window at bank offset 0 only; under any other offset its code is
        // interpreted.
        if (program_bank_offset != 0 || !entry_lookup_banked) return nullptr;
        return entry_lookup_banked[(pc - 0x200000) >> 1];
    }
    if (pc - 0xC00000 <= 0x1FFFF) return entry_lookup_system ? entry_lookup_system[(pc - 0xC00000) >> 1] : nullptr;
    return nullptr;
}

int highest_irq_level() {
    if (pending_irq & 4) return 3;
    if (pending_irq & 2) return 2;
    if (pending_irq & 1) return 1;
    return 0;
}

static void enter_interrupt(int level) {
    cpu_stopped = 0;
    uint16_t old = compose_sr();
    // Clears trace, sets supervisor mode and raises the mask to this level, so the same request is
    // not entered again at once. An old value of 0x2004 at level 3 becomes 0x2304.
    set_sr((old & 0x58FFu) | (uint32_t(level) << 8) | 0x2000u);
    // Comes after set_sr, so that a7 is the supervisor stack, and saves the status from before the
    // change.
    push_exception_frame(cpu_a[7], cpu_pc, old);
    // The autovectors: level 1 reads its handler's address from 0x64, level 3 from 0x6C.
    cpu_pc = cpu_read_long(0x60 + 4 * uint32_t(level));
    cpu_clock += 44;
}

// The registers as the miss path last took them back (every field of
// cpu_state before cpu_stopped). While cpu_state still holds exactly these,
// the interpreter holds them too, and the next miss loads only the stopped
// state and the interrupt level: under --interp the full load was a tenth
// of the interpreter's time. Anything else that runs the interpreter loads
// it through push_state_to_interp, which forgets the copy.
static constexpr size_t handed_bytes = offsetof(cpu_state_record, cpu_stopped);
static unsigned char interp_registers_copy[handed_bytes];
static bool interp_copy_valid;

static void load_interp_registers() {
    // The status goes in first, because its supervisor bit decides which stack pointer a7 is.
    interp_set_reg(interp_reg_sr, compose_sr());
    uint32_t regs[16];
    std::memcpy(regs, cpu_d, sizeof cpu_d);
    std::memcpy(regs + 8, cpu_a, sizeof cpu_a);
    interp_set_regs(regs);
    interp_set_reg(cpu_s ? interp_reg_usp : interp_reg_isp, cpu_other_sp);
    interp_set_reg(interp_reg_pc, cpu_pc);
}

static void finish_hand_over() {
    if (cpu_stopped)
        interp_set_stopped();
    else
        interp_clear_stopped();
    interp_owns_cpu = 1;
    interp_set_irq(highest_irq_level());
}

void push_state_to_interp() {
    interp_copy_valid = false;
    load_interp_registers();
    finish_hand_over();
}

void pull_state_from_interp() {
    interp_owns_cpu = 0;
    uint32_t sr = interp_get_reg(interp_reg_sr);
    cpu_s = (sr >> 13) & 1;
    cpu_t = (sr >> 15) & 1;
    cpu_int_mask = (sr >> 8) & 7;
    cpu_x = (sr >> 4) & 1;
    cpu_n = (sr >> 3) & 1;
    cpu_z = (sr >> 2) & 1;
    cpu_v = (sr >> 1) & 1;
    cpu_c = sr & 1;
    uint32_t regs[16];
    interp_get_regs(regs);
    std::memcpy(cpu_d, regs, sizeof cpu_d);
    std::memcpy(cpu_a, regs + 8, sizeof cpu_a);
    // Relies on cpu_s as unpacked above: in supervisor mode the pointer not in a7 is the user one,
    // otherwise the supervisor one.
    cpu_other_sp = interp_get_reg(cpu_s ? interp_reg_usp : interp_reg_isp);
    cpu_pc = interp_get_reg(interp_reg_pc);
    cpu_stopped = interp_is_stopped() ? 1 : 0;
}

static void hand_over_to_interp() {
    if (!interp_copy_valid || std::memcmp(&cpu_state, interp_registers_copy, handed_bytes) != 0)
        load_interp_registers();
    finish_hand_over();
}

static void take_back_from_interp() {
    pull_state_from_interp();
    std::memcpy(interp_registers_copy, &cpu_state, handed_bytes);
    interp_copy_valid = true;
}

static void miss_path() {
    hand_over_to_interp();
    if (interp_only) {
        while (cpu_clock < run_target_clock && !interp_is_stopped()) {
            int64_t left = run_target_clock - cpu_clock;
            // Capped before the cast to 32 bits. A target 250000 clocks away takes slices of about
            // 100000, 100000 and 50000.
            int32_t budget = left < interp_slice_clocks ? int32_t(left) : interp_slice_clocks;
            cpu_clock += interp_execute(budget);
        }
    } else {
        uint32_t start = cpu_pc;
        record_miss(start);
        uint64_t counted = interp_instr_count;
        if (cpu_clock < run_target_clock) {
            // From prev = 0x1000, a next pc up to 0x100A counts as straight on, while 0x100C or
            // 0x0FFE is recorded, unless a routine starts there and ends the loop.
            uint32_t prev = start;
            for (;;) {
                if (interp_is_stopped()) break;
                cpu_clock += interp_execute(1);
                interp_instr_count++;
                uint32_t p = interp_get_reg(interp_reg_pc);
                if (find_routine(p)) break;
                // Short forward steps are straight-line code; anything else
                // is a place the translator should have started a routine.
                if (p < prev || p > uint32_t(prev + 10)) record_miss(p);
                prev = p;
                if (cpu_clock >= run_target_clock) break;
            }
        }
        // All instructions of this stay are credited to the address where it began.
        profile_add(start, interp_instr_count - counted);
    }
    take_back_from_interp();
}

void run_until(int64_t target) {
    // The loops test this shared value and not the parameter, so lower_run_target can shorten a
    // run in progress.
    run_target_clock = target;
    while (cpu_clock < run_target_clock) {
        int level = highest_irq_level();
        // Has to come before the stopped test: an interrupt above the mask wakes a stopped CPU,
        // which would otherwise sleep on to the target.
        if (level > cpu_int_mask) enter_interrupt(level);
        if (cpu_stopped) {
            cpu_clock = run_target_clock;
            return;
        }
        if (!interp_only) {
            recompiled_routine* routine = find_routine(cpu_pc);
            if (routine) {
                if (verify_mode)
                    verified_call(routine);
                else
                    routine();
                native_block_count++;
                continue;
            }
        }
        miss_path();
    }
}

void lower_run_target(int64_t clock) {
    if (clock < run_target_clock) {
        run_target_clock = clock;
        // A slice already started would otherwise use up its old budget and run past the new
        // target.
        if (interp_owns_cpu) interp_end_slice();
    }
}

// Nothing is needed while the interpreter is idle, since finish_hand_over passes the current level
// at the next hand-over.
void refresh_interp_irq() {
    if (interp_owns_cpu) interp_set_irq(highest_irq_level());
}
