// Interpreter speed: a loop-heavy 68000 program on a flat memory, reported
// as 68000 instructions per second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "m68k/interp/interp.h"
#include "runtime/memory_map.h"

namespace {

uint8_t ram[1 << 24];

inline uint32_t rd16(uint32_t a) {
    a &= 0xFFFFFE;
    return uint32_t(ram[a]) << 8 | ram[a + 1];
}
inline void wr16(uint32_t a, uint32_t v) {
    a &= 0xFFFFFE;
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
}

}  // namespace

uint32_t interp_read8(uint32_t a) { return ram[a & 0xFFFFFF]; }
uint32_t interp_read16(uint32_t a) { return rd16(a); }
uint32_t interp_read32(uint32_t a) { return rd16(a) << 16 | rd16(a + 2); }
uint32_t interp_read32_pcrel(uint32_t a) { return interp_read32(a); }
void interp_write8(uint32_t a, uint32_t v) { ram[a & 0xFFFFFF] = uint8_t(v); }
void interp_write16(uint32_t a, uint32_t v) { wr16(a, v); }
void interp_write32(uint32_t a, uint32_t v) {
    wr16(a, v >> 16);
    wr16(a + 2, v);
}
uint32_t interp_fetch16(uint32_t a) { return rd16(a); }
uint32_t interp_fetch32(uint32_t a) { return interp_read32(a); }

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

}  // namespace

int main() {
    uint32_t at = start;
    for (uint16_t w : program) wr16(at, w), at += 2;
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
    return 0;
}
