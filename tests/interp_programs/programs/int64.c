/* 64-bit arithmetic: additions with carry, subtractions, constant shifts,
   comparisons and a 64 x 64 multiply built from 32-bit halves. */
static uint64_t mul64(uint64_t a, uint64_t b) {
    uint32_t a0 = (uint32_t)a, a1 = (uint32_t)(a >> 32);
    uint32_t b0 = (uint32_t)b, b1 = (uint32_t)(b >> 32);
    /* 32 x 32 -> 64 from 16-bit pieces. */
    uint32_t al = a0 & 0xFFFF, ah = a0 >> 16, bl = b0 & 0xFFFF, bh = b0 >> 16;
    uint64_t low = (uint64_t)(al * bl) + ((uint64_t)(ah * bl) << 16) + ((uint64_t)(al * bh) << 16) +
                   ((uint64_t)(ah * bh) << 32);
    return low + ((uint64_t)(a0 * b1 + a1 * b0) << 32);
}

uint32_t compute(void) {
    uint64_t x = 0x0123456789ABCDEFull, acc = 0;
    int64_t s = -5;
    for (int i = 0; i < 400; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        acc += x;
        acc -= x >> 3;
        acc = mul64(acc, 0x9E3779B97F4A7C15ull) + (uint64_t)i;
        s = s + s + s + (int64_t)(acc >> 60) - 7;
        if (s > 1000000000000ll || s < -1000000000000ll) s >>= 5;
        if ((int64_t)acc < 0) acc = ~acc;
    }
    return (uint32_t)acc ^ (uint32_t)(acc >> 32) ^ (uint32_t)s ^ (uint32_t)((uint64_t)s >> 32);
}
