/* Recursive Fibonacci, Ackermann and Towers of Hanoi, plus signed division
   and remainder of negative numbers. */
static uint32_t fib(uint32_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static uint32_t ackermann(uint32_t m, uint32_t n) {
    if (m == 0) return n + 1;
    if (n == 0) return ackermann(m - 1, 1);
    /* The inner call must finish before the outer one can start, which makes the recursion deep.
       ackermann(2, 9) is 21. */
    return ackermann(m - 1, ackermann(m, n - 1));
}

static uint32_t hanoi_moves;
static void hanoi(int n, int from, int to, int via) {
    if (n == 0) return;
    hanoi(n - 1, from, via, to);
    /* Adds a weight that depends on the pegs, so a move from 1 to 3 adds 6 and a wrong peg changes
       the sum. */
    hanoi_moves += (uint32_t)(from * 3 + to);
    hanoi(n - 1, via, to, from);
}

/* volatile forces a load at run time, so the compiler cannot turn the divisions into
   multiplications by constants. */
static volatile int32_t divisors[6] = {7, -7, 3, -1000, 65537, -2};

uint32_t compute(void) {
    uint32_t h = fib(20);
    h = h * 33u + ackermann(2, 9);
    hanoi_moves = 0;
    hanoi(12, 1, 3, 2);
    h = h * 33u + hanoi_moves;
    int32_t v = -123456789;
    for (int i = 0; i < 6; ++i) {
        int32_t d = divisors[i];
        h = h * 33u + (uint32_t)(v / d) + (uint32_t)(v % d) * 7u;
        /* Divides the bit pattern of v as unsigned: -123456789 counts as 4171510507. */
        h ^= (uint32_t)v / (uint32_t)(d < 0 ? -d : d);
        h += (uint32_t)v % 1000u;
        v = v / 3 - 17;
    }
    return h;
}
