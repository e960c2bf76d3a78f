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
