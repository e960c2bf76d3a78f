/* Host oracle of a 68000 test program: the same C file compiled for this
 * machine writes the values that the 68000 must leave in its result block,
 * one "%08X" line each. */
#include <stdint.h>
#include <stdio.h>

uint32_t test_main(uint32_t *out);

int main(int argc, char **argv)
{
    static uint32_t out[1020];
    if (argc != 2) {
        fprintf(stderr, "usage: %s EXPECTED_FILE\n", argv[0]);
        return 2;
    }
    uint32_t n = test_main(out);
    if (n > 1020) {
        fprintf(stderr, "error: %u results do not fit the result block\n", (unsigned)n);
        return 1;
    }
    FILE *f = fopen(argv[1], "wb");
    if (!f) {
        fprintf(stderr, "error: cannot write %s\n", argv[1]);
        return 1;
    }
    for (uint32_t i = 0; i < n; i++)
        fprintf(f, "%08X\n", (unsigned)out[i]);
    if (fclose(f) != 0) {
        fprintf(stderr, "error: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
