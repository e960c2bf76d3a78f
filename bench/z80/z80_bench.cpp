// Z80 instructions per second on a loop of block moves, arithmetic, indexed
// stores, bit tests and branches over flat memory.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include "board/sound/z80.h"

namespace {

uint8_t memory[0x10000];

uint8_t flat_read(void*, uint16_t a) { return memory[a]; }
void flat_write(void*, uint16_t a, uint8_t v) { memory[a] = v; }
uint8_t flat_in(z80_cpu*, uint8_t) { return 0xFF; }
void flat_out(z80_cpu*, uint8_t, uint8_t) {}

const uint8_t program[] = {
    0x21, 0x00, 0x80,  // loop: LD HL,0x8000
    0x11, 0x00, 0x90,  //       LD DE,0x9000
    0x01, 0x10, 0x00,  //       LD BC,0x0010
    0xED, 0xB0,        //       LDIR
    0x06, 0x40,        //       LD B,0x40
    0x86,              // inner: ADD A,(HL)
    0x23,              //       INC HL
    0xA9,              //       XOR C
    0x07,              //       RLCA
    0xDD, 0x77, 0x01,  //       LD (IX+1),A
    0xCB, 0x5F,        //       BIT 3,A
    0x10, 0xF5,        //       DJNZ inner
    0xC3, 0x00, 0x00,  //       JP loop
};

}  // namespace

int main(int argc, char** argv) {
    long steps = argc > 1 ? std::atol(argv[1]) : 50000000;
    for (unsigned k = 0; k < 0x100; ++k) memory[0x8000 + k] = uint8_t(k * 37 + 11);
    for (unsigned k = 0; k < sizeof program; ++k) memory[k] = program[k];
    z80_cpu cpu;
    z80_reset(&cpu);
    cpu.mem_read = flat_read;
    cpu.mem_write = flat_write;
    cpu.port_in = flat_in;
    cpu.port_out = flat_out;
    cpu.ix = 0xA000;
    uint64_t clocks = 0;
    uint32_t prev = cpu.cycles;
    auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < steps; ++k) {
        z80_step(&cpu);
        clocks += uint32_t(cpu.cycles - prev);
        prev = cpu.cycles;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("z80: %.1f million instructions/s, %.1f times a 4 MHz Z80 (%ld steps, A=%02X)\n",
                steps / seconds / 1e6, clocks / seconds / 4e6, steps, cpu.a);
    return 0;
}
