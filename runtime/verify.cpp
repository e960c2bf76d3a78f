// The access log, the bus while a block is logged, and the replay of the
// interpreter's accesses against the log.
#include "runtime/verify.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/memory_map.h"

access_record* access_log;
uint64_t access_log_count;
uint64_t access_log_capacity;

uint8_t access_logging;
uint8_t* saved_read_page_table[256];
uint8_t* saved_write_page_table[256];

uint8_t verify_replay_active;
const access_record* verify_native_log;
uint64_t verify_native_count;
uint64_t verify_replay_index;
uint8_t verify_diverged;
char verify_message[256];
uint64_t verify_interp_count;
access_record verify_interp_log[verify_interp_log_size];
uint32_t verify_pc_ring[verify_pc_ring_size];

namespace {

constexpr uint64_t first_log_capacity = 4096;

// A read page that a latch write of the logged block re-pointed, once the
// first `after` records of the log had been made.
struct page_change {
    uint64_t after;
    int page;
    uint8_t* pointer;
};
page_change* page_changes;
uint64_t page_change_count;
uint64_t page_change_capacity;
uint64_t page_changes_applied;  // by the re-run's fetches so far
uint8_t* replay_fetch_table[256];
// The live read table, moved aside while the re-run runs: the interpreter
// reads instruction words from mapped pages in place, and the re-run's must
// come from replay_fetch_table through interp_fetch16.
uint8_t* live_read_table[256];

[[noreturn]] void out_of_memory() {
    std::fputs("error: out of memory\n", stderr);
    std::exit(1);
}

// Grows a reused array to 4,096 elements at first, then doubles it.
template <typename T>
void grow(T*& array, uint64_t& capacity) {
    uint64_t wanted = capacity == 0 ? first_log_capacity : capacity * 2;
    if (wanted > SIZE_MAX / sizeof(T)) out_of_memory();
    void* grown = std::realloc(array, static_cast<size_t>(wanted) * sizeof(T));
    if (!grown) out_of_memory();
    array = static_cast<T*>(grown);
    capacity = wanted;
}

void append(uint8_t is_write, uint8_t size, uint32_t address, uint32_t value) {
    if (access_log_count == access_log_capacity) grow(access_log, access_log_capacity);
    access_log[access_log_count++] = access_record{is_write, size, {0, 0}, address, value};
}

const char* kind(const access_record& r) { return r.is_write ? "write" : "read"; }

void note_interp_access(uint8_t is_write, uint8_t size, uint32_t address, uint32_t value) {
    if (verify_interp_count < verify_interp_log_size)
        verify_interp_log[verify_interp_count] = access_record{is_write, size, {0, 0}, address, value};
    verify_interp_count++;
}

// Only the first divergence is kept: later ones follow from it.
bool first_divergence() {
    if (verify_diverged) return false;
    verify_diverged = 1;
    return true;
}

// The address as the bus sees it: the routines and the interpreter both
// ignore bit 0 of a word access, so the native record never has it.
uint32_t bus_address(uint32_t address, uint32_t size) { return address & (size == 2 ? 0xFFFFFEu : 0xFFFFFFu); }

}  // namespace

void begin_access_log() {
    std::memcpy(saved_read_page_table, read_page_table, sizeof read_page_table);
    std::memcpy(replay_fetch_table, read_page_table, sizeof read_page_table);
    page_change_count = 0;
    std::memcpy(saved_write_page_table, write_page_table, sizeof write_page_table);
    std::memset(read_page_table, 0, sizeof read_page_table);
    std::memset(write_page_table, 0, sizeof write_page_table);
    access_log_count = 0;
    access_logging = 1;
}

uint64_t end_access_log(access_record** out) {
    access_logging = 0;
    std::memcpy(read_page_table, saved_read_page_table, sizeof read_page_table);
    std::memcpy(write_page_table, saved_write_page_table, sizeof write_page_table);
    *out = access_log;
    return access_log_count;
}

uint8_t logged_bus_read8(uint32_t address) {
    const uint8_t* page = saved_read_page_table[(address >> 16) & 0xFF];
    uint8_t value = page ? page[address & 0xFFFF] : device_read8(address);
    append(0, 1, address, value);
    return value;
}

uint16_t logged_bus_read16(uint32_t address) {
    const uint8_t* page = saved_read_page_table[(address >> 16) & 0xFF];
    uint16_t value;
    if (page) {
        uint32_t offset = address & 0xFFFE;
        value = static_cast<uint16_t>(page[offset] << 8 | page[offset + 1]);
    } else {
        value = device_read16(address);
    }
    append(0, 2, address, value);
    return value;
}

// The record goes first: a device write may re-point pages or reach back
// into the scheduler, and the log must show the access where it was made.
void logged_bus_write8(uint32_t address, uint32_t value) {
    append(1, 1, address, value & 0xFF);
    uint8_t* page = saved_write_page_table[(address >> 16) & 0xFF];
    if (page)
        page[address & 0xFFFF] = static_cast<uint8_t>(value);
    else
        device_write8(address, value);
}

void logged_bus_write16(uint32_t address, uint32_t value) {
    append(1, 2, address, value & 0xFFFF);
    uint8_t* page = saved_write_page_table[(address >> 16) & 0xFF];
    if (page) {
        uint32_t offset = address & 0xFFFE;
        page[offset] = static_cast<uint8_t>(value >> 8);
        page[offset + 1] = static_cast<uint8_t>(value);
    } else {
        device_write16(address, value);
    }
}

void note_logged_read_page(int page, uint8_t* pointer) {
    if (page_change_count == page_change_capacity) grow(page_changes, page_change_capacity);
    page_changes[page_change_count++] = page_change{access_log_count, page, pointer};
}

void begin_replay(const access_record* log, uint64_t count) {
    page_changes_applied = 0;
    verify_native_log = log;
    verify_native_count = count;
    verify_replay_index = 0;
    verify_diverged = 0;
    verify_message[0] = 0;
    verify_interp_count = 0;
    std::memcpy(live_read_table, read_page_table, sizeof read_page_table);
    std::memset(read_page_table, 0, sizeof read_page_table);
    verify_replay_active = 1;
}

void end_replay() {
    verify_replay_active = 0;
    std::memcpy(read_page_table, live_read_table, sizeof read_page_table);
}

uint32_t verify_replay_read(uint32_t address, uint32_t size) {
    uint32_t a = bus_address(address, size);
    note_interp_access(0, static_cast<uint8_t>(size), a, 0);
    if (verify_replay_index < verify_native_count) {
        const access_record& r = verify_native_log[verify_replay_index];
        if (!r.is_write && r.size == size && r.address == a) {
            verify_replay_index++;
            return r.value;
        }
        if (first_divergence())
            std::snprintf(verify_message, sizeof verify_message, "interpreter read%d $%06X where native did %s%d $%06X",
                          int(size * 8), unsigned(a), kind(r), int(r.size * 8), unsigned(r.address));
        return 0;
    }
    if (first_divergence())
        std::snprintf(verify_message, sizeof verify_message, "interpreter read%d $%06X after native's last access",
                      int(size * 8), unsigned(a));
    return 0;
}

void verify_check_write(uint32_t address, uint32_t size, uint32_t value) {
    uint32_t a = bus_address(address, size);
    note_interp_access(1, static_cast<uint8_t>(size), a, value);
    if (verify_replay_index < verify_native_count) {
        const access_record& r = verify_native_log[verify_replay_index];
        if (r.is_write && r.size == size && r.address == a && r.value == value) {
            verify_replay_index++;
            return;
        }
        if (first_divergence())
            std::snprintf(verify_message, sizeof verify_message,
                          "interpreter write%d $%06X=%X where native did %s%d $%06X=%X", int(size * 8), unsigned(a),
                          unsigned(value), kind(r), int(r.size * 8), unsigned(r.address), unsigned(r.value));
        return;
    }
    if (first_divergence())
        std::snprintf(verify_message, sizeof verify_message, "interpreter write%d $%06X=%X after native's last access",
                      int(size * 8), unsigned(a), unsigned(value));
}

uint16_t verify_replay_fetch16(uint32_t address) {
    while (page_changes_applied < page_change_count && page_changes[page_changes_applied].after <= verify_replay_index) {
        const page_change& c = page_changes[page_changes_applied++];
        replay_fetch_table[c.page] = c.pointer;
    }
    const uint8_t* page = replay_fetch_table[(address >> 16) & 0xFF];
    if (!page) return 0xFFFF;
    uint32_t offset = address & 0xFFFE;
    return static_cast<uint16_t>(page[offset] << 8 | page[offset + 1]);
}
