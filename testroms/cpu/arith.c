/* 32-bit and 16-bit arithmetic and shifts over a table of edge values. */
#include <stdint.h>

static const int32_t vals[] = {
    0, 1, -1, 7, -7, 32767, -32768, 65536, 123456789, -987654321, (int32_t)0x80000000,
};
#define NV (int)(sizeof vals / sizeof vals[0])
static const int16_t vals16[] = { 0, 1, -1, 255, -256, 32767, -32768 };
#define NV16 (int)(sizeof vals16 / sizeof vals16[0])
static const int shifts[] = { 0, 1, 15, 16, 31 };

uint32_t test_main(uint32_t *out)
{
    uint32_t n = 0;
    for (int i = 0; i < NV; i++)
        for (int j = 0; j < NV; j++) {
            /* The unsigned copies make the product wrap modulo 2^32, where a signed overflow would
               be undefined and could differ between compilers. */
            uint32_t a = (uint32_t)vals[i], b = (uint32_t)vals[j];
            out[n++] = a * b;
            /* A zero divisor leaves only the product, so pairs do not take a fixed number of
               slots; n alone tells where a result goes. */
            if (b == 0)
                continue;
            out[n++] = a / b;
            out[n++] = a % b;
            /* The quotient 2147483648 does not fit in int32_t, so the signed division is undefined
               and traps on some machines. The unsigned results are already stored by then. */
            if (vals[i] == (int32_t)0x80000000 && vals[j] == -1)
                continue;
            out[n++] = (uint32_t)(vals[i] / vals[j]);
            out[n++] = (uint32_t)(vals[i] % vals[j]);
        }
    for (int i = 0; i < NV; i++)
        for (int s = 0; s < 5; s++) {
            uint32_t a = (uint32_t)vals[i];
            out[n++] = a << shifts[s];
            out[n++] = a >> shifts[s];
            /* Relies on gcc's arithmetic right shift of negative values: -7 >> 1 is -4, not a
               large positive number. The shift counts must stay below 32. */
            out[n++] = (uint32_t)(vals[i] >> shifts[s]);
        }
    for (int i = 0; i < NV16; i++)
        for (int j = 0; j < NV16; j++) {
            int32_t p = (int32_t)vals16[i] * (int32_t)vals16[j];
            uint32_t q = (uint32_t)(uint16_t)vals16[i] * (uint16_t)vals16[j];
            /* Doubling q keeps the two products from cancelling when neither factor is negative:
               255 * 255 gives 0xFE01 ^ 0x1FC02 = 0x10203, where p ^ q would be 0. */
            out[n++] = (uint32_t)p ^ (q << 1);
        }
    return n;
}
