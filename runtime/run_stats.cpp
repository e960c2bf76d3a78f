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

static int32_t cannot_write(const char* path, u32_array& list) {
    fprintf(stderr, "error: cannot write %s\n", path);
    free(list.data);
    return -1;
}

// The merged list goes to a new file that replaces the old one only when it
// is complete, so a failed write never loses the addresses collected so far.
int32_t dump_misses(const char* path) {
    u32_array list{nullptr, 0, size_t(miss_count) + 4096};
    list.data = static_cast<uint32_t*>(malloc(list.capacity * sizeof(uint32_t)));
    if (!list.data) return cannot_write(path, list);

    if (FILE* in = platform_open_regular(path)) {
        char piece[64];
        while (fgets(piece, sizeof piece, in)) {
            char* end = piece;
            unsigned long value = strtoul(piece, &end, 16);
            if (end == piece) continue;
            if (!push(list, uint32_t(value))) {
                fclose(in);
                return cannot_write(path, list);
            }
        }
        fclose(in);
    }
    for (uint64_t i = 0; i < miss_count; i++)
        if (!push(list, miss_list[i])) return cannot_write(path, list);
    qsort(list.data, list.size, sizeof(uint32_t), compare_u32);

    size_t path_length = strlen(path);
    char* temp = static_cast<char*>(malloc(path_length + 8));
    if (!temp) return cannot_write(path, list);
    memcpy(temp, path, path_length);
    memcpy(temp + path_length, ".new", 5);

    FILE* out = platform_fopen(temp, "wb");
    if (!out) {
        free(temp);
        return cannot_write(path, list);
    }
    size_t lines = 0;
    bool ok = true;
    for (size_t i = 0; i < list.size; i++) {
        if (i > 0 && list.data[i] == list.data[i - 1]) continue;
        if (fprintf(out, "%06X\n", list.data[i]) < 0) ok = false;
        lines++;
    }
    if (fclose(out) != 0) ok = false;
    if (!ok || !platform_replace_file(temp, path)) {
        remove(temp);
        free(temp);
        return cannot_write(path, list);
    }
    free(temp);
    free(list.data);
    fprintf(stderr, "[exec] %" PRIu64 " new entry points; %s now lists %zu\n", miss_count, path, lines);
    return 0;
}
