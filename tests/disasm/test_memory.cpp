/*
 * Backs the disassembler's memory reads with a 16 MB array that tests fill through the put
 * functions, which note each address written so that clearing need visit only those.
 */
#include "test_memory.h"

#include "runtime/memory_map.h"

std::vector<uint32_t> test_memory_reads;
static std::vector<uint32_t> written;  // clearing only these keeps the cases fast

static std::vector<uint8_t>& memory() {
    static std::vector<uint8_t> bytes(0x1000000);
    return bytes;
}

void test_memory_clear() {
    for (uint32_t a : written) memory()[a] = 0;
    written.clear();
    test_memory_reads.clear();
}

void test_memory_put(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
        written.push_back(address & 0xFFFFFF);
        memory()[address++ & 0xFFFFFF] = b;
    }
}

void test_memory_put_words(uint32_t address, const std::vector<uint16_t>& words) {
    for (uint16_t w : words) {
        test_memory_put(address, {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
        address += 2;
    }
}

uint32_t disasm_read16(uint32_t address) {
    test_memory_reads.push_back(address);
    // Dropping bit 0 makes an odd address read the word that contains it: 0x1001 gives the bytes
    // at 0x1000 and 0x1001, high byte first. The log keeps the address as passed.
    uint32_t a = address & 0xFFFFFE;
    return static_cast<uint32_t>(memory()[a] << 8 | memory()[a + 1]);
}

uint32_t disasm_read32(uint32_t address) {
    uint32_t high = disasm_read16(address);
    return high << 16 | disasm_read16(address + 2);
}
