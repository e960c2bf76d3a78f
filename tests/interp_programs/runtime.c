/* The helpers that the compiler calls for 32-bit division on the 68000,
   written without the division operator. */
typedef unsigned int u32;

/* Long division in binary, from the top bit down. r holds at most the bits of n taken so far, so
   the shift loses nothing. 7 / 2 leaves q = 3, r = 1; a zero divisor gives q all ones and r = n. */
static u32 divide(u32 n, u32 d, u32* remainder) {
    u32 q = 0, r = 0;
    for (int i = 31; i >= 0; --i) {
        r = r << 1 | (n >> i & 1);
        if (r >= d) {
            r -= d;
            q |= 1u << i;
        }
    }
    *remainder = r;
    return q;
}

u32 __udivsi3(u32 n, u32 d) {
    u32 r;
    return divide(n, d, &r);
}
u32 __umodsi3(u32 n, u32 d) {
    u32 r;
    divide(n, d, &r);
    return r;
}
int __divsi3(int n, int d) {
    u32 r;
    /* Negating as unsigned also handles the most negative int, whose magnitude is 0x80000000. */
    u32 q = divide(n < 0 ? -(u32)n : (u32)n, d < 0 ? -(u32)d : (u32)d, &r);
    return (n < 0) != (d < 0) ? -(int)q : (int)q;
}
int __modsi3(int n, int d) {
    u32 r;
    divide(n < 0 ? -(u32)n : (u32)n, d < 0 ? -(u32)d : (u32)d, &r);
    /* The remainder takes the sign of the dividend, so -7 % 2 is -1, matching a quotient of -3. */
    return n < 0 ? -(int)r : (int)r;
}

void* memset(void* p, int c, unsigned long n) {
    unsigned char* b = (unsigned char*)p;
    while (n--) *b++ = (unsigned char)c;
    return p;
}
void* memcpy(void* dst, const void* src, unsigned long n) {
    unsigned char* d = (unsigned char*)dst;
    const unsigned char* s = (const unsigned char*)src;
    while (n--) *d++ = *s++;
    return dst;
}
