/*
 * Reads the images the board needs from two directories into heap blocks and hands them over as
 * one set. load_rom_set is the way in: it clears the set, tries the eight required images, puts
 * the system ROM into word order and then adds the samples the descriptor names. A null pointer
 * stands for failure throughout, and a set that fails is freed as a whole. File reads go through
 * load_file, which also notes the identity of what it opens while the table has room, so
 * rom_file_named_by is only useful after loading.
 */
#include "runtime/rom_loader.h"

#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

rom_set loaded_roms;

namespace {

const char missing_line[] = "error: missing ROM files; see docs/running.md for the expected set\n";

[[noreturn]] void out_of_memory() {
    std::fputs("error: out of memory\n", stderr);
    std::exit(1);
}

// Never null, also for an empty image, so that null always means missing.
uint8_t* allocate(uint64_t size, bool zeroed) {
    // Where size_t has 32 bits, this keeps the cast below from cutting a larger size down to a
    // small block.
    if (size >= SIZE_MAX) out_of_memory();
    // The C library may return null for a zero-byte request, so one byte is asked for instead.
    size_t bytes = size ? size_t(size) : 1;
    void* block = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (block == nullptr) out_of_memory();
    return static_cast<uint8_t*>(block);
}

void print_too_small(const char* name) {
    std::fprintf(stderr, "error: %s is smaller than the layout expects\n", name);
}

// A file that the board reads at a fixed size or must not be empty: a
// shorter one is treated as missing, so nothing reads past it.
uint8_t* load_at_least(const char* directory, const char* name, uint64_t minimum, uint64_t* size) {
    if (name == nullptr) return nullptr;
    uint8_t* image = load_file(directory, name, size);
    if (image != nullptr && *size < minimum) {
        print_too_small(name);
        std::free(image);
        return nullptr;
    }
    return image;
}

// Every file the loaders opened, so that no output can name one of them.
struct opened_file {
    platform_file_id id;
    char path[1024];
};
// Entries below opened_file_count are complete. Nothing lowers the count, so a file stays listed
// after its image is freed.
opened_file opened_files[64];
int opened_file_count;

void remember_opened(std::FILE* file, const char* path) {
    if (opened_file_count == int(std::size(opened_files))) return;
    opened_file& entry = opened_files[opened_file_count];
    if (!platform_open_file_id(file, &entry.id)) return;
    std::snprintf(entry.path, sizeof entry.path, "%s", path);
    ++opened_file_count;
}

// Also works on a half-loaded set, since free ignores null and load_rom_set clears every pointer
// first. The reset at the end leaves nothing that a second call could free again.
void free_rom_set(rom_set& set) {
    std::free(set.program_region);
    std::free(set.system_rom);
    std::free(set.system_text_rom);
    std::free(set.system_z80_rom);
    std::free(set.shrink_table);
    std::free(set.sprite_region);
    std::free(set.game_text_rom);
    std::free(set.game_z80_rom);
    for (uint8_t* sample : set.sample_roms) std::free(sample);
    set = rom_set{};
}

}  // namespace

// The caller owns the block and releases it with free. *size is written on success only; after a
// null it still holds what the caller put there.
uint8_t* load_file(const char* directory, const char* name, uint64_t* size) {
    char path[1024];
    int length = std::snprintf(path, sizeof path, "%s/%s", directory, name);
    // snprintf returns the length the whole path needs without its terminator, so 1023 is the
    // longest that fits and 1024 is already cut.
    if (length < 0 || size_t(length) >= sizeof path) {
        // Opening a cut path could open some other file.
        std::fprintf(stderr, "error: cannot open %s\n", path);
        return nullptr;
    }
    std::FILE* file = platform_open_regular(path);
    uint64_t file_size = 0;
    if (file != nullptr && !platform_file_size(file, &file_size)) {
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        std::fprintf(stderr, "error: cannot open %s\n", path);
        return nullptr;
    }
    remember_opened(file, path);
    uint8_t* image = allocate(file_size, false);
    // An empty file skips the read and compares 0 with 0 below, so it loads as a valid block of
    // size 0.
    size_t got = file_size ? std::fread(image, 1, size_t(file_size), file) : 0;
    std::fclose(file);
    if (got != file_size) {
        std::free(image);
        return nullptr;
    }
    *size = file_size;
    return image;
}

// Compares file identities, not spellings; a path whose identity cannot be had gives null. The
// result points into opened_files and stays valid until the process ends.
const char* rom_file_named_by(const char* path) {
    platform_file_id id;
    if (!platform_path_file_id(path, &id)) return nullptr;
    for (int k = 0; k < opened_file_count; ++k)
        if (opened_files[k].id == id) return opened_files[k].path;
    return nullptr;
}

// With 5 bytes, k takes the values 0 and 2 and byte 4 is left alone. A second call on the same
// range undoes the first.
void byteswap16(uint8_t* data, uint64_t count) {
    for (uint64_t k = 0; k + 1 < count; k += 2) {
        uint8_t low = data[k];
        data[k] = data[k + 1];
        data[k + 1] = low;
    }
}

// Copies the pieces in order into a zero-filled region: gaps stay 0, and where two pieces overlap
// the later one wins. The list ends at the first piece without a file name, and one piece that
// fails discards the whole region.
uint8_t* load_program_region(const char* rom_path, const game_descriptor& descriptor) {
    uint8_t* region = allocate(descriptor.program_size, true);
    for (const rom_piece& piece : descriptor.pieces) {
        if (piece.file == nullptr) break;
        uint64_t file_size = 0;
        uint8_t* image = load_file(rom_path, piece.file, &file_size);
        if (image == nullptr) {
            std::free(region);
            return nullptr;
        }
        // The sums are made in 64 bits, so an offset of 0xFFFFFFF0 with a length of 0x20 gives
        // 0x100000010 and is refused, where 32 bits would wrap to 0x10.
        if (uint64_t(piece.src_offset) + piece.length > file_size ||
            uint64_t(piece.dst_offset) + piece.length > descriptor.program_size) {
            print_too_small(piece.file);
            std::free(image);
            std::free(region);
            return nullptr;
        }
        std::memcpy(region + piece.dst_offset, image + piece.src_offset, piece.length);
        if (piece.byteswap != 0 && piece.length >= 2) byteswap16(region + piece.dst_offset, piece.length);
        std::free(image);
    }
    return region;
}

// Pairs follow one another without gaps: two files of 0x100000 bytes fill the first 0x200000, and
// the next pair starts there. Whatever the pairs leave over stays zero.
uint8_t* load_interleaved_region(const char* rom_path, const game_descriptor& descriptor) {
    const uint64_t region_size = descriptor.sprite_size;
    uint8_t* region = allocate(region_size, true);
    uint64_t offset = 0;
    for (int p = 0; p < game_sprite_pairs; ++p) {
        const rom_pair& pair = descriptor.pairs[p];
        if (pair.even == nullptr) break;
        uint64_t even_size = 0, odd_size = 0;
        uint8_t* even = load_file(rom_path, pair.even, &even_size);
        // A pair with an even name but no odd one ends up null here and fails the whole region.
        uint8_t* odd = pair.odd ? load_file(rom_path, pair.odd, &odd_size) : nullptr;
        // offset <= region_size always holds, so this cannot overflow.
        if (even == nullptr || odd == nullptr || even_size != odd_size ||
            even_size > (region_size - offset) / 2) {
            std::free(even);
            std::free(odd);
            std::free(region);
            return nullptr;
        }
        uint8_t* out = region + offset;
        for (uint64_t k = 0; k < even_size; ++k) {
            out[2 * k] = even[k];
            out[2 * k + 1] = odd[k];
        }
        std::free(even);
        std::free(odd);
        // The check above keeps even_size within half of the space left, so offset cannot pass
        // region_size.
        offset += 2 * even_size;
    }
    return region;
}

int load_rom_set(const game_descriptor& descriptor, const char* rom_path, const char* system_path,
                 const char* system_file, rom_set& out) {
    // The old pointers are overwritten, not freed, so out must not own any blocks on entry.
    out = rom_set{};
    // Every image is tried, so one run names every file that is missing.
    out.program_region = load_program_region(rom_path, descriptor);
    out.program_size = descriptor.program_size;
    out.system_rom = load_file(system_path, system_file, &out.system_rom_file_size);
    out.system_text_rom = load_at_least(system_path, "systext.rom", system_text_size, &out.system_text_file_size);
    out.system_z80_rom = load_at_least(system_path, "syssound.rom", system_z80_size, &out.system_z80_file_size);
    out.shrink_table = load_at_least(system_path, "sysshrink.rom", shrink_table_size, &out.shrink_file_size);
    out.sprite_region = load_interleaved_region(rom_path, descriptor);
    out.sprite_size = descriptor.sprite_size;
    const rom_pair& text_z80 = descriptor.pairs[game_text_z80_pair];
    out.game_text_rom = load_at_least(rom_path, text_z80.even, 1, &out.game_text_size);
    out.game_z80_rom = load_at_least(rom_path, text_z80.odd, 1, &out.game_z80_size);

    if (!out.program_region || !out.system_rom || !out.system_text_rom || !out.system_z80_rom ||
        !out.shrink_table || !out.sprite_region || !out.game_text_rom || !out.game_z80_rom) {
        std::fputs(missing_line, stderr);
        free_rom_set(out);
        return 1;
    }
    // The system ROM is read with plain load_file, so that a short one gets this message instead
    // of counting as missing.
    if (out.system_rom_file_size < system_rom_size) {
        std::fprintf(stderr, "error: %s is not a 128 KB system ROM\n", system_file);
        free_rom_set(out);
        return 1;
    }
    // Has to follow the size check, because the swap touches all 131072 bytes.
    byteswap16(out.system_rom, system_rom_size);

    // Samples are numbered across the pairs: k = 0 and 1 are the even and odd names of the first
    // sample pair, k = 5 is the odd name of the third. The first null name ends the list.
    for (int k = 0; k < max_sample_roms; ++k) {
        const rom_pair& pair = descriptor.pairs[game_first_sample_pair + k / 2];
        const char* name = k % 2 == 0 ? pair.even : pair.odd;
        if (name == nullptr) break;
        out.sample_roms[k] = load_file(rom_path, name, &out.sample_sizes[k]);
        if (out.sample_roms[k] == nullptr) {
            free_rom_set(out);
            return 1;
        }
        out.sample_count = k + 1;
    }
    return 0;
}
