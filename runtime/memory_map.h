// The 68000 memory map: page tables, bus slow paths, banking, vector page,
// backup-RAM lock, watchdog, and the memory entry points of the
// interpreter and the disassembler.
#pragma once
#include <cstdint>

// One pointer per 64 KB page of the 24-bit address space; null sends the
// access to the bus slow paths. Pages hold 68000 bytes in big-endian order.
extern uint8_t* read_page_table[256];
extern uint8_t* write_page_table[256];

uint8_t bus_read8(uint32_t address);
uint16_t bus_read16(uint32_t address);
void bus_write8(uint32_t address, uint8_t value);
void bus_write16(uint32_t address, uint16_t value);

// Called by the I/O ports.
void watchdog_kick();
void select_vector_page(int system_vectors);
void set_backup_ram_lock(int locked);

// Interpreter memory entry points: full 32-bit addresses, bits 24-31 ignored.
uint32_t interp_read8(uint32_t address);
uint32_t interp_read16(uint32_t address);
uint32_t interp_read32(uint32_t address);
uint32_t interp_read32_pcrel(uint32_t address);
void interp_write8(uint32_t address, uint32_t value);
void interp_write16(uint32_t address, uint32_t value);
void interp_write32(uint32_t address, uint32_t value);
uint32_t interp_fetch16(uint32_t address);
uint32_t interp_fetch32(uint32_t address);

// Disassembler reads: never logged.
uint32_t disasm_read16(uint32_t address);
uint32_t disasm_read32(uint32_t address);
