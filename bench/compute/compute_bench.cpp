// The compute test program from power-on to its result block, recompiled
// and in the interpreter alone, on the whole board but without rendering or
// sound output, against the same C compiled for this machine.
//
//     vx_bench_compute ROM_DIR
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "board/sound/sound.h"
#include "board/video/io.h"
#include "board/video/video.h"
#include "recompiled/testcart/testcart_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/frame_loop.h"
#include "runtime/memory_map.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

extern "C" uint32_t test_main(uint32_t* out);

namespace {

constexpr uint32_t result_block = 0x10E000;
constexpr uint32_t result_magic = 0x52534C54;  // "RSLT"
constexpr int max_frames = 20000;

uint32_t peek32(uint32_t address) { return uint32_t{peek16(address)} << 16 | peek16(address + 2); }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Frames as the frame loop runs them, less the picture and the audio
// output; returns the seconds to the result block, or a negative value.
double run(int32_t interpreter_only) {
    interp_only = interpreter_only;
    mem_write16(result_block, 0);
    mem_write16(result_block + 2, 0);
    auto start = std::chrono::steady_clock::now();
    power_on_reset();
    for (int frame = 0; frame < max_frames; frame++) {
        if (peek32(result_block) == result_magic) return seconds_since(start);
        int64_t base = frame_start_clock;
        for (int64_t j = 0; j < frame_lines; j++) {
            advance_to_clock(base + line_clocks * j);
            if (j == 240) {
                advance_to_clock(base + vblank_offset);
                video_vblank();
            }
        }
        frame_start_clock = base + frame_clocks;
        advance_to_clock(frame_start_clock);
        sound_sync();
        if (watchdog_expired()) watchdog_reset();
        audio_frame sink[4096];
        audio_pull(sink, 4096);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s ROM_DIR\n", argv[0]);
        return 2;
    }
    rom_set& roms = loaded_roms;
    if (load_rom_set(testcart_descriptor, argv[1], argv[1], "sysbios-e2.rom", roms) != 0) return 1;
    memory_map_config map{roms.program_region, testcart_descriptor.program_size, roms.system_rom, 1};
    build_memory_map(&map);
    io_init(1);
    if (video_init(roms.sprite_region, roms.sprite_size, roms.game_text_rom, roms.game_text_size,
                   roms.system_text_rom, roms.shrink_table) != 0)
        return 1;
    sound_init(roms.game_z80_rom, roms.game_z80_size, roms.system_z80_rom, roms.sample_roms, roms.sample_sizes,
               roms.sample_count);
    register_entry_table(entry_point_table, entry_count, 0);

    run(0);  // warm up
    double native = run(0);
    uint64_t before = native_instr_count;
    run(0);
    uint64_t instructions = native_instr_count - before;
    double interpreted = run(1);
    static uint32_t out[1020];
    auto start = std::chrono::steady_clock::now();
    const int host_runs = 20;
    for (int k = 0; k < host_runs; k++) test_main(out);
    double host = seconds_since(start) / host_runs;
    if (native < 0 || interpreted < 0) {
        fprintf(stderr, "no result block after %d frames\n", max_frames);
        return 1;
    }
    printf("compute: %" PRIu64 " instructions (boot included); recompiled %.3f s, interpreted %.3f s (%.1f x), "
           "host C %.4f s (recompiled %.0f x, interpreted %.0f x the host's time)\n",
           instructions, native, interpreted, interpreted / native, host, native / host, interpreted / host);
    return 0;
}
