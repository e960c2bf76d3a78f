/*
 * Backs the interpreter's reads, writes and fetches with one flat big-endian array. Data accesses
 * are logged in bus_log, while pokes, peeks and instruction fetches are not, so a test can set up
 * and check memory without disturbing the log. test_memory_clear resets the state shared between
 * tests.
 */
#include "test_memory.h"

#include <cstring>

#include "runtime/memory_map.h"

uint8_t test_ram[1 << 24];
// All null unless a test maps a page: instruction words then come through
// interp_fetch16 below.
uint8_t* read_page_table[256];
std::vector<bus_access> bus_log;
std::function<void(uint32_t, uint32_t)> on_write;

void test_memory_clear() {
    std::memset(test_ram, 0, sizeof test_ram);
    bus_log.clear();
    on_write = nullptr;
    std::memset(read_page_table, 0, sizeof read_page_table);
}

void poke8(uint32_t a, uint32_t v) { test_ram[a & 0xFFFFFF] = uint8_t(v); }
void poke16(uint32_t a, uint32_t v) {
    // Dropping bit 0 and bits 24-31 sends both 0x2001 and 0xFF002000 to the word at 0x2000.
    a &= 0xFFFFFE;
    test_ram[a] = uint8_t(v >> 8);
    test_ram[a + 1] = uint8_t(v);
}
void poke32(uint32_t a, uint32_t v) {
    poke16(a, v >> 16);
    // The second half is masked on its own, so a long at 0xFFFFFE wraps to address 0 instead of
    // running off the array.
    poke16(a + 2, v);
}
uint32_t peek8(uint32_t a) { return test_ram[a & 0xFFFFFF]; }
uint32_t flat_peek16(uint32_t a) {
    a &= 0xFFFFFE;
    return uint32_t(test_ram[a]) << 8 | test_ram[a + 1];
}
uint32_t peek32(uint32_t a) { return flat_peek16(a) << 16 | flat_peek16(a + 2); }

static void logged_write(int size, uint32_t a, uint32_t v) {
    bus_log.push_back({'w', size, a, v});
    // The hook runs after the store and the log entry, so it sees the new contents.
    if (on_write) on_write(a, v);
}

uint32_t interp_read8(uint32_t a) {
    uint32_t v = peek8(a);
    bus_log.push_back({'r', 1, a, v});
    return v;
}
uint32_t interp_read16(uint32_t a) {
    uint32_t v = flat_peek16(a);
    bus_log.push_back({'r', 2, a, v});
    return v;
}
uint32_t interp_read32(uint32_t a) {
    uint32_t v = peek32(a);
    bus_log.push_back({'r', 4, a, v});
    return v;
}
uint32_t interp_read32_pcrel(uint32_t a) {
    uint32_t v = peek32(a);
    bus_log.push_back({'p', 4, a, v});
    return v;
}
void interp_write8(uint32_t a, uint32_t v) {
    poke8(a, v);
    logged_write(1, a, v);
}
void interp_write16(uint32_t a, uint32_t v) {
    poke16(a, v);
    logged_write(2, a, v);
}
void interp_write32(uint32_t a, uint32_t v) {
    poke32(a, v);
    logged_write(4, a, v);
}
uint32_t interp_fetch16(uint32_t a) { return flat_peek16(a); }
uint32_t interp_fetch32(uint32_t a) { return flat_peek16(a) << 16 | flat_peek16(a + 2); }
