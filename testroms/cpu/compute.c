/* A longer computation for the benchmarks: CRC-32 with a table over a
 * pseudo-random buffer, a sieve of primes and a small matrix product,
 * repeated so that the 68000's own work dominates a run. */
#include <stdint.h>

#define BUFFER 4096
#define PASSES 24
#define SIEVE 8192
#define N 12

static uint32_t crc_table[256];
static uint8_t buffer[BUFFER];
static uint8_t composite[SIEVE];
static int16_t ma[N][N], mb[N][N];
static uint32_t mc[N][N];

/* Must run before crc32(), which would otherwise look up zeros. Each entry is the effect of
   shifting one byte value through the bit-reversed polynomial, lowest bit first. */
static void make_crc_table(void)
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
}

/* The inversion on entry undoes the one on exit, so a returned value can be passed back as crc to
   continue. Start with 0; the 24 chained passes thus give the CRC of the buffer repeated up to 24
   times. */
static uint32_t crc32(const uint8_t *p, int len, uint32_t crc)
{
    crc = ~crc;
    while (len--)
        crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

static uint32_t sieve(void)
{
    uint32_t count = 0;
    /* The array is static, so it is cleared here to let every call start afresh. */
    for (int i = 0; i < SIEVE; i++) composite[i] = 0;
    for (int i = 2; i < SIEVE; i++) {
        if (composite[i]) continue;
        count++;
        /* Starts at 2 * i so that the prime itself stays unmarked. From i = 4096 on the loop has
           nothing to do, as 2 * i is already SIEVE. */
        for (int j = i + i; j < SIEVE; j += i) composite[j] = 1;
    }
    return count;
}

static uint32_t matrix(uint32_t seed)
{
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            seed = seed * 1103515245u + 12345u;
            /* Takes the upper half of the seed, because the low bits of such a generator repeat
               after short periods. */
            ma[i][j] = (int16_t)(seed >> 16);
            seed = seed * 1103515245u + 12345u;
            mb[i][j] = (int16_t)(seed >> 16);
        }
    uint32_t sum = 0;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            uint32_t s = 0;  /* wraps, as the sums may */
            /* One product is at most 2^30 in size and fits in int32_t, but twelve of them may not,
               hence the unsigned sum. */
            for (int k = 0; k < N; k++) s += (uint32_t)((int32_t)ma[i][k] * mb[k][j]);
            mc[i][j] = s;
            /* Rotating before the XOR makes the result depend on the order of the elements as well
               as their values. */
            sum = (sum << 1 | sum >> 31) ^ s;
        }
    return sum;
}

uint32_t test_main(uint32_t *out)
{
    uint32_t n = 0, seed = 1;
    make_crc_table();
    for (int i = 0; i < BUFFER; i++) {
        seed = seed * 1664525u + 1013904223u;
        buffer[i] = (uint8_t)(seed >> 24);
    }
    uint32_t crc = 0;
    for (int pass = 0; pass < PASSES; pass++) {
        crc = crc32(buffer, BUFFER, crc);
        out[n++] = crc;
    }
    out[n++] = sieve();
    for (int r = 0; r < 8; r++) out[n++] = matrix((uint32_t)r);
    return n;
}
