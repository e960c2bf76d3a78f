// Flat memory behind the disassembler's two read functions.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

// Zeroes the 16 MB of memory (addressed by bits 0 to 23) and empties the read log.
void test_memory_clear();
void test_memory_put(uint32_t address, std::initializer_list<uint8_t> bytes);
void test_memory_put_words(uint32_t address, const std::vector<uint16_t>& words);

// Every address passed to disasm_read16, in order (disasm_read32 logs its two).
extern std::vector<uint32_t> test_memory_reads;
