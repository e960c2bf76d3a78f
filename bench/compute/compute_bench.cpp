// The compute test program on the whole board, from a reset to its result
// block (the system ROM's start-up included), recompiled and in the
// interpreter alone, against the same C compiled for this machine. The
// devices run as in a headless run (the Z80, the sound chip generating
// every sample, the video chip's timer and interrupts); no line is rendered
// and the audio goes nowhere. The 68000 alone is bench/m68k's.
//
//     vx_bench_compute ROM_DIR [ROUNDS]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "bench/common/rounds.h"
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

// What the last board run took.
struct board_run {
    int frames;
    int64_t audio_frames;
    uint64_t instructions;
} last_run;

// Frames as the frame loop runs them, less the picture and the audio
// output, from a reset to the result block. The reset keeps the clock, as
// a watchdog reset does, so the sound chip's samples go on being made in
// every run (after a reset to clock 0 the next run would make none until
// it passed the clock the previous one ended at).
void run_board() {
    mem_write16(result_block, 0);
    mem_write16(result_block + 2, 0);
    watchdog_reset();
    uint64_t instructions = native_instr_count;
    last_run = {0, 0, 0};
    for (int frame = 0; frame < max_frames; frame++) {
        if (peek32(result_block) == result_magic) break;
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
        last_run.audio_frames += audio_pull(sink, 4096);
        last_run.frames++;
    }
    last_run.instructions = native_instr_count - instructions;
}

void run_recompiled() {
    interp_only = 0;
    run_board();
}
void run_interpreted() {
    interp_only = 1;
    run_board();
}
void run_host() {
    static uint32_t out[1020];
    test_main(out);
}

bool reached_result(const char* mode) {
    if (peek32(result_block) == result_magic) return true;
    std::fprintf(stderr, "error: %s: no result block after %d frames\n", mode, max_frames);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s ROM_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc == 3 ? std::atoi(argv[2]) : 9;
    if (rounds < 1) rounds = 1;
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

    run_interpreted();
    if (!reached_result("interpreted")) return 1;
    board_run interpreted = last_run;
    run_recompiled();
    if (!reached_result("recompiled")) return 1;
    board_run recompiled = last_run;
    std::printf("compute on the board: %d frames a run (%d interpreted), %" PRId64 " audio frames a run (%" PRId64
                " interpreted), %" PRIu64 " 68000 instructions a run in routines\n",
                recompiled.frames, interpreted.frames, recompiled.audio_frames, interpreted.audio_frames,
                recompiled.instructions);
    const bench_mode modes[] = {{"recompiled", run_recompiled}, {"interpreted", run_interpreted}, {"host C", run_host}};
    bench_interleaved("compute program on the board, from a reset to its result block", modes, 3, 2, rounds, 0.04);
    return reached_result("the last run") ? 0 : 1;
}
