/* Quicksort and insertion sort of pseudo-random signed words and longs. */
static int32_t sort_longs[1500];
static int16_t sort_words[700];

static void quicksort(int32_t* a, int lo, int hi) {
    while (lo < hi) {
        int32_t pivot = a[(lo + hi) / 2];
        int i = lo, j = hi;
        /* Both scans stop at values equal to the pivot, which keeps them inside the range without
           index checks. Afterwards a[lo..j] is at most the pivot and a[i..hi] at least the pivot. */
        while (i <= j) {
            while (a[i] < pivot) ++i;
            while (a[j] > pivot) --j;
            /* i == j also swaps, harmlessly, because the two steps that follow are what end the
               loop. */
            if (i <= j) {
                int32_t t = a[i];
                a[i] = a[j];
                a[j] = t;
                ++i;
                --j;
            }
        }
        /* Recursing into the shorter part and looping on the longer one limits the depth to about
           log2 of the length, some 11 levels for 1500 values. */
        if (j - lo < hi - i) {
            quicksort(a, lo, j);
            lo = i;
        } else {
            quicksort(a, i, hi);
            hi = j;
        }
    }
}

static void insertion_sort(int16_t* a, int n) {
    for (int i = 1; i < n; ++i) {
        int16_t v = a[i];
        int j = i - 1;
        /* j is tested first so that a[-1] is never read. */
        while (j >= 0 && a[j] > v) {
            a[j + 1] = a[j];
            --j;
        }
        a[j + 1] = v;
    }
}

uint32_t compute(void) {
    uint32_t seed = 987654321u;
    for (int i = 0; i < 1500; ++i) {
        /* These shifts and xors would keep a zero seed at zero, so the start value must be
           nonzero. */
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        sort_longs[i] = (int32_t)seed;
    }
    for (int i = 0; i < 700; ++i) {
        seed = seed * 69069u + 1u;
        sort_words[i] = (int16_t)(seed >> 12);
    }
    quicksort(sort_longs, 0, 1499);
    insertion_sort(sort_words, 700);
    uint32_t h = 0;
    for (int i = 0; i < 1500; ++i) {
        if (i > 0 && sort_longs[i - 1] > sort_longs[i]) return 0xBAD;
        h = h * 31u + (uint32_t)sort_longs[i];
    }
    for (int i = 0; i < 700; ++i) {
        if (i > 0 && sort_words[i - 1] > sort_words[i]) return 0xBAD;
        /* The cast through int32_t extends the sign, so a word of -1 adds 0xFFFFFFFF. */
        h = h * 17u + (uint32_t)(int32_t)sort_words[i];
    }
    return h;
}
