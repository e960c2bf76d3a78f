/*
 * Backs the interpreter's bus callbacks with one flat array of big-endian bytes, and supplies
 * native builds of the test programs to compare against. program_load must come before a run: it
 * fills the array and points the registers at the image. The running program then reaches the same
 * bytes through the read, write and fetch callbacks or through read_page_table, and program_read16
 * picks up its result afterwards. The program sources are included inside separate namespaces
 * because they define functions and tables with clashing names, such as compute.
 */
#include "program_host.h"

#include <cstring>

#include "m68k/interp/interp.h"
#include "runtime/memory_map.h"

namespace host_crc32 {
#include "programs/crc32.c"
}
namespace host_sort {
#include "programs/sort.c"
}
namespace host_sieve {
#include "programs/sieve.c"
}
namespace host_recursion {
#include "programs/recursion.c"
}
namespace host_int64 {
#include "programs/int64.c"
}
namespace host_dispatch {
#include "programs/dispatch.c"
}

namespace {

uint8_t ram[1 << 24];

inline uint32_t rd16(uint32_t a) {
    // The mask keeps 24 address bits and clears bit 0, so 0x1000001 reads bytes 0 and 1, and ram[a
    // + 1] stays inside the array.
    a &= 0xFFFFFE;
    return uint32_t(ram[a]) << 8 | ram[a + 1];
}
inline void wr16(uint32_t a, uint32_t v) {
    a &= 0xFFFFFE;
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
}

}  // namespace

// Every page is the flat memory, so instruction words are read in place as
// they are on the board.
uint8_t* read_page_table[256];
namespace {
// The lambda runs for its side effect during static initialisation, so the table is filled before
// main starts. Entry 0x12 points at ram + 0x120000.
[[maybe_unused]] const bool pages_mapped = [] {
    for (int p = 0; p < 256; p++) read_page_table[p] = ram + p * 0x10000;
    return true;
}();
}  // namespace

uint32_t interp_read8(uint32_t a) { return ram[a & 0xFFFFFF]; }
uint32_t interp_read16(uint32_t a) { return rd16(a); }
// The second address is masked again, so a long at 0xFFFFFE takes its low word from address 0.
uint32_t interp_read32(uint32_t a) { return rd16(a) << 16 | rd16(a + 2); }
uint32_t interp_read32_pcrel(uint32_t a) { return interp_read32(a); }
void interp_write8(uint32_t a, uint32_t v) { ram[a & 0xFFFFFF] = uint8_t(v); }
void interp_write16(uint32_t a, uint32_t v) { wr16(a, v); }
void interp_write32(uint32_t a, uint32_t v) {
    wr16(a, v >> 16);
    wr16(a + 2, v);
}
uint32_t interp_fetch16(uint32_t a) { return rd16(a); }
uint32_t interp_fetch32(uint32_t a) { return interp_read32(a); }

uint32_t program_read16(uint32_t address) { return rd16(address); }
void program_write16(uint32_t address, uint32_t value) { wr16(address, value); }

void program_load(const program_image& image) {
    std::memset(ram, 0, sizeof ram);
    std::memcpy(ram + program_load_address, image.data, image.size);
    // The status register goes first because register 15 is the stack pointer of the current mode
    // on a 68000, and 0x2700 selects supervisor mode.
    interp_set_reg(interp_reg_sr, 0x2700);
    interp_set_reg(15, 0x100000);
    interp_set_reg(interp_reg_pc, program_load_address);
    interp_clear_stopped();
}

program_host_function program_host(const char* name) {
    const struct {
        const char* name;
        program_host_function function;
    } hosts[] = {
        {"crc32", host_crc32::compute},         {"sort", host_sort::compute},   {"sieve", host_sieve::compute},
        {"recursion", host_recursion::compute}, {"int64", host_int64::compute}, {"dispatch", host_dispatch::compute},
    };
    for (const auto& h : hosts)
        if (!std::strcmp(h.name, name)) return h.function;
    return nullptr;
}
