// Generates ten seconds of output and reports samples per second and the
// cost of one frame's 938 samples, for two cases: a busy tune (every live FM
// channel with the LFO, three SSG tones with noise and the envelope, six
// ADPCM-A channels and ADPCM-B), and a silent chip (nothing keyed, every
// level 0), where a game spends most of its time.
//   vx_bench_ym [busy|silent]   (default both)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/sound/ym_wrapper.h"

int64_t audio_sample_count = 0;

static void write_reg(int part, uint8_t reg, uint8_t value) {
    ym_write(part ? 2 : 0, reg);
    ym_write(part ? 3 : 1, value);
}

static void program_busy_tune() {
    write_reg(0, 0x22, 0x0B);  // LFO on
    const int channels[4] = {1, 2, 4, 5};
    for (int n = 0; n < 4; n++) {
        int part = channels[n] / 3, c = channels[n] % 3;
        for (int slot = 0; slot < 4; slot++) {
            uint8_t off = uint8_t(c + slot * 4);
            write_reg(part, uint8_t(0x30 + off), uint8_t(0x11 + slot));
            write_reg(part, uint8_t(0x40 + off), uint8_t(slot == 3 ? 0 : 30));
            write_reg(part, uint8_t(0x50 + off), 0x9F);
            write_reg(part, uint8_t(0x60 + off), 0x85);
            write_reg(part, uint8_t(0x70 + off), 0x03);
            write_reg(part, uint8_t(0x80 + off), 0x37);
        }
        write_reg(part, uint8_t(0xB0 + c), uint8_t(0x30 | n));
        write_reg(part, uint8_t(0xB4 + c), 0xF3);
        write_reg(part, uint8_t(0xA4 + c), uint8_t(0x20 | n));
        write_reg(part, uint8_t(0xA0 + c), uint8_t(0x40 + 30 * n));
        write_reg(0, 0x28, uint8_t(0xF0 | c | (part ? 4 : 0)));
    }
    for (int ch = 0; ch < 3; ch++) {
        write_reg(0, uint8_t(ch * 2), uint8_t(100 + 50 * ch));
        write_reg(0, uint8_t(0x08 + ch), uint8_t(ch == 2 ? 0x10 : 12));
    }
    write_reg(0, 0x06, 7);
    write_reg(0, 0x07, 0x30);
    write_reg(0, 0x0B, 40);
    write_reg(0, 0x0D, 0x0E);
    write_reg(1, 0x01, 0x3F);
    for (int ch = 0; ch < 6; ch++) {
        write_reg(1, uint8_t(0x08 + ch), 0xDC);
        write_reg(1, uint8_t(0x10 + ch), 0);
        write_reg(1, uint8_t(0x18 + ch), uint8_t(ch));
        write_reg(1, uint8_t(0x20 + ch), 0xFF);
        write_reg(1, uint8_t(0x28 + ch), uint8_t(ch));
    }
    write_reg(1, 0x00, 0x3F);
    write_reg(0, 0x12, 0x00);
    write_reg(0, 0x13, 0x06);
    write_reg(0, 0x14, 0xFF);
    write_reg(0, 0x15, 0x0F);
    write_reg(0, 0x19, 0x00);
    write_reg(0, 0x1A, 0x80);
    write_reg(0, 0x1B, 0xC0);
    write_reg(0, 0x11, 0xC0);
    write_reg(0, 0x10, 0x90);  // repeat
}

void run(const char* name, bool busy) {
    ym_reset();
    const uint64_t per_second = 55555;
    std::vector<audio_frame> out(per_second);
    const int seconds = 10;
    double best = 1e9;
    uint32_t sum = 0;
    for (int run = 0; run < seconds; run++) {
        if (busy && run % 3 == 0) program_busy_tune();  // retrigger the samples
        auto t0 = std::chrono::steady_clock::now();
        ym_generate(out.data(), per_second);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = s < best ? s : best;
        for (audio_frame f : out) sum += f;
    }
    double rate = double(per_second) / best;
    double frame_fraction = 938.0 / rate * 59.185606;
    std::printf("[bench] ym2610 %s: %.0f samples per second (%.1fx real time); 938 samples cost %.2f%% of a frame "
                "(checksum %08x)\n",
                name, rate, rate / 55555.0, 100.0 * frame_fraction, sum);
}

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    // One 1 MB sample ROM of pseudo-random nibbles.
    std::vector<uint8_t> rom(0x100000);
    uint32_t x = 12345;
    for (auto& b : rom) {
        x = x * 1103515245 + 12345;
        b = uint8_t(x >> 16);
    }
    const uint8_t* roms[1] = {rom.data()};
    const uint64_t sizes[1] = {rom.size()};
    ym_create(roms, sizes, 1);
    if (std::strcmp(only, "silent") != 0) run("busy", true);
    if (std::strcmp(only, "busy") != 0) run("silent", false);
    return 0;
}
