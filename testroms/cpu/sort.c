/* Sorting and string handling: byte, word and long accesses through
 * pointers, structure copies, loops of every shape. */
#include <stdint.h>

struct item { uint16_t key; uint8_t tag; uint32_t payload; };

static void quicksort(uint16_t *a, int lo, int hi)
{
    while (lo < hi) {
        /* The pivot is copied by value because the swaps may move its element. It also stops both
           scans inside the range, so they need no bounds test. */
        uint16_t p = a[(lo + hi) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (a[i] < p) i++;
            while (a[j] > p) j--;
            if (i <= j) { uint16_t t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
        }
        /* Recurses into the smaller part and loops on the larger, which keeps the depth
           logarithmic even for bad pivots. */
        if (j - lo < hi - i) { quicksort(a, lo, j); lo = i; }
        else { quicksort(a, i, hi); hi = j; }
    }
}

static void insertion_sort(struct item *v, int len)
{
    for (int i = 1; i < len; i++) {
        struct item x = v[i];
        int j = i - 1;
        /* The strict comparison leaves equal keys in their original order. The tags, set to the
           original positions, make this visible in the results. */
        while (j >= 0 && v[j].key > x.key) { v[j + 1] = v[j]; j--; }
        v[j + 1] = x;
    }
}

static int my_strlen(const char *s) { int k = 0; while (s[k]) k++; return k; }

/* Digits come out lowest first into tmp and are then copied backwards. Negating as unsigned
   handles -2147483648, whose 11 characters still fit in tmp; out needs 12 bytes with the
   terminator. The do loop makes 0 print as "0". */
static void my_itoa(int32_t v, char *out)
{
    char tmp[12];
    int k = 0, neg = v < 0;
    uint32_t u = neg ? 0u - (uint32_t)v : (uint32_t)v;
    do { tmp[k++] = (char)('0' + u % 10); u /= 10; } while (u);
    if (neg) tmp[k++] = '-';
    while (k) *out++ = tmp[--k];
    *out = 0;
}

/* The cast to uint8_t gives the same hash whether char is signed or not. */
static uint32_t hash_str(const char *s) { uint32_t h = 5381; while (*s) h = h * 33 + (uint8_t)*s++; return h; }

uint32_t test_main(uint32_t *out)
{
    uint32_t n = 0;
    static uint16_t a[200];
    uint32_t x = 99;
    for (int i = 0; i < 200; i++) { x = x * 69069u + 1u; a[i] = (uint16_t)(x >> 16); }
    quicksort(a, 0, 199);
    uint32_t ordered = 1, sum = 0;
    /* Multiplying by 3 at each step makes the sum depend on positions, so it catches a wrong order
       as well as changed values. */
    for (int i = 0; i < 200; i++) { sum = sum * 3 + a[i]; if (i && a[i - 1] > a[i]) ordered = 0; }
    out[n++] = ordered;
    out[n++] = sum;
    for (int i = 0; i < 200; i += 25) out[n++] = a[i];

    static struct item items[50];
    for (int i = 0; i < 50; i++) {
        x = x * 69069u + 1u;
        /* Only 256 key values are possible, so equal keys can occur among the 50 items. */
        items[i].key = (uint16_t)((x >> 20) & 0xFF);
        items[i].tag = (uint8_t)i;
        items[i].payload = x;
    }
    insertion_sort(items, 50);
    uint32_t h = 0;
    /* Mixes the fields by value rather than the raw bytes, so padding and byte order do not affect
       the result. */
    for (int i = 0; i < 50; i++) h = (h << 5 | h >> 27) ^ items[i].key ^ ((uint32_t)items[i].tag << 16) ^ items[i].payload;
    out[n++] = h;
    out[n++] = items[0].tag;
    out[n++] = items[49].tag;

    static const int32_t nums[] = { 0, 7, -7, 2147483647, (int32_t)0x80000000, 1000000, -42 };
    for (int i = 0; i < 7; i++) {
        char buf[16];
        my_itoa(nums[i], buf);
        /* No number is longer than 11 characters, so the length fits easily in the top byte. */
        out[n++] = ((uint32_t)my_strlen(buf) << 24) ^ hash_str(buf);
    }
    /* aligned: gcc may initialize a local array with long moves wherever it placed it */
    char text[] __attribute__((aligned(2))) = "the quick brown fox jumps over the lazy dog";
    int len = my_strlen(text);
    /* Swaps from both ends; with the odd length of 43 the middle character stays in place. */
    for (int i = 0; i < len / 2; i++) { char t = text[i]; text[i] = text[len - 1 - i]; text[len - 1 - i] = t; }
    for (int i = 0; i < len; i++) if (text[i] >= 'a' && text[i] <= 'z') text[i] = (char)(text[i] - 32);
    out[n++] = hash_str(text);
    out[n++] = (uint32_t)len;
    return n;
}
