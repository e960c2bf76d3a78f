/* Sieve of Eratosthenes up to 30,000: the count and a weighted sum of the
   primes, with divisions and remainders in the checksum. */
static uint8_t composite[30001];

uint32_t compute(void) {
    const int limit = 30000;
    for (int i = 0; i <= limit; ++i) composite[i] = 0;
    for (int i = 2; i * i <= limit; ++i)
        if (!composite[i])
            for (int j = i * i; j <= limit; j += i) composite[j] = 1;
    uint32_t count = 0, sum = 0;
    for (int i = 2; i <= limit; ++i)
        if (!composite[i]) {
            ++count;
            sum += (uint32_t)i * count;
            sum ^= (uint32_t)(i / 7) + (uint32_t)(i % 13);
        }
    return count << 20 ^ sum;
}
