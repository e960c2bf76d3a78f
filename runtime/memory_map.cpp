/*
 * Routes 68000 accesses by 64 KB page: a mapped page is used directly, and a null entry leads to
 * the bus functions, which decode video registers, palette, I/O and the bank register. Building
 * the map fills the fixed pages and then applies the reset state; afterwards just the latches
 * (bank, vector page, backup RAM lock) re-point pages. During verification, access_logging sends
 * bus accesses to logging versions and latch changes to the saved tables, while
 * verify_replay_active makes the interpreter's accesses go to the verifier. The watchdog is a
 * deadline compared with cpu_clock.
 */
#include "runtime/memory_map.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/video/io.h"
#include "board/video/video.h"
#include "runtime/cpu_state.h"
#include "runtime/verify.h"

uint8_t* read_page_table[256];
uint8_t* write_page_table[256];

uint32_t program_bank_offset;

namespace {

constexpr uint32_t page_size = 0x10000;
constexpr uint64_t low_area_size = 0x100000;  // the first megabyte of the program region
// A deadline the clock does not reach, so expiry needs no separate armed flag.
constexpr int64_t watchdog_disarmed = INT64_MAX;
constexpr int64_t watchdog_period = 1622015;  // eight frames of 202,752 clocks, less one

// A copy of the caller's settings; the ROM images themselves are still reached through its
// pointers.
memory_map_config config;
uint8_t work_ram[page_size];
uint8_t backup_ram[page_size];
// The program's first page with its first 128 bytes taken from the system ROM.
uint8_t vector_page[page_size];
int64_t watchdog_deadline = watchdog_disarmed;

// ROM pages sit in the read table only; nothing writes through them.
uint8_t* rom_page(const uint8_t* p) { return const_cast<uint8_t*>(p); }

// While a block is verified the real tables are moved aside; the latches
// must change those, and the change lands when they are moved back. The
// verifier hears of every read page re-pointed meanwhile, so that its
// re-run fetches from the map in force at each point of the block.
void set_latch_read_page(int page, uint8_t* pointer) {
    if (access_logging) {
        saved_read_page_table[page] = pointer;
        note_logged_read_page(page, pointer);
    } else {
        read_page_table[page] = pointer;
    }
}
uint8_t** latch_write_table() { return access_logging ? saved_write_page_table : write_page_table; }

// The mask accepts 0x3C0000 to 0x3DFFFF. That lies inside the is_io range, so the decoders must
// test for video registers first.
bool is_video_reg(uint32_t address) { return (address & 0xFE0000) == 0x3C0000; }
bool is_palette(uint32_t address) { return address >= 0x400000 && address <= 0x7FFFFF; }
bool is_io(uint32_t address) { return address >= 0x300000 && address <= 0x3FFFFF; }
bool is_banked_window(uint32_t address) { return address >= 0x200000 && address <= 0x2FFFFF; }

void write_bank_register(uint32_t address, uint32_t value) {
    // The register answers in the top sixteen bytes of the window, and a program of one megabyte
    // or less has nothing to switch.
    if (address < 0x2FFFF0 || config.program_size <= low_area_size)
        return;
    // The low three bits count megabytes: a value of 3 gives offset 0x300000.
    program_bank_offset = (value & 7) * static_cast<uint32_t>(low_area_size);
    map_banked_window();
}

}  // namespace

void build_memory_map(const memory_map_config* c) {
    // A null configuration counts as size 0, so it ends in the same abort.
    uint64_t size = c ? c->program_size : 0;
    if (!c || !c->program_region || !c->system_rom || size == 0 || size % page_size != 0) {
        std::fprintf(stderr, "fatal: program region of %" PRIu64 " bytes is not a whole number of 64 KB pages\n",
                     size);
        std::abort();
    }
    config = *c;

    // Pages not assigned below stay null and fall through to the bus functions. Pages 0x00 to 0x1F
    // are all filled further down.
    for (int p = 0x20; p < 256; p++)
        read_page_table[p] = nullptr;
    for (int p = 0; p < 256; p++)
        write_page_table[p] = nullptr;

    uint64_t low_size = size < low_area_size ? size : low_area_size;
    // A program shorter than a megabyte repeats: with 512 KB, page 8 shows the same bytes as page
    // 0.
    for (uint32_t p = 0; p < 16; p++)
        read_page_table[p] = rom_page(config.program_region + (uint64_t{p} * page_size) % low_size);
    // All sixteen pages share one 64 KB block, so a write through one shows in the others.
    for (int p = 0x10; p < 0x20; p++)
        read_page_table[p] = write_page_table[p] = work_ram;
    // The two halves of the 128 KB system ROM alternate across the sixteen pages.
    for (int p = 0xC0; p < 0xD0; p++)
        read_page_table[p] = rom_page(config.system_rom + (p & 1) * page_size);
    // Backup RAM is always readable when present; the lock governs the write table alone.
    if (config.has_backup_ram)
        for (int p = 0xD0; p < 0xE0; p++)
            read_page_table[p] = backup_ram;

    // The order matters, as the system ROM's 32 vectors must overwrite the program's. The size
    // check above guarantees a full page to copy.
    std::memcpy(vector_page, config.program_region, page_size);
    std::memcpy(vector_page, config.system_rom, 128);

    // Comes last because the latches use config and vector_page. It also replaces the plain ROM
    // pointer of page 0.
    reset_memory_map();
}

// Resets latches only; the contents of work RAM and backup RAM survive.
void reset_memory_map() {
    program_bank_offset = 0;
    watchdog_deadline = watchdog_disarmed;
    // Must follow the clearing of program_bank_offset, from which the window is computed.
    map_banked_window();
    select_vector_page(1);
    set_backup_ram_lock(1);
}

// Points pages 0x20 to 0x2F at the selected megabyte behind the first one, wrapping at the end of
// the program. With 0x500000 bytes, 0x400000 are banked, so bank 5 wraps to offset 0x100000 and
// equals bank 1. A program without a banked part shows its low area again.
void map_banked_window() {
    const uint8_t* region = config.program_region;
    uint64_t size = config.program_size;
    for (uint32_t j = 0; j < 16; j++) {
        uint64_t step = uint64_t{j} * page_size;
        if (size <= low_area_size)
            set_latch_read_page(int(0x20 + j), rom_page(region + step % size));
        else
            set_latch_read_page(int(0x20 + j), rom_page(region + low_area_size +
                                                        (program_bank_offset + step) % (size - low_area_size)));
    }
}

uint32_t get_program_bank() { return program_bank_offset; }

// Changes page 0 alone: either the page with the system vectors or the program's own first page.
void select_vector_page(int on) {
    set_latch_read_page(0, on ? vector_page : rom_page(config.program_region));
}

// A locked page is null in the write table, so writes reach the device decode, which has no device
// at 0xD00000 and drops them.
void set_backup_ram_lock(int locked) {
    uint8_t* page = !locked && config.has_backup_ram ? backup_ram : nullptr;
    uint8_t** table = latch_write_table();
    for (int p = 0xD0; p < 0xE0; p++)
        table[p] = page;
}

// Each kick restarts the full period from the current clock; the first one after a reset arms the
// watchdog.
void watchdog_kick() { watchdog_deadline = cpu_clock + watchdog_period; }

int watchdog_expired() { return cpu_clock >= watchdog_deadline ? 1 : 0; }

uint16_t peek16(uint32_t address) {
    // While accesses are logged, the real pointers are in the saved table.
    uint8_t* const* table = access_logging ? saved_read_page_table : read_page_table;
    const uint8_t* page = table[(address >> 16) & 0xFF];
    if (!page)
        return 0xFFFF;
    uint32_t offset = address & 0xFFFE;
    return static_cast<uint16_t>(page[offset] << 8 | page[offset + 1]);
}

uint8_t device_read8(uint32_t address) {
    if (is_video_reg(address) || is_palette(address)) {
        uint32_t even = address & ~1u;
        // These devices are read by the word; the even address then yields the high byte and the
        // odd one the low byte.
        uint16_t word = is_video_reg(address) ? video_reg_read16(even) : palette_read16(even);
        return static_cast<uint8_t>(address & 1 ? word : word >> 8);
    }
    if (is_io(address))
        return io_read8(address);
    return 0xFF;
}

uint16_t device_read16(uint32_t address) {
    if (is_video_reg(address))
        return video_reg_read16(address);
    if (is_palette(address))
        return palette_read16(address);
    if (is_io(address)) {
        uint32_t high = io_read8(address);  // the even byte is read first
        return static_cast<uint16_t>(high << 8 | io_read8(address | 1));
    }
    return 0xFFFF;
}

void device_write8(uint32_t address, uint32_t value) {
    uint32_t byte = value & 0xFF;
    if (is_video_reg(address)) {
        // A byte write puts the same byte on both halves of the word: 0x12 arrives as 0x1212.
        video_reg_write16(address & ~1u, static_cast<uint16_t>(byte * 0x0101));
    } else if (is_palette(address)) {
        uint32_t even = address & ~1u;
        // The other half is read back and kept. With 0x1234 stored, writing 0xAB gives 0xAB34 at
        // the even address and 0x12AB at the odd one.
        uint32_t word = palette_read16(even);
        word = address & 1 ? (word & 0xFF00) | byte : (byte << 8) | (word & 0x00FF);
        palette_write16(even, static_cast<uint16_t>(word));
    } else if (is_banked_window(address)) {
        // The window's write pages stay null, which is how a write into this ROM area gets here.
        write_bank_register(address, byte);
    } else if (is_io(address)) {
        io_write8(address, static_cast<uint8_t>(byte));
    }
}

void device_write16(uint32_t address, uint32_t value) {
    if (is_video_reg(address)) {
        video_reg_write16(address, static_cast<uint16_t>(value));
    } else if (is_palette(address)) {
        palette_write16(address, static_cast<uint16_t>(value));
    } else if (is_banked_window(address)) {
        write_bank_register(address, value);
    } else if (is_io(address)) {
        // Two byte writes, high byte to the even address first, matching the order of the word
        // read.
        io_write8(address, static_cast<uint8_t>(value >> 8));
        io_write8(address | 1, static_cast<uint8_t>(value));
    }
}

// This and the three functions below divert to the logging versions while a block is verified;
// otherwise they are the plain device decode.
uint8_t bus_read8(uint32_t address) {
    if (access_logging) [[unlikely]]
        return logged_bus_read8(address);
    return device_read8(address);
}

uint16_t bus_read16(uint32_t address) {
    if (access_logging) [[unlikely]]
        return logged_bus_read16(address);
    return device_read16(address);
}

void bus_write8(uint32_t address, uint32_t value) {
    if (access_logging) [[unlikely]]
        return logged_bus_write8(address, value);
    device_write8(address, value);
}

void bus_write16(uint32_t address, uint32_t value) {
    if (access_logging) [[unlikely]]
        return logged_bus_write16(address, value);
    device_write16(address, value);
}

// During a replay the value comes from the verifier and memory is not touched, so the access has
// no second effect on a device. The other interpreter reads follow the same rule.
uint32_t interp_read8(uint32_t address) {
    if (verify_replay_active) [[unlikely]]
        return verify_replay_read(address, 1);
    return mem_read8(address);
}

uint32_t interp_read16(uint32_t address) {
    if (verify_replay_active) [[unlikely]]
        return verify_replay_read(address, 2);
    return mem_read16(address);
}

uint32_t interp_read32(uint32_t address) {
    if (verify_replay_active) [[unlikely]] {
        // Requested as two words, high first, in the same order and sizes as the normal path
        // below.
        uint32_t high = verify_replay_read(address, 2);
        return high << 16 | verify_replay_read(address + 2, 2);
    }
    uint32_t high = mem_read16(address);
    return high << 16 | mem_read16(address + 2);
}

uint32_t interp_read32_pcrel(uint32_t address) { return interp_read32(address); }

void interp_write8(uint32_t address, uint32_t value) {
    if (verify_replay_active) [[unlikely]]
        return verify_check_write(address, 1, value & 0xFF);
    mem_write8(address, value);
}

void interp_write16(uint32_t address, uint32_t value) {
    if (verify_replay_active) [[unlikely]]
        return verify_check_write(address, 2, value & 0xFFFF);
    mem_write16(address, value);
}

void interp_write32(uint32_t address, uint32_t value) {
    if (verify_replay_active) [[unlikely]] {
        // Checked as two word writes, high word first, just as the normal path stores them.
        verify_check_write(address, 2, value >> 16);
        return verify_check_write(address + 2, 2, value & 0xFFFF);
    }
    mem_write16(address, value >> 16);
    mem_write16(address + 2, value & 0xFFFF);
}

// Instruction words have their own replay call, separate from data reads.
uint32_t interp_fetch16(uint32_t address) {
    if (verify_replay_active) [[unlikely]]
        return verify_replay_fetch16(address);
    return mem_read16(address);
}

uint32_t interp_fetch32(uint32_t address) {
    uint32_t high = interp_fetch16(address);
    return high << 16 | interp_fetch16(address + 2);
}

// Goes past bus_read16, which could log the access. Unlike peek16 it uses the live table and does
// read devices when the page is null.
uint32_t disasm_read16(uint32_t address) {
    const uint8_t* page = read_page_table[(address >> 16) & 0xFF];
    if (page) {
        uint32_t offset = address & 0xFFFE;
        return static_cast<uint32_t>(page[offset] << 8 | page[offset + 1]);
    }
    return device_read16(address & 0xFFFFFE);  // the plain decode: never logged
}

// The second address is cut to 24 bits on its own, so a long at 0xFFFFFE takes its low word from
// address 0.
uint32_t disasm_read32(uint32_t address) {
    uint32_t high = disasm_read16(address);
    return high << 16 | disasm_read16(address + 2);
}
