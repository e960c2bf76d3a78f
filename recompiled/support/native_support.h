// What generated routines include: the CPU state, the memory map's inline
// accesses and the module's shared support functions.
#pragma once
#include <cstdint>

#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"

// Word and long accesses and the stack, each word through the page tables
// (the slow paths on a null page); a long is high word first.
uint16_t native_read16(uint32_t address);
uint32_t native_read32(uint32_t address);
void native_write16(uint32_t address, uint32_t value);
void native_write32(uint32_t address, uint32_t value);
void native_push32(uint32_t value);
uint32_t native_pop32();
// A return address (bits 24-31 clear): the same accesses as native_push32.
void native_push_return(uint32_t value);

// Decimal arithmetic on bytes: the low 8 bits of the result are the
// digits; X, N, Z (sticky), V and C are set.
uint32_t native_abcd(uint32_t source, uint32_t destination);
uint32_t native_sbcd(uint32_t source, uint32_t destination);

// Word division into a data register: false for a zero divisor, with the
// register and the flags untouched.
bool native_divu_w(uint16_t divisor, uint32_t& reg);
bool native_divs_w(int16_t divisor, uint32_t& reg);
bool native_divs_w_d2(int16_t divisor);

// Word shifts; the caller stores the low 16 bits of the result.
uint64_t native_asl_w(uint32_t value, uint32_t count);  // count 1 to 15
uint32_t native_asr_w(uint32_t value, uint32_t count);  // count 0 to 63

// The accesses routines make with their clock and instruction count kept in
// locals: inline on a mapped page, while the slow path stores both totals
// (which devices read) before the bus call. A long takes one page when both
// its words lie in it, otherwise two word accesses, high word first; the
// low-first form is MOVE.L and MOVEM.L to -(An).
uint8_t native_slow_read8(uint32_t address, int64_t clock, uint64_t count);
uint16_t native_slow_read16(uint32_t address, int64_t clock, uint64_t count);
uint32_t native_slow_read32(uint32_t address, int64_t clock, uint64_t count);
void native_slow_write8(uint32_t address, uint32_t value, int64_t clock, uint64_t count);
void native_slow_write16(uint32_t address, uint32_t value, int64_t clock, uint64_t count);
void native_slow_write32(uint32_t address, uint32_t value, int64_t clock, uint64_t count);
void native_slow_write32_low_first(uint32_t address, uint32_t value, int64_t clock, uint64_t count);

#define VX_ROUTINE_ACCESS [[gnu::always_inline]] inline

VX_ROUTINE_ACCESS uint32_t native_load8(uint32_t address, int64_t clock, uint64_t count) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]]
        return page[address & 0xFFFF];
    return native_slow_read8(address, clock, count);
}

VX_ROUTINE_ACCESS uint32_t native_load16(uint32_t address, int64_t clock, uint64_t count) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]]
        return page_load16(page, address & 0xFFFE);
    return native_slow_read16(address, clock, count);
}

VX_ROUTINE_ACCESS uint32_t native_load32(uint32_t address, int64_t clock, uint64_t count) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    uint32_t offset = address & 0xFFFE;
    if (page && offset != 0xFFFE) [[likely]]
        return page_load32(page, offset);
    return native_slow_read32(address, clock, count);
}

VX_ROUTINE_ACCESS void native_store8(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    uint8_t* page = write_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]] {
        page[address & 0xFFFF] = uint8_t(value);
        return;
    }
    native_slow_write8(address, value, clock, count);
}

VX_ROUTINE_ACCESS void native_store16(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    uint8_t* page = write_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]] {
        page_store16(page, address & 0xFFFE, value);
        return;
    }
    native_slow_write16(address, value, clock, count);
}

// Within one mapped page the order of the two words cannot be seen.
VX_ROUTINE_ACCESS bool native_store32_fast(uint32_t address, uint32_t value) {
    uint8_t* page = write_page_table[(address >> 16) & 0xFF];
    uint32_t offset = address & 0xFFFE;
    if (!page || offset == 0xFFFE) [[unlikely]]
        return false;
    page_store32(page, offset, value);
    return true;
}

VX_ROUTINE_ACCESS void native_store32(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    if (!native_store32_fast(address, value)) native_slow_write32(address, value, clock, count);
}

VX_ROUTINE_ACCESS void native_store32_low_first(uint32_t address, uint32_t value, int64_t clock, uint64_t count) {
    if (!native_store32_fast(address, value)) native_slow_write32_low_first(address, value, clock, count);
}

// The decimal, division and word-shift work on flags given by address, so
// routines pass their locals; the functions above pass the globals.
struct native_flags {
    uint8_t *x, *n, *z, *v, *c;
};

VX_ROUTINE_ACCESS void native_decimal_flags(native_flags f, uint32_t result, int32_t lo, bool carry) {
    *f.c = *f.x = carry ? 1 : 0;
    *f.v = uint8_t((~uint32_t(lo) & result) >> 7 & 1);
    *f.n = uint8_t(result >> 7 & 1);
    if (result != 0) *f.z = 0;
}

VX_ROUTINE_ACCESS uint32_t native_sbcd_on(uint32_t source, uint32_t destination, native_flags f) {
    int32_t lo = int32_t(destination & 0x0F) - int32_t(source & 0x0F) - *f.x;
    int32_t adjusted = uint32_t(lo) >= 10 ? lo - 6 : lo;
    int32_t r = adjusted + int32_t(destination & 0xF0) - int32_t(source & 0xF0);
    bool carry = uint32_t(r) >= 0x9A;
    if (carry) r += 0xA0;
    uint32_t result = uint32_t(r) & 0xFF;
    native_decimal_flags(f, result, lo, carry);
    return result;
}

VX_ROUTINE_ACCESS uint32_t native_abcd_on(uint32_t source, uint32_t destination, native_flags f) {
    int32_t lo = int32_t(source & 0x0F) + int32_t(destination & 0x0F) + *f.x;
    int32_t adjusted = lo < 10 ? lo : lo + 6;
    int32_t r = adjusted + int32_t(source & 0xF0) + int32_t(destination & 0xF0);
    bool carry = r >= 0x9A;
    if (carry) r -= 0xA0;
    uint32_t result = uint32_t(r) & 0xFF;
    native_decimal_flags(f, result, lo, carry);
    return result;
}

VX_ROUTINE_ACCESS void native_quotient(uint32_t* reg, native_flags f, uint32_t quotient, uint32_t remainder) {
    *reg = (remainder & 0xFFFF) << 16 | (quotient & 0xFFFF);
    *f.n = uint8_t(quotient >> 15 & 1);
    *f.z = (quotient & 0xFFFF) == 0 ? 1 : 0;
    *f.v = 0;
    *f.c = 0;
}

VX_ROUTINE_ACCESS bool native_divu_w_on(uint16_t divisor, uint32_t* reg, native_flags f) {
    if (divisor == 0) return false;
    uint32_t q = *reg / divisor;
    uint32_t r = *reg % divisor;
    if (q > 0xFFFF) {
        *f.v = 1;
        *f.c = 0;
        return true;
    }
    native_quotient(reg, f, q, r);
    return true;
}

VX_ROUTINE_ACCESS bool native_divs_w_on(int16_t divisor, uint32_t* reg, native_flags f) {
    if (divisor == 0) return false;
    int32_t dividend = int32_t(*reg);
    if (dividend == INT32_MIN && divisor == -1) {
        *f.v = 1;
        *f.c = 0;
        return true;
    }
    int32_t q = dividend / divisor;
    int32_t r = dividend - q * divisor;
    if (q < -32768 || q > 32767) {
        *f.v = 1;
        *f.c = 0;
        return true;
    }
    native_quotient(reg, f, uint32_t(q), uint32_t(r));
    return true;
}

VX_ROUTINE_ACCESS uint64_t native_asl_w_on(uint32_t value, uint32_t count, native_flags f) {
    uint64_t v = value & 0xFFFF;
    uint64_t w = v << count;
    *f.c = *f.x = uint8_t(w >> 16 & 1);
    uint32_t mask = (0xFFFFu << (15 - count)) & 0xFFFF;
    *f.v = (v & mask) != 0 && v < mask ? 1 : 0;
    *f.n = uint8_t(w >> 15 & 1);
    *f.z = (w & 0xFFFF) == 0 ? 1 : 0;
    return w;
}

VX_ROUTINE_ACCESS uint32_t native_asr_w_on(uint32_t value, uint32_t count, native_flags f) {
    int32_t v = int16_t(value & 0xFFFF);
    uint32_t result;
    if (count == 0) {
        *f.c = 0;
        result = value & 0xFFFF;
    } else if (count < 16) {
        result = uint32_t(v >> count) & 0xFFFF;
        *f.c = *f.x = uint8_t(uint32_t(v) >> (count - 1) & 1);
    } else {
        result = v < 0 ? 0xFFFF : 0;
        *f.c = *f.x = v < 0 ? 1 : 0;
    }
    *f.v = 0;
    *f.n = uint8_t(result >> 15 & 1);
    *f.z = result == 0 ? 1 : 0;
    return result;
}
