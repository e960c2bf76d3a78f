/* A small stack machine: a dense switch (a jump table) and a table of
 * function pointers. */
#include <stdint.h>

enum { OP_PUSH, OP_ADD, OP_SUB, OP_MUL, OP_DUP, OP_SWAP, OP_DROP, OP_JNZ,
       OP_DEC, OP_OVER, OP_DIV, OP_MOD, OP_AND, OP_XOR, OP_SHL, OP_CALL, OP_HALT };

static uint32_t f_square(uint32_t v) { return v * v; }
static uint32_t f_negate(uint32_t v) { return 0u - v; }
static uint32_t f_popcount(uint32_t v) { uint32_t c = 0; while (v) { c += v & 1; v >>= 1; } return c; }
/* The index is the operand of OP_CALL: 0 squares, 1 negates and 2 counts the set bits. */
static uint32_t (*const funcs[])(uint32_t) = { f_square, f_negate, f_popcount };

/* sp is the next free slot and st[sp - 1] the top. Nothing checks the bounds, so a program must
   stay within 32 entries and never pop more than it pushed. steps counts every fetched opcode,
   including the one that ends the run, but not operands. */
static uint32_t run(const int32_t *code, uint32_t *steps)
{
    uint32_t st[32];
    int sp = 0, pc = 0;
    *steps = 0;
    for (;;) {
        int32_t op = code[pc++];
        ++*steps;
        switch (op) {
        case OP_PUSH: st[sp++] = (uint32_t)code[pc++]; break;
        case OP_ADD: sp--; st[sp - 1] += st[sp]; break;
        /* After the decrement st[sp] still holds the right operand, so pushing 10, then 3, then
           OP_SUB leaves 7. */
        case OP_SUB: sp--; st[sp - 1] -= st[sp]; break;
        case OP_MUL: sp--; st[sp - 1] *= st[sp]; break;
        case OP_DUP: st[sp] = st[sp - 1]; sp++; break;
        case OP_SWAP: { uint32_t t = st[sp - 1]; st[sp - 1] = st[sp - 2]; st[sp - 2] = t; } break;
        case OP_DROP: sp--; break;
        /* The target is an absolute index into code. It is read before the test so that pc is
           already past it when no jump is taken; the tested value is popped either way. */
        case OP_JNZ: { int32_t to = code[pc++]; if (st[--sp]) pc = to; } break;
        case OP_DEC: st[sp - 1]--; break;
        case OP_OVER: st[sp] = st[sp - 2]; sp++; break;
        /* Unsigned division; the program must not leave a zero divisor on top. */
        case OP_DIV: sp--; st[sp - 1] /= st[sp]; break;
        case OP_MOD: sp--; st[sp - 1] %= st[sp]; break;
        case OP_AND: sp--; st[sp - 1] &= st[sp]; break;
        case OP_XOR: sp--; st[sp - 1] ^= st[sp]; break;
        /* The mask keeps the count within 0 to 31, as a shift by 32 or more is undefined in C. */
        case OP_SHL: sp--; st[sp - 1] <<= (st[sp] & 31); break;
        case OP_CALL: { int32_t f = code[pc++]; st[sp - 1] = funcs[f](st[sp - 1]); } break;
        case OP_HALT: return sp ? st[sp - 1] : 0;
        default: return 0xDEADu;
        }
    }
}

/* 12! by counting down: (acc, k) -> (acc * k, k - 1) until k is 0. */
static const int32_t prog_fact[] = {
    OP_PUSH, 1, OP_PUSH, 12,
    /* 4: */ OP_SWAP, OP_OVER, OP_MUL, OP_SWAP, OP_DEC, OP_DUP, OP_JNZ, 4,
    OP_DROP, OP_HALT,
};
/* A mix of everything. */
static const int32_t prog_mix[] = {
    OP_PUSH, 1000003, OP_CALL, 0, OP_PUSH, 977, OP_MOD, OP_PUSH, 3, OP_SHL,
    OP_PUSH, 0x5A5A, OP_XOR, OP_CALL, 2, OP_PUSH, 100, OP_MUL, OP_PUSH, 7,
    OP_DIV, OP_CALL, 1, OP_PUSH, 0xFFFF, OP_AND, OP_HALT,
};
/* 99 is no opcode, so the run ends in the default case with 0xDEAD and the pushed 5 is ignored. */
static const int32_t prog_bad[] = { OP_PUSH, 5, 99 };

uint32_t test_main(uint32_t *out)
{
    uint32_t n = 0, steps;
    /* Gives 479001600 in 88 steps: two pushes, twelve rounds of seven instructions, then OP_DROP
       and OP_HALT. */
    out[n++] = run(prog_fact, &steps);
    out[n++] = steps;
    /* The square wraps to 3573587337; modulo 977 it is 759, shifted 6072, after the XOR 0x4DE2
       with 8 bits set. Then 800 / 7 is 114, and its negative masked to 16 bits is 0xFF8E, after 17
       steps. */
    out[n++] = run(prog_mix, &steps);
    out[n++] = steps;
    out[n++] = run(prog_bad, &steps);
    for (uint32_t v = 0; v < 40; v += 3)
        out[n++] = funcs[v % 3](v * 0x01010101u);
    return n;
}
