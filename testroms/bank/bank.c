/* Code that lives in one bank of the banked program ROM. Built once per
 * bank with BANK_ID; the cartridge selects the bank, checks the header at
 * the start of the window and calls run(). Nothing here may touch RAM
 * outside the caller's stack and buffer. */
#include <stdint.h>
#include "bank_api.h"

static uint32_t run(char *out, uint32_t arg);

__attribute__((section(".bankhdr"), used))
const struct bank_header bank_header = { BANK_MAGIC + BANK_ID, BANK_ID, run };

static void put(char *out, const char *s)
{
    while ((*out++ = *s++) != 0)
        ;
}

#if BANK_ID == 0
/* Primes below arg (at most 2000), by the sieve. */
static uint32_t run(char *out, uint32_t arg)
{
    uint8_t composite[2000];
    uint32_t count = 0;
    if (arg > 2000)
        arg = 2000;
    for (uint32_t i = 0; i < arg; i++)
        composite[i] = 0;
    for (uint32_t i = 2; i < arg; i++) {
        if (composite[i])
            continue;
        count++;
        for (uint32_t j = i * i; j < arg; j += i)
            composite[j] = 1;
    }
    put(out, "BANK 0: PRIMES");
    return count;
}
#else
/* CRC-32 (reflected, polynomial 0xEDB88320) of arg bytes (i * 7 + 3) & 0xFF. */
static uint32_t run(char *out, uint32_t arg)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < arg; i++) {
        crc ^= (i * 7 + 3) & 0xFF;
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put(out, "BANK 1: CRC-32");
    return ~crc;
}
#endif
