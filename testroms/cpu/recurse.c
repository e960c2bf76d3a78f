/* Recursion: deep call chains, many arguments, results through pointers. */
#include <stdint.h>

/* Nothing is remembered between calls, so fib(20) = 6765 costs 21891 calls. */
static uint32_t fib(uint32_t k) { return k < 2 ? k : fib(k - 1) + fib(k - 2); }

/* The inner call supplies the argument of the outer one, so small inputs already nest deeply:
   ack(2, 3) is 9 and ack(3, 3) is 61. Raising m makes the stack use grow very fast. */
static uint32_t ack(uint32_t m, uint32_t k)
{
    if (m == 0)
        return k + 1;
    if (k == 0)
        return ack(m - 1, 1);
    return ack(m - 1, ack(m, k - 1));
}

/* Both accumulate over calls and are not reset by hanoi(), so a second run would add to the first. */
static uint32_t moves, trail;
static void hanoi(int disks, int from, int to, int via)
{
    if (disks == 0)
        return;
    hanoi(disks - 1, from, via, to);
    moves++;
    /* With pegs 1 to 3, from * 4 + to stays below 16 and does not overlap the disk number: moving
       disk 10 from 1 to 3 mixes in 160 + 7 = 167. The rotation makes the order of moves count. */
    trail = (trail << 3 | trail >> 29) ^ (uint32_t)(from * 4 + to + disks * 16);
    hanoi(disks - 1, via, to, from);
}

static uint32_t perm_count, perm_sum;
static void permute(uint8_t *a, int k, int len)
{
    if (k == len) {
        uint32_t v = 0;
        for (int i = 0; i < len; i++)
            v = v * 10 + a[i];
        perm_count++;
        perm_sum = perm_sum * 31 + v;
        return;
    }
    for (int i = k; i < len; i++) {
        uint8_t t = a[k]; a[k] = a[i]; a[i] = t;
        permute(a, k + 1, len);
        /* Undoing the swap restores the array, so the next i starts from the same arrangement and
           the caller gets its digits back in order. */
        t = a[k]; a[k] = a[i]; a[i] = t;
    }
}

/* For 1071 and 462 the remainders are 147, 21 and 0, which gives 21. */
static uint32_t gcd(uint32_t a, uint32_t b) { return b == 0 ? a : gcd(b, a % b); }

/* Needs len of at least 1, since an empty half would never reach the base case. Lengths of 2 or
   more split into two non-empty parts, as 37 into 18 and 19. */
static void minmax(const int32_t *v, int len, int32_t *lo, int32_t *hi)
{
    if (len == 1) {
        *lo = *hi = v[0];
        return;
    }
    int32_t l1, h1, l2, h2;
    minmax(v, len / 2, &l1, &h1);
    minmax(v + len / 2, len - len / 2, &l2, &h2);
    *lo = l1 < l2 ? l1 : l2;
    *hi = h1 > h2 ? h1 : h2;
}

uint32_t test_main(uint32_t *out)
{
    uint32_t n = 0;
    for (uint32_t k = 0; k <= 20; k += 4)
        out[n++] = fib(k);
    out[n++] = ack(2, 3);
    out[n++] = ack(3, 3);
    hanoi(10, 1, 3, 2);
    out[n++] = moves;
    out[n++] = trail;
    uint8_t digits[6] __attribute__((aligned(2))) = {1, 2, 3, 4, 5, 6};  /* see sort.c */
    permute(digits, 0, 6);
    out[n++] = perm_count;
    out[n++] = perm_sum;
    out[n++] = gcd(1071, 462);
    out[n++] = gcd(4294967295u, 65535);
    int32_t v[37];
    uint32_t x = 12345;
    for (int i = 0; i < 37; i++) {
        x = x * 1103515245u + 12345u;
        /* The shift leaves 0 to 0x7FFFFFFF, so the subtraction cannot overflow and still yields
           both signs. */
        v[i] = (int32_t)(x >> 1) - 0x20000000;
    }
    int32_t lo, hi;
    minmax(v, 37, &lo, &hi);
    out[n++] = (uint32_t)lo;
    out[n++] = (uint32_t)hi;
    return n;
}
