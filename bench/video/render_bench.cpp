// Renders frames over and over and reports rendered lines per second, for
// two scenes under a full text layer: all 381 sprites visible (chains with
// horizontal and vertical shrink, flips and animation), and a few sprites
// among 381, as a game mostly shows. Every frame moves one sprite, as a game
// rewrites its sprite positions at each vertical blank.
//   vx_bench_render [frames] [busy|few]   (default 2000 frames, both scenes)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/video/video.h"
#include "board/video/video_state.h"

namespace {

uint32_t rng_state = 12345;
uint32_t next_random() {
    rng_state = rng_state * 1664525u + 1013904223u;
    return rng_state >> 8;
}

// Chains of four sprites, each chain 64 lines high, spread over the screen;
// only the first visible_chains chains have a height.
void build_scene(int visible_chains) {
    std::memset(vram, 0, sizeof vram);
    for (int s = 0; s < 381; ++s) {
        const int link = s % 4;
        const int f = 8 + static_cast<int>(next_random() % 8);
        const int v = 0x80 + static_cast<int>(next_random() % 0x80);
        vram[0x8000 + s] = static_cast<uint16_t>(f << 8 | v);
        if (link == 0) {
            const int top = 16 + static_cast<int>(next_random() % 200);
            const int x = static_cast<int>(next_random() % 320);
            const int height = s / 4 >= visible_chains ? 0 : (s % 40 == 0) ? 33 : 4;
            vram[0x8200 + s] = static_cast<uint16_t>((512 - top) << 7 | height);
            vram[0x8400 + s] = static_cast<uint16_t>(x << 7);
        } else {
            vram[0x8200 + s] = 0x40;
        }
        for (int slot = 0; slot < 32; ++slot) {
            vram[64 * s + 2 * slot] = static_cast<uint16_t>(next_random() % 4096);
            vram[64 * s + 2 * slot + 1] = static_cast<uint16_t>((next_random() % 256) << 8 | (next_random() & 0xF));
        }
    }
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 32; ++r) vram[0x7000 + 32 * c + r] = static_cast<uint16_t>(next_random() & 0xFFFF);
    anim_counter = 5;
    sprite_list_stale = true;
}

void run_scene(const char* name, int visible_chains, int frames) {
    build_scene(visible_chains);
    static uint32_t frame[224 * 320];
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        for (int line = 0; line < 224; ++line) render_line(line, frame + 320 * line);
        vram[0x8400] = static_cast<uint16_t>((vram[0x8400] + 0x80) % (320 << 7));
        sprite_list_stale = true;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint32_t checksum = 0;
    for (uint32_t p : frame) checksum = checksum * 31 + p;
    std::printf("render %s: %.0f lines/s (%d frames, %.1f frames/s, checksum %08X)\n", name,
                frames * 224.0 / seconds, frames, frames / seconds, checksum);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const char* only = argc > 2 ? argv[2] : "";
    std::vector<uint8_t> sprites(4096 * 128), game_text(4096 * 32), system_text(0x20000), shrink(0x10000);
    for (uint8_t& b : sprites) b = static_cast<uint8_t>(next_random());
    for (uint8_t& b : game_text) b = static_cast<uint8_t>(next_random());
    for (uint8_t& b : system_text) b = static_cast<uint8_t>(next_random());
    // A shrink table of the usual shape: page v shows v + 1 of each 256 lines.
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 256; ++i) shrink[v << 8 | i] = static_cast<uint8_t>(i * (v + 1) / 256 * 256 / (v + 1));
    if (video_init(sprites.data(), sprites.size(), game_text.data(), game_text.size(), system_text.data(),
                   shrink.data()) != 0) {
        std::fprintf(stderr, "error: out of memory\n");
        return 1;
    }
    for (int e = 0; e < 4096; ++e) palette_write16(0x400000 + 2 * e, static_cast<uint16_t>(next_random()));

    if (std::strcmp(only, "few") != 0) run_scene("381 sprites", 96, frames);
    if (std::strcmp(only, "busy") != 0) run_scene("8 sprites", 2, frames);
    video_free();
    return 0;
}
