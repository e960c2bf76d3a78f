// Verification of recompiled blocks against the interpreter: the access log
// of the native run, the logging mode of the bus, the replay of the
// interpreter's accesses against the log, and the verified call itself.
#pragma once
#include <cstdint>

#include "runtime/game_descriptor.h"

// One bus access of a verified block. A long access is two word records in
// the order the two words were made.
struct access_record {
    uint8_t is_write;     // 0 read, 1 write
    uint8_t size;         // 1 (byte) or 2 (word)
    uint8_t reserved[2];  // 0, never read
    uint32_t address;     // 24 bits, bit 0 cleared for words
    uint32_t value;       // zero-extended
};
static_assert(sizeof(access_record) == 12);

// The native run's log: allocated at the first record with room for 4,096,
// doubled whenever full, reused by every block and never freed. A failed
// allocation ends the process with "error: out of memory" and result 1.
extern access_record* access_log;
extern uint64_t access_log_count;
extern uint64_t access_log_capacity;

// Set while a recompiled block runs with its accesses logged. The live page
// tables are then empty and the real ones sit in the saved tables, which
// the board latches re-point instead of the live ones.
extern uint8_t access_logging;
extern uint8_t* saved_read_page_table[256];
extern uint8_t* saved_write_page_table[256];

// Moves the page tables aside and starts an empty log.
void begin_access_log();
// Called by the memory map when a latch re-points a read page while a
// block is logged: noted at the current end of the log.
void note_logged_read_page(int page, uint8_t* pointer);
// Puts the tables back; stores the log's address in out and returns its
// number of records.
uint64_t end_access_log(access_record** out);

// The slow paths while access_logging is set (addresses cut as for the
// normal slow paths): memory from the saved tables, else the devices; each
// access is appended to the log.
uint8_t logged_bus_read8(uint32_t address);
uint16_t logged_bus_read16(uint32_t address);
void logged_bus_write8(uint32_t address, uint32_t value);
void logged_bus_write16(uint32_t address, uint32_t value);

// Set while the interpreter re-runs a block: its data accesses are answered
// from the native log and its writes compared, not performed.
extern uint8_t verify_replay_active;

// The re-run's view of the native log and what it has matched so far.
extern const access_record* verify_native_log;
extern uint64_t verify_native_count;
extern uint64_t verify_replay_index;  // next native record to match
extern uint8_t verify_diverged;       // set at the first divergence
extern char verify_message[256];      // the first divergence, as text
extern uint64_t verify_interp_count;  // accesses of the re-run, all counted
constexpr int verify_interp_log_size = 64;
extern access_record verify_interp_log[verify_interp_log_size];  // its first accesses, reads with value 0
constexpr int verify_pc_ring_size = 48;
extern uint32_t verify_pc_ring[verify_pc_ring_size];  // pc before re-run instruction i at i mod 48

// Points the replay at a native log and clears what it has matched; the
// live read table is empty until end_replay.
void begin_replay(const access_record* log, uint64_t count);
void end_replay();

// The interpreter's data accesses while verify_replay_active is set; size is
// 1 or 2 and the address is passed uncut.
uint32_t verify_replay_read(uint32_t address, uint32_t size);
void verify_check_write(uint32_t address, uint32_t size, uint32_t value);
// The re-run's instruction fetches: the read table as the block found it,
// re-pointed as the block's latch writes did once the re-run has matched
// them in the log; 0xFFFF for a page without memory. Nothing is logged.
uint16_t verify_replay_fetch16(uint32_t address);

// A routine call under --verify: runs the routine with its accesses logged,
// re-runs the same number of instructions in the interpreter from the state
// before the call, compares, counts, and reports the first 20 mismatches.
// The routine's results stand.
void verified_call(recompiled_routine* routine);
