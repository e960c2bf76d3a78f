// The verified routine call: the routine runs with its accesses logged, the
// interpreter re-runs the same instructions against the log, and the two end
// states are compared. The routine's results stand.
#include <cstdio>
#include <cstring>

#include "m68k/disasm/disasm.h"
#include "m68k/interp/interp.h"
#include "runtime/cpu_state.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"
#include "runtime/verify.h"

namespace {

// Checks a recompiled routine by producing two end states from one start state. The cpu_* globals
// are captured, the routine runs on them, and they are then rewound and handed to the interpreter,
// whose result is read back through the same globals. Both results therefore have to be copied out
// before the next step overwrites them. Matching of single bus accesses happens in the replay
// functions, which leave their verdict in the verify_* globals; the registers are compared here.
constexpr uint64_t reported_mismatches = 20;
constexpr int cell_size = 48;
constexpr int line_size = 48;

// The clock is not part of the snapshot, so verified_call carries it separately. The sr field is
// derived from the flags, and put_snapshot does not write it back.
struct cpu_snapshot {
    uint32_t d[8];
    uint32_t a[8];
    uint32_t other_sp;
    uint32_t pc;
    uint8_t x, n, z, v, c, s, t, int_mask;
    uint8_t stopped;
    uint16_t sr;  // compose_sr of the state, for the report
};

cpu_snapshot take_snapshot() {
    cpu_snapshot shot;
    std::memcpy(shot.d, cpu_d, sizeof shot.d);
    std::memcpy(shot.a, cpu_a, sizeof shot.a);
    shot.other_sp = cpu_other_sp;
    shot.pc = cpu_pc;
    shot.x = cpu_x;
    shot.n = cpu_n;
    shot.z = cpu_z;
    shot.v = cpu_v;
    shot.c = cpu_c;
    shot.s = cpu_s;
    shot.t = cpu_t;
    shot.int_mask = cpu_int_mask;
    shot.stopped = cpu_stopped;
    shot.sr = compose_sr();
    return shot;
}

void put_snapshot(const cpu_snapshot& shot) {
    std::memcpy(cpu_d, shot.d, sizeof shot.d);
    std::memcpy(cpu_a, shot.a, sizeof shot.a);
    cpu_other_sp = shot.other_sp;
    cpu_pc = shot.pc;
    cpu_x = shot.x;
    cpu_n = shot.n;
    cpu_z = shot.z;
    cpu_v = shot.v;
    cpu_c = shot.c;
    cpu_s = shot.s;
    cpu_t = shot.t;
    cpu_int_mask = shot.int_mask;
    cpu_stopped = shot.stopped;
}

// T, the stopped state and the clock are left out: the interpreter and the
// routines are not held to agree on them.
bool states_differ(const cpu_snapshot& native, const cpu_snapshot& interp) {
    for (int r = 0; r < 8; r++)
        if (native.d[r] != interp.d[r] || native.a[r] != interp.a[r]) return true;
    // PC counts as equal when its low 24 bits match: 0x01001234 and 0x00001234 do not differ.
    return native.other_sp != interp.other_sp || native.x != interp.x || native.n != interp.n ||
           native.z != interp.z || native.v != interp.v || native.c != interp.c || native.s != interp.s ||
           native.int_mask != interp.int_mask || ((native.pc ^ interp.pc) & 0xFFFFFF) != 0;
}

// A word write of 0x12 to 0x100000 becomes "W16 $100000=12".
void format_cell(char (&cell)[cell_size], const access_record& r) {
    std::snprintf(cell, sizeof cell, "%s%d $%06X=%X", r.is_write ? "W" : "R", int(r.size * 8), unsigned(r.address),
                  unsigned(r.value));
}

void print_report(uint32_t entry, uint64_t instructions, uint64_t run, const cpu_snapshot& native,
                  const cpu_snapshot& interp) {
    std::fprintf(stderr, "[verify] MISMATCH in block entered at $%06X (%llu instructions)\n", unsigned(entry),
                 static_cast<unsigned long long>(instructions));
    if (verify_diverged) {
        std::fprintf(stderr, "  bus: %s\n", verify_message);
        // The longer side sets the row count, and the shorter one gets empty cells.
        // verify_interp_count goes on counting past its 64 stored records, so the cap keeps j
        // inside that array: counts of 100 and 70 print 64 rows.
        uint64_t rows = verify_native_count > verify_interp_count ? verify_native_count : verify_interp_count;
        if (rows > verify_interp_log_size) rows = verify_interp_log_size;
        for (uint64_t j = 0; j < rows; j++) {
            char native_cell[cell_size] = "";
            char interp_cell[cell_size] = "";
            if (j < verify_native_count) format_cell(native_cell, verify_native_log[j]);
            if (j < verify_interp_count) format_cell(interp_cell, verify_interp_log[j]);
            std::fprintf(stderr, "    native %-24s interp %s\n", native_cell, interp_cell);
        }
    }
    for (int r = 0; r < 8; r++) {
        if (native.d[r] != interp.d[r])
            std::fprintf(stderr, "  D%d native %08X interp %08X\n", r, unsigned(native.d[r]), unsigned(interp.d[r]));
        if (native.a[r] != interp.a[r])
            std::fprintf(stderr, "  A%d native %08X interp %08X\n", r, unsigned(native.a[r]), unsigned(interp.a[r]));
    }
    if (native.pc != interp.pc)
        std::fprintf(stderr, "  PC native %06X interp %06X\n", unsigned(native.pc), unsigned(interp.pc));
    if (native.other_sp != interp.other_sp)
        std::fprintf(stderr, "  other SP native %08X interp %08X\n", unsigned(native.other_sp),
                     unsigned(interp.other_sp));
    if (native.sr != interp.sr)
        std::fprintf(stderr, "  SR native %04X interp %04X (XNZVC)\n", unsigned(native.sr), unsigned(interp.sr));
    // Prints the last instructions, oldest first. After 100 steps with 48 slots, first is 52,
    // whose slot is 52 % 48 = 4, the oldest entry left in the ring.
    uint64_t first = run > verify_pc_ring_size ? run - verify_pc_ring_size : 0;
    for (uint64_t j = first; j < run; j++) {
        uint32_t pc = verify_pc_ring[j % verify_pc_ring_size];
        char text[line_size] = "";
        disassemble(text, sizeof text, pc, 1);
        std::fprintf(stderr, "    %06X  %s\n", unsigned(pc), text);
    }
}

}  // namespace

void verified_call(recompiled_routine* routine) {
    cpu_snapshot before = take_snapshot();
    uint64_t first = native_instr_count;

    begin_access_log();
    routine();
    access_record* log;
    // This also puts the real page tables back, which must happen before begin_replay saves the
    // live read table.
    uint64_t count = end_access_log(&log);

    cpu_snapshot native = take_snapshot();
    uint64_t last = native_instr_count;
    int64_t end_clock = cpu_clock;

    // The re-run starts from the state before the call; no interrupt is
    // taken during it, and the clock it reports is not used.
    put_snapshot(before);
    // Copies the rewound globals into the interpreter, so it has to follow put_snapshot.
    push_state_to_interp();
    interp_set_irq(0);
    begin_replay(log, count);

    uint64_t instructions = last - first;
    uint64_t run = 0;
    while (run < instructions) {
        if (interp_is_stopped()) break;
        // Recorded before the step, so the ring also holds the instruction at which a divergence
        // arose.
        verify_pc_ring[run % verify_pc_ring_size] = interp_get_reg(interp_reg_pc);
        interp_execute(1);
        run++;
    }

    end_replay();
    pull_state_from_interp();
    cpu_snapshot interp = take_snapshot();

    // The replay functions notice a wrong or surplus interpreter access, but not a missing one. If
    // native made 5 accesses and the interpreter matched 4 and ended, only this test sees it.
    if (!verify_diverged && verify_replay_index != verify_native_count) {
        verify_diverged = 1;
        std::snprintf(verify_message, sizeof verify_message, "interpreter made %zu accesses, native %zu",
                      static_cast<size_t>(verify_replay_index), static_cast<size_t>(verify_native_count));
    }

    if (verify_diverged || states_differ(native, interp)) {
        verify_mismatch_count++;
        if (verify_mismatch_count <= reported_mismatches) print_report(before.pc, instructions, run, native, interp);
    }

    verify_block_count++;
    // pull_state_from_interp left the interpreter's registers in the globals; execution must go on
    // from the routine's.
    put_snapshot(native);
    cpu_clock = end_clock;
}
