// Reading the ROM set: the game's files from the ROM directory, the board's
// system files from the system-ROM directory.
#pragma once
#include <cstdint>
#include "runtime/game_descriptor.h"

constexpr uint64_t system_rom_size = 131072;     // used part of the system ROM
constexpr uint64_t system_text_size = 131072;
constexpr uint64_t system_z80_size = 131072;
constexpr uint64_t shrink_table_size = 65536;

// The images of a loaded set, each a block from the C allocator. Sizes
// are those of the files, except the two regions', which are the
// descriptor's. The system ROM's first 128 KB are in the 68000's order.
struct rom_set {
    uint8_t* program_region;
    uint64_t program_size;
    uint8_t* system_rom;
    uint64_t system_rom_file_size;
    uint8_t* system_text_rom;
    uint64_t system_text_file_size;
    uint8_t* system_z80_rom;
    uint64_t system_z80_file_size;
    uint8_t* shrink_table;
    uint64_t shrink_file_size;
    uint8_t* sprite_region;  // freed once the graphics are decoded
    uint64_t sprite_size;
    uint8_t* game_text_rom;
    uint64_t game_text_size;
    uint8_t* game_z80_rom;
    uint64_t game_z80_size;
    uint8_t* sample_roms[max_sample_roms];
    uint64_t sample_sizes[max_sample_roms];
    int sample_count;
};

// The set the run loaded at start-up.
extern rom_set loaded_roms;

// Reads "directory/name" whole. Null when it cannot be opened (with a line)
// or read whole (without one); a failed allocation ends the process.
uint8_t* load_file(const char* directory, const char* name, uint64_t* size);

// The path (directory/name) of a file that load_file has read and that
// `path` names too, however it is spelt (links included); null when none.
const char* rom_file_named_by(const char* path);

// Exchanges the two bytes of every 16-bit word; an odd last byte stays.
void byteswap16(uint8_t* data, uint64_t count);

uint8_t* load_program_region(const char* rom_path, const game_descriptor& descriptor);
uint8_t* load_interleaved_region(const char* rom_path, const game_descriptor& descriptor);

// Loads and checks the whole set into out. Returns 0, or 1 after printing
// why; on failure nothing stays allocated.
int load_rom_set(const game_descriptor& descriptor, const char* rom_path, const char* system_path,
                 const char* system_file, rom_set& out);
