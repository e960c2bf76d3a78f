// Z80 instructions per second on a loop of block moves, arithmetic, indexed
// stores, bit tests and branches over flat memory; and the sound board's
// catch-up on an idle sound program (a command poll, commands by NMI now and
// then), with idle loops skipped and stepped, timed in turns in one run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "board/sound/sound.h"
#include "board/sound/sound_board.h"
#include "board/sound/z80.h"
#include "board/sound/z80_idle.h"
#include "runtime/cpu_state.h"

cpu_state_record cpu_state;  // the board reads only the 68000's clock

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

// Two sound programs for the board, each with an NMI handler that sets a
// RAM flag. The idle one polls that flag and answers through the reply
// latch; the busy one counts BC down in a loop that only reads, yet never
// comes back in the same state, so every pass is a loop that is looked at
// and not skipped: the worst case of the skipping's overhead. Neither
// touches the chip, so no audio is generated.
const std::vector<uint8_t> idle_program = {
    0xF3, 0xED, 0x56, 0x31, 0xF0, 0xFF,  // di; im 1; ld sp,0xFFF0
    0xAF, 0x32, 0x00, 0xF8,              // xor a; ld (0xF800),a
    0xD3, 0x08, 0xFB,                    // out (0x08),a: NMI on; ei
    0x3A, 0x00, 0xF8,                    // main: ld a,(0xF800)
    0xB7,                                //       or a
    0x28, 0xFA,                          //       jr z,main
    0xAF, 0x32, 0x00, 0xF8,              //       xor a; ld (0xF800),a
    0xDB, 0x00, 0xD3, 0x0C,              //       in a,(0); out (0x0C),a
    0x18, 0xEE,                          //       jr main
};
const std::vector<uint8_t> busy_program = {
    0xF3, 0xED, 0x56, 0x31, 0xF0, 0xFF,  // di; im 1; ld sp,0xFFF0
    0xD3, 0x08, 0xFB,                    // out (0x08),a: NMI on; ei
    0x01, 0x00, 0x04,                    // outer: ld bc,0x0400
    0x0B, 0x78, 0xB1,                    // inner: dec bc; ld a,b; or c
    0x20, 0xFB,                          //        jr nz,inner
    0x21, 0x10, 0xF8, 0x34,              //        ld hl,0xF810; inc (hl)
    0x18, 0xF2,                          //        jr outer
};
const uint8_t nmi_handler[] = {0xF5, 0x3E, 0x01, 0x32, 0x00, 0xF8, 0xF1, 0xED, 0x45};  // flag := 1; retn

std::vector<uint8_t> board_rom(0x20000);

// Seconds for `frames` frames of the board's catch-up.
double board_run(int frames, bool skip) {
    const uint8_t* const samples[8] = {board_rom.data()};
    const uint64_t sizes[8] = {1};
    cpu_state.cpu_clock = 0;
    sound_init(board_rom.data(), board_rom.size(), board_rom.data(), samples, sizes, 1);
    z80_idle_skip_enabled = skip;
    auto start = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
        if (f % 30 == 0) sound_command_write(uint8_t(f));
        cpu_state.cpu_clock = int64_t(f) * 202752;
        sound_sync();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void board_bench(const char* what, const std::vector<uint8_t>& program, int frames) {
    std::fill(board_rom.begin(), board_rom.end(), 0);
    std::copy(program.begin(), program.end(), board_rom.begin());
    std::copy(std::begin(nmi_handler), std::end(nmi_handler), board_rom.begin() + 0x66);
    std::vector<double> skipping, stepping;
    for (int k = 0; k < 5; ++k) {
        skipping.push_back(board_run(frames, true));
        stepping.push_back(board_run(frames, false));
    }
    std::sort(skipping.begin(), skipping.end());
    std::sort(stepping.begin(), stepping.end());
    const double on = skipping[2], off = stepping[2];
    std::printf("z80 %s: %d frames on the board, %.0f frames/s skipping idle loops, %.0f frames/s stepping: "
                "%.2f times as fast (medians of 5 runs each, in turns)\n",
                what, frames, frames / on, frames / off, off / on);
}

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
    const int frames = argc > 2 ? std::atoi(argv[2]) : 1800;
    board_bench("idle (a command poll)", idle_program, frames);
    board_bench("busy (a counting loop)", busy_program, frames / 10);
    return 0;
}
