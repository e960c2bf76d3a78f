// The 68000 alone on the compute test program's kernel: test_main called
// straight on the memory map, with no device running (no Z80, no sound
// chip, no rendering), recompiled and in the interpreter, against the same
// C compiled for this machine: the same work in every mode, interleaved.
//
//     vx_bench_m68k ROM_DIR [ROUNDS]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/common/rounds.h"
#include "compute_symbols.h"
#include "recompiled/testcart/testcart_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

extern "C" uint32_t test_main(uint32_t* out);

namespace {

constexpr uint32_t stack_top = 0x10D000;
constexpr uint32_t out_address = 0x10E010;     // the result block's values
constexpr uint32_t return_address = 0x10F000;  // STOP #$2700, in work RAM
constexpr int max_results = 1020;

uint32_t host_out[max_results];
uint32_t host_count;

void write32(uint32_t address, uint32_t value) {
    mem_write16(address, value >> 16);
    mem_write16(address + 2, value & 0xFFFF);
}
uint32_t read32(uint32_t address) { return uint32_t{mem_read16(address)} << 16 | mem_read16(address + 2); }

// One call of test_main(out) from a supervisor stack in work RAM; it
// returns to a STOP, which ends run_until.
void run_68000() {
    cpu_state = cpu_state_record{};
    cpu_s = 1;
    cpu_int_mask = 7;
    cpu_a[7] = stack_top - 8;
    write32(stack_top - 8, return_address);
    write32(stack_top - 4, out_address);
    cpu_pc = test_main_address;
    run_until(INT64_MAX);
}

void run_recompiled() {
    interp_only = 0;
    run_68000();
}
void run_interpreted() {
    interp_only = 1;
    run_68000();
}
void run_host() {
    static uint32_t out[max_results];
    test_main(out);
}

bool results_match() {
    if (!cpu_stopped || cpu_d[0] != host_count) return false;
    for (uint32_t k = 0; k < host_count; k++)
        if (read32(out_address + 4 * k) != host_out[k]) return false;
    return true;
}

// Both 68000 modes give the host's results.
bool check_results() {
    for (void (*run)() : {run_recompiled, run_interpreted}) {
        for (uint32_t k = 0; k < host_count; k++) write32(out_address + 4 * k, 0);
        run();
        if (!results_match()) {
            std::fprintf(stderr, "error: the 68000 kernel's results differ from the host's (%s)\n",
                         run == run_recompiled ? "recompiled" : "interpreted");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s ROM_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc == 3 ? std::atoi(argv[2]) : 15;
    if (rounds < 1) rounds = 1;
    host_count = test_main(host_out);

    uint8_t* program = load_program_region(argv[1], testcart_descriptor);
    uint64_t size = 0;
    uint8_t* system_rom = load_file(argv[1], "sysbios-e2.rom", &size);
    if (!program || !system_rom || size < system_rom_size) {
        std::fprintf(stderr, "error: no compute program or system ROM in %s\n", argv[1]);
        return 1;
    }
    byteswap16(system_rom, system_rom_size);
    memory_map_config map{program, testcart_descriptor.program_size, system_rom, 1};
    build_memory_map(&map);
    write32(return_address, 0x4E722700);
    register_entry_table(entry_point_table, entry_count, 0);
    if (!check_results()) return 1;
    run_recompiled();
    uint64_t instructions = native_instr_count;

    const bench_mode modes[] = {{"recompiled", run_recompiled}, {"interpreted", run_interpreted}, {"host C", run_host}};
    char title[160];
    std::snprintf(title, sizeof title,
                  "68000 alone, no devices: the compute kernel (test_main, %" PRIu64 " 68000 instructions a run)",
                  instructions);
    bench_interleaved(title, modes, 3, 2, rounds, 0.04);
    return check_results() ? 0 : 1;
}
