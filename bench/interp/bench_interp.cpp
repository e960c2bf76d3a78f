// Interpreter speed: a loop-heavy 68000 program and C programs compiled
// for the 68000, on a flat memory, reported as 68000 instructions per
// second and, for the C programs, as time relative to the same C compiled
// for the host.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "m68k/interp/interp.h"
#include "program_host.h"

namespace {

constexpr uint32_t start = 0x1000;

// Fills and rewrites a 4,000-byte table, then starts over.
const uint16_t program[] = {
    0x207C, 0x0001, 0x0000,  // start: MOVEA.L #$10000,A0
    0x303C, 0x03E7,          //        MOVE.W #999,D0
    0x7200,                  //        MOVEQ #0,D1
    0x20C1,                  // loop:  MOVE.L D1,(A0)+
    0x5681,                  //        ADDQ.L #3,D1
    0x2428, 0xFFFC,          //        MOVE.L -4(A0),D2
    0x0A82, 0x55AA, 0x55AA,  //        EORI.L #$55AA55AA,D2
    0x0682, 0x0000, 0x0001,  //        ADDI.L #1,D2
    0x2142, 0xFFFC,          //        MOVE.L D2,-4(A0)
    0x51C8, 0xFFE6,          //        DBF D0,loop
    0x6000, 0xFFD6,          //        BRA start
};

struct pass_cost {
    int64_t instructions, clocks;
};

// One pass of the program, stepped one instruction at a time.
pass_cost measure_pass() {
    pass_cost cost{0, 0};
    do {
        cost.clocks += interp_execute(1);
        ++cost.instructions;
    } while (interp_get_reg(interp_reg_pc) != start && cost.instructions < 100000000);
    return cost;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void bench_programs() {
    for (const program_image& image : program_images) {
        // Count the instructions once, one at a time.
        program_load(image);
        int64_t instructions = 0;
        while (!interp_is_stopped()) {
            interp_execute(1);
            ++instructions;
        }
        const int runs = 5;
        double interp_seconds = 0;
        for (int i = 0; i < runs; ++i) {
            program_load(image);
            const auto t0 = std::chrono::steady_clock::now();
            while (!interp_is_stopped()) interp_execute(100000);
            interp_seconds += seconds_since(t0) / runs;
        }
        const std::string full = image.name;
        const program_host_function host = program_host(full.substr(0, full.rfind('_')).c_str());
        if (!host) {
            std::printf("%-14s %9lld instructions, %6.1f million/s, no host build\n", image.name,
                        (long long)instructions, double(instructions) / interp_seconds / 1e6);
            continue;
        }
        const int host_runs = 200;
        volatile uint32_t sink = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < host_runs; ++i) sink = sink + host();
        const double host_seconds = seconds_since(t0) / host_runs;
        std::printf("%-14s %9lld instructions, %6.1f million/s, %7.1f x the host's time\n", image.name,
                    (long long)instructions, double(instructions) / interp_seconds / 1e6,
                    interp_seconds / host_seconds);
    }
}

}  // namespace

int main() {
    uint32_t at = start;
    for (uint16_t w : program) program_write16(at, w), at += 2;
    interp_init();
    interp_set_cpu_type(interp_cpu_68000);
    interp_set_reg(interp_reg_sr, 0x2700);
    interp_set_reg(15, 0x8000);
    interp_set_reg(interp_reg_pc, start);

    const pass_cost pass = measure_pass();
    std::printf("interp loop: one pass is %lld instructions, %lld clocks\n",
                (long long)pass.instructions, (long long)pass.clocks);
    const int64_t passes = 2000;
    int64_t clocks = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (clocks < passes * pass.clocks) clocks += interp_execute(100000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double instructions = double(clocks) / double(pass.clocks) * double(pass.instructions);
    std::printf("interp loop: %lld instructions in %.3f s: %.1f million 68000 instructions/s "
                "(%.1f emulated MHz)\n",
                (long long)instructions, seconds, instructions / seconds / 1e6,
                double(clocks) / seconds / 1e6);
    bench_programs();
    return 0;
}
