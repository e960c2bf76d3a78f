// What a game module hands to the runtime: the layout of its ROM set and
// its table of recompiled entry points.
#pragma once
#include <cstdint>

// One part of the program region, copied out of one ROM file.
struct rom_piece {
    const char* file;  // name inside the ROM directory; null ends the list
    uint32_t src_offset;
    uint32_t dst_offset;
    uint32_t length;
    uint32_t byteswap;  // non-zero: the file stores each word low byte first
};

struct rom_pair {
    const char* even;  // null marks an empty entry
    const char* odd;
};

constexpr int game_piece_count = 8;
constexpr int game_pair_count = 13;
constexpr int game_sprite_pairs = 8;   // pairs 0-7: sprite ROMs, byte-interleaved
constexpr int game_text_z80_pair = 8;  // even: text-layer ROM, odd: Z80 ROM
constexpr int game_first_sample_pair = 9;
constexpr int max_sample_roms = 8;     // pairs 9-12, even before odd

struct game_descriptor {
    const char* set_name;
    const char* title;
    uint32_t program_size;
    rom_piece pieces[game_piece_count];
    uint32_t sprite_size;
    rom_pair pairs[game_pair_count];
};

// A native routine standing for 68000 code: entered with cpu_pc at one of
// its entry addresses, returns with cpu_pc at the next 68000 address.
using recompiled_routine = void();

struct entry_point {
    uint32_t address;
    recompiled_routine* routine;
};

// Every game module defines these two: the table sorted by address, and
// the number of records in it (0 for a module without routines, whose
// table then holds one placeholder record).
extern const entry_point entry_point_table[];
extern const uint64_t entry_count;
