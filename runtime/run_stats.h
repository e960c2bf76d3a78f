// Uncovered entry points, the interpreter profile and the run statistics.
#pragma once
#include <cstddef>
#include <cstdint>

// One bit per even address, as record_miss numbers them: 524288 for the low megabyte, 524288 for
// the bank window and 65536 for the system ROM, 1114112 in all, divided by 8.
constexpr uint32_t miss_bitmap_bytes = 139264;
constexpr uint32_t miss_list_capacity = 65536;
constexpr uint32_t profile_slots = 4096;

// A count of 0 marks a free slot, whatever pc holds.
struct profile_slot {
    uint32_t pc;
    uint32_t unused;
    uint64_t count;
};

extern uint8_t* miss_bitmap;
extern uint32_t miss_list[miss_list_capacity];
extern uint64_t miss_count;
extern profile_slot profile_table[profile_slots];
extern uint64_t verify_block_count;
extern uint64_t verify_mismatch_count;

void record_miss(uint32_t pc);
void profile_add(uint32_t start, uint64_t instructions);
void print_run_statistics();
int32_t dump_misses(const char* path);
int compare_u32(const void* a, const void* b);
