/*
 * Gives recompiled routines out-of-line memory, stack and arithmetic helpers that work on the
 * global CPU state. Long accesses are split into two word accesses. The arithmetic wrappers hand
 * pointers to the global flags to the inline versions, which routines can also call with local
 * flags. The slow accesses first publish the caller's clock and instruction count, then go through
 * the memory functions, so the globals are current when a device is reached.
 */
#include "recompiled/support/native_support.h"

uint16_t native_read16(uint32_t address) { return mem_read16(address); }

uint32_t native_read32(uint32_t address) {
    // A separate statement fixes the order: within one expression the two reads could happen
    // either way round.
    uint32_t high = mem_read16(address);
    return high << 16 | mem_read16(address + 2);
}

void native_write16(uint32_t address, uint32_t value) { mem_write16(address, value & 0xFFFF); }

void native_write32(uint32_t address, uint32_t value) {
    mem_write16(address, value >> 16);
    mem_write16(address + 2, value & 0xFFFF);
}

void native_push32(uint32_t value) {
    uint32_t sp = cpu_a[7] - 4;
    // A7 already holds the new value when the writes run. From 0x1000 it becomes 0xFFC, with the
    // high word there and the low word at 0xFFE.
    cpu_a[7] = sp;
    mem_write16(sp, value >> 16);
    mem_write16(sp + 2, value & 0xFFFF);
}

uint32_t native_pop32() {
    uint32_t sp = cpu_a[7];
    uint32_t value = native_read32(sp);
    cpu_a[7] = sp + 4;
    return value;
}

void native_push_return(uint32_t value) { native_push32(value & 0xFFFFFF); }

namespace {
// The order must follow the fields of native_flags; all five are plain byte pointers, so a swap
// would still compile.
native_flags global_flags() { return {&cpu_x, &cpu_n, &cpu_z, &cpu_v, &cpu_c}; }
}  // namespace

uint32_t native_sbcd(uint32_t source, uint32_t destination) {
    return native_sbcd_on(source, destination, global_flags());
}

uint32_t native_abcd(uint32_t source, uint32_t destination) {
    return native_abcd_on(source, destination, global_flags());
}

bool native_divu_w(uint16_t divisor, uint32_t& reg) { return native_divu_w_on(divisor, &reg, global_flags()); }
bool native_divs_w(int16_t divisor, uint32_t& reg) { return native_divs_w_on(divisor, &reg, global_flags()); }
bool native_divs_w_d2(int16_t divisor) { return native_divs_w(divisor, cpu_d[2]); }

// The V mask is built with a shift by 15 - count, so a count above 15 would make that shift
// undefined.
uint64_t native_asl_w(uint32_t value, uint32_t count) { return native_asl_w_on(value, count, global_flags()); }
uint32_t native_asr_w(uint32_t value, uint32_t count) { return native_asr_w_on(value, count, global_flags()); }

// The slow paths of routines: the totals first, for the devices that read
// them, then each word through the live tables, its own lookup each.
namespace {
// Both arguments are absolute totals that replace the globals, not amounts to add.
void store_totals(int64_t clock, uint64_t count) {
    cpu_clock = clock;
    native_instr_count = count;
}
}  // namespace

uint8_t native_slow_read8(uint32_t address, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    return mem_read8(address);
}

uint16_t native_slow_read16(uint32_t address, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    return mem_read16(address);
}

uint32_t native_slow_read32(uint32_t address, int64_t clock, uint64_t count) {
    // Stored once, so both word reads see the same clock.
    store_totals(clock, count);
    return native_read32(address);
}

void native_slow_write8(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    mem_write8(address, value);
}

void native_slow_write16(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    native_write16(address, value);
}

void native_slow_write32(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    native_write32(address, value);
}

void native_slow_write32_low_first(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    store_totals(clock, count);
    // For 0x12345678 at 0x100, 0x5678 goes to 0x102 before 0x1234 goes to 0x100.
    mem_write16(address + 2, value & 0xFFFF);
    mem_write16(address, value >> 16);
}
