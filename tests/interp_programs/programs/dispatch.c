/* A byte-code interpreter: a dense switch (a jump table) and a table of
   function pointers. */
typedef uint32_t (*binary_op)(uint32_t, uint32_t);
static uint32_t op_add(uint32_t a, uint32_t b) { return a + b; }
static uint32_t op_sub(uint32_t a, uint32_t b) { return a - b; }
static uint32_t op_xor(uint32_t a, uint32_t b) { return a ^ b; }
static uint32_t op_mul(uint32_t a, uint32_t b) { return a * b; }
/* Both counts are masked so that b = 0 shifts by 0 in each direction; a plain 32 - b would shift
   by 32, which C leaves undefined. */
static uint32_t op_rot(uint32_t a, uint32_t b) { return a << (b & 31) | a >> ((32 - (b & 31)) & 31); }
static const binary_op binary_ops[5] = {op_add, op_sub, op_xor, op_mul, op_rot};

static uint8_t code[4096];

static uint32_t run(uint32_t steps) {
    uint32_t stack[16];
    int sp = 0;
    uint32_t pc = 0, acc = 1;
    for (int i = 0; i < 16; ++i) stack[i] = (uint32_t)i * 0x01010101u;
    while (steps--) {
        /* pc grows freely and is masked at the fetch, so execution wraps round the 4096 bytes and
           ends when the steps run out. */
        uint8_t op = code[pc++ & 4095];
        switch (op & 15) {
        case 0: acc += op; break;
        case 1: acc ^= acc >> 3; break;
        /* The index is masked, not bounded: a 17th push overwrites slot 0, and a pop at depth 0
           reads slot 15. */
        case 2: stack[sp++ & 15] = acc; break;
        case 3: acc = stack[--sp & 15] + acc; break;
        /* Bits 4-5 choose among the first four functions, so 0x64 gives 6 & 3 = 2, op_xor. op_rot
           is reached from case 5. */
        case 4: acc = binary_ops[op >> 4 & 3](acc, stack[sp & 15]); break;
        case 5: acc = binary_ops[4](acc, op); break;
        case 6: if (acc & 1) pc += op >> 4; break;
        case 7: acc = ~acc; break;
        case 8: acc -= (uint32_t)op << 8; break;
        case 9: acc = acc * 5u + 1u; break;
        case 10: stack[op >> 4] ^= acc; break;
        case 11: acc = (int32_t)acc < 0 ? acc << 1 : acc >> 1; break;
        case 12: acc += stack[(acc >> 8) & 15]; break;
        case 13: pc = acc & 4095; break;
        case 14: acc = (acc << 4) | (acc >> 28); break;
        default: acc += 0x9E3779B9u; break;
        }
    }
    return acc ^ (uint32_t)sp;
}

uint32_t compute(void) {
    uint32_t seed = 42;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1664525u + 1013904223u;
        /* The top byte is used because the low bits of such a generator repeat after short
           periods. */
        code[i] = (uint8_t)(seed >> 24);
    }
    return run(60000);
}
