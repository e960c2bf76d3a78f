/*
 * Checks where the memory map sends 24-bit bus addresses, and how the bank register, vector page,
 * backup RAM lock, watchdog and reset behave. Each memory_map test builds its map with
 * map_program, works the latches or writes through one entry point, and compares what others read
 * with the hashed images or the values written. Map, clock and RAM are globals shared by the
 * tests, and backup RAM keeps its contents between them. Where device_calls is expected to be
 * empty, no access may have leaked to a device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device_doubles.h"
#include "map_fixture.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/verify.h"

namespace {

constexpr uint64_t five_mb = 5 * megabyte;

enum source { program, system_rom };

struct read_case {
    uint32_t address;
    source src;
    uint64_t offset;  // of the byte at address in the source image
};

// Reads every way the bus offers at address and expects the source image's
// bytes (the long's low word is taken at address + 2, in the same source).
void expect_reads(const read_case& c, uint64_t program_size) {
    const uint8_t* image = c.src == program ? program_image(program_size) : system_image();
    // For address 0x0ABCDF the byte is at 0x0ABCDF, the word starts at 0x0ABCDE, and the long's
    // low word is at 0x0ABCE0.
    uint64_t even = c.offset & ~uint64_t{1};
    uint32_t byte = image[c.offset];
    uint32_t word = image_word(image, even);
    uint32_t lng = word << 16 | image_word(image, (c.offset + 2) & ~uint64_t{1});
    for (uint32_t high : {0x00000000u, 0xA5000000u, 0xFF000000u}) {
        uint32_t a = c.address | high;
        SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << a);
        EXPECT_EQ(interp_read8(a), byte);
        EXPECT_EQ(interp_read16(a), word);
        EXPECT_EQ(interp_read32(a), lng);
        EXPECT_EQ(interp_read32_pcrel(a), lng);
        EXPECT_EQ(interp_fetch16(a), word);
        EXPECT_EQ(interp_fetch32(a), lng);
        EXPECT_EQ(disasm_read16(a), word);
        EXPECT_EQ(disasm_read32(a), lng);
        EXPECT_EQ(peek16(a), word);
        EXPECT_EQ(mem_read8(a), byte);
        EXPECT_EQ(mem_read16(a), word);
    }
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, rom_pages_of_a_banked_program_region) {
    // The offsets follow from the ranges: 0x2ABCDE is 0xABCDE into the window, which at bank 0
    // starts 1 MB into the program, giving 0x1ABCDE. 0xCF5679 is 0xF5679 into the system ROM
    // space, and modulo 0x20000 that leaves 0x15679.
    const read_case cases[] = {
        {0x000000, system_rom, 0x000000},  // vector page: the system ROM's first 128 bytes
        {0x00007C, system_rom, 0x00007C},
        {0x00007B, system_rom, 0x00007B},  // the long stays below 0x80
        {0x000080, program, 0x000080},     // the rest of page 0 is the program's
        {0x00FFFB, program, 0x00FFFB},
        {0x010000, program, 0x010000},
        {0x0ABCDF, program, 0x0ABCDF},
        {0x0FFFF0, program, 0x0FFFF0},
        {0x200000, program, 0x100000},     // banked window, bank 0
        {0x2ABCDE, program, 0x1ABCDE},
        {0x2FFFF0, program, 0x1FFFF0},     // the bank register reads back as ROM
        {0x2FFFFB, program, 0x1FFFFB},
        {0xC00000, system_rom, 0x000000},
        {0xC0FFFE, system_rom, 0x00FFFE},
        {0xC10000, system_rom, 0x010000},
        {0xC1FFFC, system_rom, 0x01FFFC},
        {0xC21234, system_rom, 0x001234},  // mirrors every 128 KB
        {0xCF5679, system_rom, 0x015679},
    };
    map_program(five_mb);
    for (const read_case& c : cases)
        expect_reads(c, five_mb);
}

TEST(memory_map, rom_pages_of_a_small_program_region_repeat) {
    // Three 64 KB pages, so the page number is taken modulo 3: 0x05FFFC is in page 5, which is
    // page 2 of the image. The window has no second megabyte to show and repeats the region from
    // its beginning.
    constexpr uint64_t size = 3 * 0x10000;
    const read_case cases[] = {
        {0x000080, program, 0x00080},
        {0x020000, program, 0x20000},
        {0x030000, program, 0x00000},  // page 3 is page 0 again, without the vector page
        {0x05FFFC, program, 0x2FFFC},
        {0x0F1234, program, 0x01234},
        {0x200000, program, 0x00000},
        {0x22ABCD, program, 0x2ABCD},
        {0x23ABCD, program, 0x0ABCD},
        {0x2FFFF0, program, 0x0FFF0},
    };
    map_program(size);
    for (const read_case& c : cases)
        expect_reads(c, size);

    // Without a second program area there is no bank register.
    interp_write8(0x2FFFF0, 1);
    interp_write16(0x2FFFFE, 3);
    EXPECT_EQ(get_program_bank(), 0u);
    for (const read_case& c : cases)
        expect_reads(c, size);
}

TEST(memory_map, every_bank_of_a_four_megabyte_second_area) {
    map_program(five_mb);
    const uint8_t* image = program_image(five_mb);
    for (uint32_t bank = 0; bank < 8; bank++) {
        SCOPED_TRACE(testing::Message() << "bank " << bank);
        interp_write8(0x2FFFF0, bank);
        EXPECT_EQ(get_program_bank(), bank * megabyte);
        // The latch keeps all three bits while the data wraps: bank 5 reports 5 MB, but reads come
        // from 1 MB + (5 mod 4) MB, image offset 0x200000.
        uint64_t base = megabyte + (bank % 4) * megabyte;  // banks 4-7 alias 0-3
        EXPECT_EQ(interp_read32(0x200000), image_long(image, base));
        EXPECT_EQ(interp_read32(0x2ABCDE), image_long(image, base + 0xABCDE));
        EXPECT_EQ(interp_read32(0x2FFFFC), image_long(image, base + 0xFFFFC));
        EXPECT_EQ(peek16(0x250000), image_word(image, base + 0x50000));
    }
    // The pages below the window are not banked.
    EXPECT_EQ(interp_read32(0x010000), image_long(image, 0x10000));
    reset_memory_map();
    EXPECT_EQ(get_program_bank(), 0u);
    EXPECT_EQ(interp_read32(0x200000), image_long(image, megabyte));
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, bank_register_accesses) {
    enum kind { byte, word, lng };
    struct bank_case {
        kind access;
        uint32_t address;
        uint32_t value;
        uint32_t bank_after;  // starting from bank 7
    };
    // The register answers from 0x2FFFF0 to 0x2FFFFF and keeps value & 7, so 0xFD gives 5 and
    // 0xFFF9 gives 1. A long is two word writes, each judged by its own address, so either half
    // alone can select the bank.
    const bank_case cases[] = {
        {byte, 0x2FFFF0, 3, 3},
        {byte, 0x2FFFFF, 0xFD, 5},        // low three bits of the byte
        {byte, 0xAB2FFFF8, 2, 2},         // bits 24-31 ignored
        {word, 0x2FFFFE, 0x0106, 6},      // low three bits of the word
        {word, 0x2FFFF9, 0xFFF9, 1},      // odd word address: the word at 0x2FFFF8
        {byte, 0x2FFFEF, 2, 7},           // just below the register
        {word, 0x2FFFEE, 2, 7},
        {byte, 0x200000, 2, 7},
        {lng, 0x2FFFEE, 0x00020004, 4},   // high word below the register, low word on it
        {lng, 0x2FFFFE, 0x00050000, 5},   // low word wraps to 0x300000 (I/O)
    };
    for (const bank_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << c.address);
        map_program(five_mb);
        // No case writes bank 7, so an ignored write is told apart both from one that took effect
        // and from a fresh map's bank 0.
        interp_write8(0x2FFFF0, 7);
        if (c.access == byte)
            interp_write8(c.address, c.value);
        else if (c.access == word)
            interp_write16(c.address, c.value);
        else
            interp_write32(c.address, c.value);
        EXPECT_EQ(get_program_bank(), c.bank_after * megabyte);
    }
    // The routines' slow paths get cut addresses.
    map_program(five_mb);
    bus_write8(0x2FFFF1, 0x06);
    EXPECT_EQ(get_program_bank(), 6 * megabyte);
    bus_write16(0x2FFFF2, 0x0003);
    EXPECT_EQ(get_program_bank(), 3 * megabyte);
}

TEST(memory_map, banks_alias_modulo_a_small_second_area) {
    constexpr uint64_t size = megabyte + 3 * 0x10000;  // second area of 192 KB
    map_program(size);
    const uint8_t* image = program_image(size);
    struct alias_case {
        uint32_t bank;
        uint32_t address;
        uint64_t second_area_offset;
    };
    // The offset is (bank * 1 MB + address - 0x200000) mod 192 KB. Bank 1 at 0x220000 gives 1024 +
    // 128 = 1152 KB, exactly six areas, so 0; bank 7 at 0x2F0000 gives 7168 + 960 = 8128 KB, which
    // leaves 64 KB after 42 areas.
    const alias_case cases[] = {
        {0, 0x200000, 0x00000}, {0, 0x230000, 0x00000}, {0, 0x22FFFC, 0x2FFFC},
        {1, 0x200000, 0x10000},  // 1 MB mod 192 KB = 64 KB
        {1, 0x220000, 0x00000}, {3, 0x220000, 0x20000},  // 3 MB is a multiple of 192 KB
        {7, 0x2F0000, 0x10000},  // (7 MB + 960 KB) mod 192 KB
    };
    for (const alias_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " address 0x" << std::hex << c.address);
        interp_write8(0x2FFFF0, c.bank);
        EXPECT_EQ(interp_read32(c.address), image_long(image, megabyte + c.second_area_offset));
    }
}

// The overlay covers only the first 128 bytes, so the long at 0x80 comes from the program in both
// states, while 0x7C is the last long inside it.
TEST(memory_map, vector_page_on_and_off) {
    map_program(five_mb);
    const uint8_t* program_rom = program_image(five_mb);
    const uint8_t* sys = system_image();
    EXPECT_EQ(interp_read32(0), image_long(sys, 0));
    EXPECT_EQ(interp_read32(4), image_long(sys, 4));
    EXPECT_EQ(interp_read32(0x7C), image_long(sys, 0x7C));
    EXPECT_EQ(interp_read32(0x80), image_long(program_rom, 0x80));

    select_vector_page(0);
    EXPECT_EQ(interp_read32(0), image_long(program_rom, 0));
    EXPECT_EQ(interp_read32(0x7C), image_long(program_rom, 0x7C));
    EXPECT_EQ(interp_read32(0x80), image_long(program_rom, 0x80));

    select_vector_page(2);  // any non-zero value selects it
    EXPECT_EQ(interp_read32(0), image_long(sys, 0));

    // Switched off first, so that finding the system ROM's vectors again proves the reset selected
    // them.
    select_vector_page(0);
    reset_memory_map();
    EXPECT_EQ(interp_read32(0), image_long(sys, 0));
    EXPECT_EQ(interp_read32(0x10000), image_long(program_rom, 0x10000));
}

TEST(memory_map, work_ram_repeats_and_keeps_68000_byte_order) {
    map_program(five_mb);
    interp_write32(0x100000, 0x12345678);
    // 0x1F0000 is the same RAM as 0x100000, which repeats every 64 KB. The high byte comes first,
    // so the long reads bytewise as 12 34 56 78.
    EXPECT_EQ(interp_read32(0x1F0000), 0x12345678u);
    EXPECT_EQ(interp_read8(0x1A0000), 0x12u);
    EXPECT_EQ(interp_read8(0x1A0003), 0x78u);
    EXPECT_EQ(interp_read16(0x100002), 0x5678u);

    interp_write16(0x100101, 0xABCD);  // bit 0 ignored
    EXPECT_EQ(interp_read8(0x100100), 0xABu);
    EXPECT_EQ(interp_read8(0x100101), 0xCDu);
    interp_write8(0x100101, 0x1EF);  // low byte only
    EXPECT_EQ(interp_read16(0x100100), 0xABEFu);

    interp_write8(0xFF100301, 0x5A);  // bits 24-31 ignored
    EXPECT_EQ(interp_read8(0x100301), 0x5Au);
    mem_write16(0x7710FFFE, 0x2468);
    EXPECT_EQ(mem_read16(0x10FFFE), 0x2468u);
    mem_write8(0x10FFFF, 0x99);
    EXPECT_EQ(interp_read16(0x1FFFFE), 0x2499u);

    // Resets leave work RAM alone.
    reset_memory_map();
    EXPECT_EQ(interp_read32(0x100000), 0x12345678u);
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, long_accesses_take_the_second_word_before_cutting) {
    map_program(five_mb);
    // The second word's address is computed in 32 bits and cut afterwards: 0xFFFFFE + 2 =
    // 0x1000000 cuts to 0, and 0xFFFFFFFE + 2 wraps to 0. The high word is unmapped and reads
    // 0xFFFF; the low word is the first vector word.
    uint32_t vector_word = image_word(system_image(), 0);
    EXPECT_EQ(interp_read32(0xFFFFFE), 0xFFFF0000u | vector_word);
    EXPECT_EQ(interp_read32(0xFFFFFFFE), 0xFFFF0000u | vector_word);
    EXPECT_EQ(interp_fetch32(0xFFFFFE), 0xFFFF0000u | vector_word);
    EXPECT_EQ(disasm_read32(0x00FFFFFF), 0xFFFF0000u | vector_word);

    // High word into work RAM, low word onto ROM (dropped).
    uint32_t rom_word = interp_read16(0x200000);
    // 0x1FFFFE is RAM offset 0xFFFE, visible at 0x10FFFE; the low word goes on to 0x200000 instead
    // of wrapping round inside the RAM.
    interp_write32(0x1FFFFE, 0xCAFEBABE);
    EXPECT_EQ(interp_read16(0x10FFFE), 0xCAFEu);
    EXPECT_EQ(interp_read16(0x200000), rom_word);
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, unmapped_space_reads_all_ones) {
    const uint32_t addresses[] = {0x800000, 0x9ABCDF, 0xBFFFFE, 0xE00000, 0xEFFFFF, 0xFFFFFE};
    map_program(five_mb);
    for (uint32_t a : addresses) {
        SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << a);
        EXPECT_EQ(interp_read8(a), 0xFFu);
        EXPECT_EQ(interp_read16(a), 0xFFFFu);
        // Rounding to four bytes keeps both words in unmapped space: a long at 0xBFFFFE would take
        // its low word from system ROM at 0xC00000, and one at 0xFFFFFE from the vector page.
        EXPECT_EQ(interp_read32(a & ~3u), 0xFFFFFFFFu);
        EXPECT_EQ(disasm_read16(a), 0xFFFFu);
        EXPECT_EQ(peek16(a), 0xFFFFu);
        EXPECT_EQ(bus_read8(a), 0xFFu);
        EXPECT_EQ(bus_read16(a & ~1u), 0xFFFFu);
    }
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, writes_to_rom_and_unmapped_space_are_dropped) {
    // A long at 0x2FFFE8 ends at 0x2FFFEB, still below the bank register at 0x2FFFF0. 0xD00000 is
    // backup RAM, which refuses writes here because a new map has it locked.
    const uint32_t addresses[] = {0x000000, 0x000100, 0x0F0000, 0x200000, 0x2FFFE8,
                                  0x800000, 0xC00000, 0xC21000, 0xD00000, 0xE00000, 0xFFFFFE};
    map_program(five_mb);
    for (uint32_t a : addresses) {
        SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << a);
        // Compared with its own earlier value, because backup RAM holds whatever previous tests
        // left there.
        uint32_t before = interp_read32(a);
        interp_write8(a, 0x5A);
        interp_write8(a + 1, 0x5A);
        interp_write16(a, 0x1234);
        interp_write32(a, 0x89ABCDEF);
        bus_write16(a, 0x4321);
        EXPECT_EQ(interp_read32(a), before);
    }
    EXPECT_EQ(get_program_bank(), 0u);
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, backup_ram_lock) {
    map_program(five_mb);
    // Locked after build: writes are dropped, reads see the RAM.
    set_backup_ram_lock(0);
    interp_write16(0xD00010, 0x1111);
    set_backup_ram_lock(1);
    interp_write16(0xD00010, 0x2222);
    EXPECT_EQ(interp_read16(0xD00010), 0x1111u);
    EXPECT_EQ(interp_read16(0xDF0010), 0x1111u);  // repeats every 64 KB

    set_backup_ram_lock(0);
    interp_write16(0xDF0010, 0x3333);
    interp_write8(0xD00013, 0x44);
    EXPECT_EQ(interp_read16(0xD00010), 0x3333u);
    EXPECT_EQ(interp_read8(0xD00013), 0x44u);

    // A reset locks it again and keeps the contents.
    reset_memory_map();
    // The lock was off before the reset, so a surviving 0x3333 shows that the reset turned it on.
    interp_write16(0xD00010, 0x5555);
    EXPECT_EQ(interp_read16(0xD00010), 0x3333u);

    // A board rebuilt over the same RAM still holds it: backup RAM is never cleared.
    map_program(five_mb);
    EXPECT_EQ(interp_read16(0xD00010), 0x3333u);
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, board_without_backup_ram) {
    map_program(five_mb, 0);
    set_backup_ram_lock(0);
    interp_write16(0xD00020, 0x1234);
    EXPECT_EQ(interp_read8(0xD00021), 0xFFu);
    EXPECT_EQ(interp_read16(0xD00020), 0xFFFFu);
    EXPECT_EQ(peek16(0xDFFFFE), 0xFFFFu);
    EXPECT_EQ(write_page_table[0xD0], nullptr);
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map, watchdog_deadline) {
    map_program(five_mb);
    // Disarmed after a build and after every reset until the first kick.
    cpu_clock = int64_t{1} << 62;
    // A clock of 2^62 is far beyond the deadline of any kick in this test, so only a disarmed
    // watchdog can answer 0.
    EXPECT_EQ(watchdog_expired(), 0);

    // The deadline counts from the kick alone: for the kick at 1000, clock 1623014 is still in
    // time and 1623015 is expired, and it stays expired until the next kick. After the first round
    // the clock goes back to 1000, so a kick must replace the old deadline even with an earlier
    // one.
    const int64_t kicks[] = {0, 1000, 202752 * 100 + 17};
    for (int64_t c : kicks) {
        SCOPED_TRACE(testing::Message() << "kick at " << c);
        cpu_clock = c;
        watchdog_kick();
        EXPECT_EQ(watchdog_expired(), 0);
        cpu_clock = c + 1622014;
        EXPECT_EQ(watchdog_expired(), 0);
        cpu_clock = c + 1622015;
        EXPECT_EQ(watchdog_expired(), 1);
        cpu_clock = c + 10 * 1622015;
        EXPECT_EQ(watchdog_expired(), 1);
    }

    // A later kick moves the deadline.
    cpu_clock = 5000;
    watchdog_kick();
    cpu_clock = 6000;
    watchdog_kick();
    // The first kick's deadline is 1627015 and the second's 1628015; at the first one the watchdog
    // must still be quiet.
    cpu_clock = 5000 + 1622015;
    EXPECT_EQ(watchdog_expired(), 0);
    cpu_clock = 6000 + 1622015;
    EXPECT_EQ(watchdog_expired(), 1);

    reset_memory_map();
    EXPECT_EQ(watchdog_expired(), 0);
    cpu_clock = int64_t{1} << 62;
    EXPECT_EQ(watchdog_expired(), 0);
}

TEST(memory_map, peek16_never_reaches_a_device) {
    map_program(five_mb);
    for (uint32_t a : {0x3C0000u, 0x300000u, 0x3E0001u, 0x400000u, 0x7FFFFEu})
        EXPECT_EQ(peek16(a), 0xFFFFu) << std::hex << a;
    EXPECT_EQ(peek16(0x2FFFF0), image_word(program_image(five_mb), megabyte + 0xFFFF0));
    EXPECT_TRUE(device_calls.empty());
}

// While a block runs with its accesses logged, the real tables sit in the
// saved tables: the latches must change those and leave the live ones empty.
TEST(memory_map, latches_change_the_saved_tables_while_accesses_are_logged) {
    map_program(five_mb);
    const uint8_t* program_rom = program_image(five_mb);
    const uint8_t* sys = system_image();
    // Sets up by hand the state of a logged block. The copies must come before the clearing, or
    // the real page pointers would be lost.
    std::memcpy(saved_read_page_table, read_page_table, sizeof read_page_table);
    std::memcpy(saved_write_page_table, write_page_table, sizeof write_page_table);
    std::memset(read_page_table, 0, sizeof read_page_table);
    std::memset(write_page_table, 0, sizeof write_page_table);
    access_logging = 1;

    select_vector_page(0);
    set_backup_ram_lock(0);
    EXPECT_EQ(peek16(0), image_word(program_rom, 0));  // peek16 reads the saved table
    bool live_untouched = true;
    // 256 pages of 64 KB cover the whole 24-bit address space; one non-null pointer in either
    // table means a latch wrote to the live copy.
    for (int p = 0; p < 256; p++)
        live_untouched = live_untouched && !read_page_table[p] && !write_page_table[p];
    EXPECT_TRUE(live_untouched);
    EXPECT_NE(saved_write_page_table[0xD0], nullptr);

    // Still logging, so the reset too must work on the saved tables: vector page on, bank 0,
    // backup RAM locked, live entries null.
    reset_memory_map();
    EXPECT_EQ(peek16(0), image_word(sys, 0));
    EXPECT_EQ(peek16(0x200000), image_word(program_rom, megabyte));
    EXPECT_EQ(saved_write_page_table[0xDF], nullptr);
    EXPECT_EQ(read_page_table[0], nullptr);
    EXPECT_EQ(read_page_table[0x20], nullptr);

    // Leaves the logging state, which is global and would otherwise outlast this test. Copying the
    // saved tables back also shows that changes made meanwhile reach the live ones.
    access_logging = 0;
    std::memcpy(read_page_table, saved_read_page_table, sizeof read_page_table);
    std::memcpy(write_page_table, saved_write_page_table, sizeof write_page_table);
    EXPECT_EQ(interp_read16(0), image_word(sys, 0));
    EXPECT_TRUE(device_calls.empty());
}

TEST(memory_map_death, a_program_region_of_partial_pages_is_refused) {
    // 0x18000 is 98304 bytes, one and a half pages. EXPECT_DEATH runs the call in a child process,
    // so the map in this one is left as it was.
    std::vector<uint8_t> region(0x18000);
    memory_map_config config{region.data(), region.size(), system_image(), 1};
    EXPECT_DEATH(build_memory_map(&config), "fatal: program region of 98304 bytes is not a whole number of 64 KB pages");
    // Zero is a multiple of 64 KB, so divisibility alone would let it through; it has to be
    // refused as well.
    config.program_size = 0;
    EXPECT_DEATH(build_memory_map(&config), "fatal: program region of 0 bytes");
}

}  // namespace
