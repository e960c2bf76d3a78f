// A flat 16 MB test memory behind the interpreter's memory entry points,
// with a log of every data access in the order the interpreter made it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct bus_access {
    char kind;        // 'r' read, 'p' PC-relative long read, 'w' write
    int size;         // 1, 2 or 4 (a 4 is one long callback)
    uint32_t address; // as passed to the callback
    uint32_t value;
    bool operator==(const bus_access&) const = default;
};

extern uint8_t test_ram[1 << 24];
extern std::vector<bus_access> bus_log;
// Called after every data write (address, value); tests use it to act as a
// device that reacts from inside an instruction.
extern std::function<void(uint32_t, uint32_t)> on_write;

void test_memory_clear();
void poke8(uint32_t a, uint32_t v);
void poke16(uint32_t a, uint32_t v);
void poke32(uint32_t a, uint32_t v);
uint32_t peek8(uint32_t a);
uint32_t flat_peek16(uint32_t a);
uint32_t peek32(uint32_t a);
