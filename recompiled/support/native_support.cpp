#include "recompiled/support/native_support.h"

uint16_t native_read16(uint32_t address) { return mem_read16(address); }

uint32_t native_read32(uint32_t address) {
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

static void decimal_flags(uint32_t result, int32_t lo, bool carry) {
    cpu_c = cpu_x = carry ? 1 : 0;
    cpu_v = uint8_t((~uint32_t(lo) & result) >> 7 & 1);
    cpu_n = uint8_t(result >> 7 & 1);
    if (result != 0) cpu_z = 0;
}

uint32_t native_sbcd(uint32_t source, uint32_t destination) {
    int32_t lo = int32_t(destination & 0x0F) - int32_t(source & 0x0F) - cpu_x;
    int32_t adjusted = uint32_t(lo) >= 10 ? lo - 6 : lo;
    int32_t r = adjusted + int32_t(destination & 0xF0) - int32_t(source & 0xF0);
    bool carry = uint32_t(r) >= 0x9A;
    if (carry) r += 0xA0;
    uint32_t result = uint32_t(r) & 0xFF;
    decimal_flags(result, lo, carry);
    return result;
}

uint32_t native_abcd(uint32_t source, uint32_t destination) {
    int32_t lo = int32_t(source & 0x0F) + int32_t(destination & 0x0F) + cpu_x;
    int32_t adjusted = lo < 10 ? lo : lo + 6;
    int32_t r = adjusted + int32_t(source & 0xF0) + int32_t(destination & 0xF0);
    bool carry = r >= 0x9A;
    if (carry) r -= 0xA0;
    uint32_t result = uint32_t(r) & 0xFF;
    decimal_flags(result, lo, carry);
    return result;
}

static void quotient_flags(uint32_t& reg, uint32_t quotient, uint32_t remainder) {
    reg = (remainder & 0xFFFF) << 16 | (quotient & 0xFFFF);
    cpu_n = uint8_t(quotient >> 15 & 1);
    cpu_z = (quotient & 0xFFFF) == 0 ? 1 : 0;
    cpu_v = 0;
    cpu_c = 0;
}

bool native_divu_w(uint16_t divisor, uint32_t& reg) {
    if (divisor == 0) return false;
    uint32_t q = reg / divisor;
    uint32_t r = reg % divisor;
    if (q > 0xFFFF) {
        cpu_v = 1;
        cpu_c = 0;
        return true;
    }
    quotient_flags(reg, q, r);
    return true;
}

bool native_divs_w(int16_t divisor, uint32_t& reg) {
    if (divisor == 0) return false;
    int32_t dividend = int32_t(reg);
    if (dividend == INT32_MIN && divisor == -1) {
        cpu_v = 1;
        cpu_c = 0;
        return true;
    }
    int32_t q = dividend / divisor;
    int32_t r = dividend - q * divisor;
    if (q < -32768 || q > 32767) {
        cpu_v = 1;
        cpu_c = 0;
        return true;
    }
    quotient_flags(reg, uint32_t(q), uint32_t(r));
    return true;
}

bool native_divs_w_d2(int16_t divisor) { return native_divs_w(divisor, cpu_d[2]); }

uint64_t native_asl_w(uint32_t value, uint32_t count) {
    uint64_t v = value & 0xFFFF;
    uint64_t w = v << count;
    cpu_c = cpu_x = uint8_t(w >> 16 & 1);
    uint32_t mask = (0xFFFFu << (15 - count)) & 0xFFFF;
    cpu_v = (v & mask) != 0 && v < mask ? 1 : 0;
    cpu_n = uint8_t(w >> 15 & 1);
    cpu_z = (w & 0xFFFF) == 0 ? 1 : 0;
    return w;
}

uint32_t native_asr_w(uint32_t value, uint32_t count) {
    int32_t v = int16_t(value & 0xFFFF);
    uint32_t result;
    if (count == 0) {
        cpu_c = 0;
        result = value & 0xFFFF;
    } else if (count < 16) {
        result = uint32_t(v >> count) & 0xFFFF;
        cpu_c = cpu_x = uint8_t(uint32_t(v) >> (count - 1) & 1);
    } else {
        result = v < 0 ? 0xFFFF : 0;
        cpu_c = cpu_x = v < 0 ? 1 : 0;
    }
    cpu_v = 0;
    cpu_n = uint8_t(result >> 15 & 1);
    cpu_z = result == 0 ? 1 : 0;
    return result;
}
