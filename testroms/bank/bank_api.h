/* The header at the start of every code bank of the banked program ROM. */
#ifndef VX_BANK_API_H
#define VX_BANK_API_H
#include <stdint.h>

#define BANK_MAGIC 0x424E4B30u /* "BNK0"; bank n has "BNK0" + n */

struct bank_header {
    uint32_t magic;
    uint32_t id;
    uint32_t (*run)(char *out, uint32_t arg);
};

#endif
