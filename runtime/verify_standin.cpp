// Stand-in until verification is built: the flags and saved tables exist
// and stay clear, so the bus never takes its logging or replay branches.
// Reaching one of these functions means something set a flag that nothing
// can serve yet.
#include "runtime/verify.h"

#include <cstdio>
#include <cstdlib>

uint8_t access_logging;
uint8_t* saved_read_page_table[256];
uint8_t* saved_write_page_table[256];
uint8_t verify_replay_active;

[[noreturn]] static void verification_missing() {
    std::fputs("fatal: verification is not built into this program\n", stderr);
    std::abort();
}

uint8_t logged_bus_read8(uint32_t) { verification_missing(); }
uint16_t logged_bus_read16(uint32_t) { verification_missing(); }
void logged_bus_write8(uint32_t, uint32_t) { verification_missing(); }
void logged_bus_write16(uint32_t, uint32_t) { verification_missing(); }
uint32_t verify_replay_read(uint32_t, uint32_t) { verification_missing(); }
void verify_check_write(uint32_t, uint32_t, uint32_t) { verification_missing(); }

// The routine runs unchecked and no block is counted as checked, so the
// report shows that nothing was verified.
void verified_call(recompiled_routine* routine) { routine(); }
