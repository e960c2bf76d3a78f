#include "runtime/run_stats.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "m68k/disasm/disasm.h"
#include "runtime/platform.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/scheduler.h"

uint8_t* miss_bitmap;
uint32_t miss_list[miss_list_capacity];
uint64_t miss_count;
profile_slot profile_table[profile_slots];
uint64_t verify_block_count;
uint64_t verify_mismatch_count;

void record_miss(uint32_t pc) {
    if (pc & 1) return;
    if ((pc & 0xFFF00000u) == 0x200000 && program_bank_offset != 0) return;
    if (!miss_bitmap) return;
    uint32_t a = pc & 0xFFFFFE;
    uint32_t bit;
    if (a <= 0x0FFFFF)
        bit = a / 2;
    else if ((pc & 0xF00000) == 0xC00000)
        bit = 1048576 + ((pc >> 1) & 0xFFFF);  // the mirrors share the base's bits
    else if ((pc & 0xF00000) == 0x200000)
        bit = 524288 + (a - 0x200000) / 2;
    else
        return;
    uint8_t mask = uint8_t(1u << (bit % 8));
    if (miss_bitmap[bit / 8] & mask) return;
    miss_bitmap[bit / 8] |= mask;
    if (miss_count < miss_list_capacity) miss_list[miss_count++] = a;
}

void profile_add(uint32_t start, uint64_t instructions) {
    uint32_t h = start * 2481u;
    for (uint32_t i = 0; i < profile_slots; i++) {
        profile_slot& slot = profile_table[(h + i) % profile_slots];
        if (slot.count == 0 || slot.pc == start) {
            slot.pc = start;
            slot.count += instructions;
            return;
        }
    }
}

void print_run_statistics() {
    if (verify_mode)
        fprintf(stderr, "[verify] %" PRIu64 " blocks checked, %" PRIu64 " mismatches\n", verify_block_count,
                verify_mismatch_count);
    if (getenv("VX_PROFILE")) {
        for (int line = 0; line < 20; line++) {
            profile_slot* best = nullptr;
            for (profile_slot& slot : profile_table)
                if (slot.count != 0 && (!best || slot.count > best->count)) best = &slot;
            if (!best) break;
            char text[128];
            text[0] = 0;
            disassemble(text, sizeof text, best->pc, 1);
            fprintf(stderr, "[profile] %10" PRIu64 " interpreted from $%06X  %s\n", best->count, best->pc, text);
            best->count = 0;
        }
    }
    fprintf(stderr, "[exec] native blocks %" PRIu64 ", interpreted instructions %" PRIu64 ", %" PRIu64
                    " uncovered entry points\n",
            native_block_count, interp_instr_count, miss_count);
    uint64_t total = native_instr_count + interp_instr_count;
    if (total != 0)
        fprintf(stderr, "[coverage] native instructions %" PRIu64 ", interpreted %" PRIu64 ", %.3f%% native\n",
                uint64_t(native_instr_count), interp_instr_count,
                100.0 * double(native_instr_count) / double(total));
}

int compare_u32(const void* a, const void* b) {
    uint32_t x = *static_cast<const uint32_t*>(a);
    uint32_t y = *static_cast<const uint32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

struct u32_array {
    uint32_t* data;
    size_t size;
    size_t capacity;
};

static bool push(u32_array& list, uint32_t value) {
    if (list.size == list.capacity) {
        size_t capacity = list.capacity * 2;
        void* grown = realloc(list.data, capacity * sizeof(uint32_t));
        if (!grown) return false;
        list.data = static_cast<uint32_t*>(grown);
        list.capacity = capacity;
    }
    list.data[list.size++] = value;
    return true;
}

// A line's leading hexadecimal number, saturated into 32 bits, so that an
// over-long one can never come back as some unrelated address.
static bool parse_miss(const char* text, uint32_t* value) {
    char* end = nullptr;
    unsigned long long number = strtoull(text, &end, 16);  // saturates itself past 64 bits
    if (end == text) return false;
    *value = number > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(number);
    return true;
}

// Reads the old file's addresses into the list; a missing file adds none.
static bool read_misses(const char* path, u32_array& list) {
    FILE* in = platform_open_regular(path);
    if (!in) return true;
    char piece[64];
    bool ok = true;
    while (ok && fgets(piece, sizeof piece, in)) {
        uint32_t value;
        if (parse_miss(piece, &value)) ok = push(list, value);
    }
    fclose(in);
    return ok;
}

// Writes each address once to a new file beside the target and moves it
// over the target, so a failed write never loses what the file held.
static bool write_misses(const char* target, const u32_array& list, size_t* lines) {
    char* temp = nullptr;
    FILE* out = platform_create_beside(target, &temp);
    if (!out) return false;
    bool ok = true;
    *lines = 0;
    for (size_t i = 0; i < list.size; i++) {
        if (i > 0 && list.data[i] == list.data[i - 1]) continue;
        if (fprintf(out, "%06X\n", list.data[i]) < 0) ok = false;
        ++*lines;
    }
    if (fclose(out) != 0) ok = false;
    if (!ok || !platform_replace_file(temp, target)) {
        platform_remove_file(temp);
        ok = false;
    }
    free(temp);
    return ok;
}

// Merges under a lock beside the target: concurrent runs on one file then
// each add to what the one before them wrote. A path through symbolic
// links writes their target; one that names something other than a regular
// file is left alone.
static bool merge_misses(const char* target, size_t* lines) {
    u32_array list{nullptr, 0, size_t(miss_count) + 4096};
    list.data = static_cast<uint32_t*>(malloc(list.capacity * sizeof(uint32_t)));
    if (!list.data) return false;
    size_t length = strlen(target);
    char* lock_path = static_cast<char*>(malloc(length + 6));
    platform_lock* lock = nullptr;
    if (lock_path) {
        memcpy(lock_path, target, length);
        memcpy(lock_path + length, ".lock", 6);
        lock = platform_lock_file(lock_path);
    }
    bool ok = lock && platform_kind_of(target) != platform_path_other && read_misses(target, list);
    for (uint64_t i = 0; ok && i < miss_count; i++) ok = push(list, miss_list[i]);
    if (ok) {
        qsort(list.data, list.size, sizeof(uint32_t), compare_u32);
        ok = write_misses(target, list, lines);
    }
    platform_unlock_file(lock);
    free(lock_path);
    free(list.data);
    return ok;
}

int32_t dump_misses(const char* path) {
    // An empty name would put the lock and the new file in the current
    // directory, as ".lock" and a hidden file.
    char* target = *path ? platform_resolve_links(path) : nullptr;
    size_t lines = 0;
    bool ok = target && merge_misses(target, &lines);
    free(target);
    if (!ok) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    fprintf(stderr, "[exec] %" PRIu64 " new entry points; %s now lists %zu\n", miss_count, path, lines);
    return 0;
}
