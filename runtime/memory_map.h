// The 68000 memory map: page tables, bus slow paths, banking, vector page,
// backup-RAM lock, watchdog, and the memory entry points of the
// interpreter and the disassembler.
#pragma once
#include <cstdint>
#include <cstring>

// One pointer per 64 KB page of the 24-bit address space (index: address
// bits 23-16); null sends the access to the bus slow paths. Pages hold the
// 68000 bytes in their own big-endian order. Read pages of ROM are never
// written through.
extern uint8_t* read_page_table[256];
extern uint8_t* write_page_table[256];

struct memory_map_config {
    const uint8_t* program_region;  // 68000 byte order
    uint64_t program_size;          // non-zero multiple of 65,536
    const uint8_t* system_rom;      // 131,072 bytes, 68000 byte order
    uint32_t has_backup_ram;        // non-zero maps backup RAM
};

// Copies the configuration and ends in the reset state. The images must
// outlive the map. A size that is not a whole number of 64 KB pages is a
// fault of the caller: it is reported and the process aborts.
void build_memory_map(const memory_map_config* config);
// Bank 0, watchdog disarmed, vector page selected, backup RAM locked.
// These two re-point pages of the built map: call them after build_memory_map.
void reset_memory_map();
void map_banked_window();
uint32_t get_program_bank();  // byte offset of the selected bank
extern uint32_t program_bank_offset;  // the same, for the dispatch hot path

// Called by the I/O ports.
void watchdog_kick();
void select_vector_page(int on);
void set_backup_ram_lock(int locked);

// 1 once cpu_clock has reached the deadline of the last kick.
int watchdog_expired();

// The word in the read table (the moved-aside one while accesses are
// logged); 0xFFFF for a page without memory. No device, no side effect.
uint16_t peek16(uint32_t address);

// Slow paths, for accesses whose page pointer is null. The address comes
// cut to 24 bits, for words with bit 0 cleared; values use their low bits.
uint8_t bus_read8(uint32_t address);
uint16_t bus_read16(uint32_t address);
void bus_write8(uint32_t address, uint32_t value);
void bus_write16(uint32_t address, uint32_t value);

// Device space as the slow paths decode it in normal operation: video
// registers, palette, I/O ports, the bank register; all ones elsewhere,
// other writes dropped.
uint8_t device_read8(uint32_t address);
uint16_t device_read16(uint32_t address);
void device_write8(uint32_t address, uint32_t value);
void device_write16(uint32_t address, uint32_t value);

// Words and longs in a mapped page, in the 68000's byte order: one host
// access each. The offset is even; a long's is at most 0xFFFC.
inline uint16_t page_load16(const uint8_t* page, uint32_t offset) {
    uint16_t v;
    std::memcpy(&v, page + offset, 2);
    return __builtin_bswap16(v);
}
inline uint32_t page_load32(const uint8_t* page, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, page + offset, 4);
    return __builtin_bswap32(v);
}
inline void page_store16(uint8_t* page, uint32_t offset, uint32_t value) {
    uint16_t v = __builtin_bswap16(static_cast<uint16_t>(value));
    std::memcpy(page + offset, &v, 2);
}
inline void page_store32(uint8_t* page, uint32_t offset, uint32_t value) {
    uint32_t v = __builtin_bswap32(value);
    std::memcpy(page + offset, &v, 4);
}

// One access through the live tables, the slow path on a null page. Full
// 32-bit addresses; bits 24-31 are ignored and words ignore bit 0.
inline uint8_t mem_read8(uint32_t address) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]]
        return page[address & 0xFFFF];
    return bus_read8(address & 0xFFFFFF);
}

inline uint16_t mem_read16(uint32_t address) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]]
        return page_load16(page, address & 0xFFFE);
    return bus_read16(address & 0xFFFFFE);
}

inline void mem_write8(uint32_t address, uint32_t value) {
    uint8_t* page = write_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]] {
        page[address & 0xFFFF] = static_cast<uint8_t>(value);
        return;
    }
    bus_write8(address & 0xFFFFFF, value & 0xFF);
}

inline void mem_write16(uint32_t address, uint32_t value) {
    uint8_t* page = write_page_table[(address >> 16) & 0xFF];
    if (page) [[likely]] {
        page_store16(page, address & 0xFFFE, value);
        return;
    }
    bus_write16(address & 0xFFFFFE, value & 0xFFFF);
}

// Interpreter memory entry points: full 32-bit addresses, bits 24-31
// ignored. A long is two words, the second at address + 2 before cutting.
uint32_t interp_read8(uint32_t address);
uint32_t interp_read16(uint32_t address);
uint32_t interp_read32(uint32_t address);
uint32_t interp_read32_pcrel(uint32_t address);
void interp_write8(uint32_t address, uint32_t value);
void interp_write16(uint32_t address, uint32_t value);
void interp_write32(uint32_t address, uint32_t value);
uint32_t interp_fetch16(uint32_t address);
uint32_t interp_fetch32(uint32_t address);

// Disassembler reads: never logged, never replayed.
uint32_t disasm_read16(uint32_t address);
uint32_t disasm_read32(uint32_t address);
