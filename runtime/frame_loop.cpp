/*
 * Drives the machine frame by frame against one running 68000 clock. Each pass shows the previous
 * picture while collecting input, runs the CPU line by line with rendering and vertical blank at
 * fixed offsets from frame_start_clock, then hands on the audio and writes any screenshots. A
 * watchdog reset cuts the frame short and starts the next one at the current clock. After the last
 * pass the final picture is shown and the outputs are closed.
 */
#include "runtime/frame_loop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/sound/sound.h"
#include "board/video/io.h"
#include "board/video/video.h"
#include "host/frontend.h"
#include "host/png.h"
#include "runtime/cpu_state.h"
#include "runtime/input_script.h"
#include "runtime/memory_map.h"
#include "runtime/options.h"
#include "runtime/platform.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"

int64_t frame_start_clock;
uint32_t frame_buffer[screen_width * screen_height];
audio_frame audio_buffer[4096];

// Set from a stop callback and polled between frames, hence the volatile sig_atomic_t.
static volatile sig_atomic_t stop_requested;

// The first stop request ends the run at the next frame boundary, so
// statistics, the misses file, the WAV sizes and the recording are still
// written; a second one ends the process at once.
static void on_stop_request() { stop_requested = 1; }

static void reset_board() {
    // Comes first because cpu_reset reads its vectors through the map rebuilt here.
    reset_memory_map();
    video_regs_reset();
    set_palette_bank(0);
    select_text_rom(1);
    select_sound_rom(1);
    sound_reset();
    cpu_reset();
    pending_irq = 4;
    // The clock is not rewound, so the new frame is anchored at the moment of the reset.
    frame_start_clock = cpu_clock;
}

void power_on_reset() {
    cpu_clock = 0;
    frame_start_clock = 0;
    reset_board();
}

void watchdog_reset() { reset_board(); }

// Runs the CPU in slices that end at the next video timer event or at target, whichever is
// earlier, so a timer expiry is handled before later code runs. An event due exactly at target is
// still handled here.
void advance_to_clock(int64_t target) {
    while (cpu_clock < target) {
        int64_t next = video_timer_next_event();
        int64_t m = next < target ? next : target;
        if (m > cpu_clock) run_until(m);
        if (cpu_clock >= video_timer_next_event()) video_timer_expire();
    }
}

// False when a screenshot could not be written; the run goes on regardless.
static bool write_screenshots(const run_options& options, int32_t frame) {
    bool ok = true;
    for (int k = 0; k < options.screenshot_count; k++) {
        const screenshot_spec& spec = options.screenshots[k];
        if (spec.frame != frame) continue;
        if (write_png(spec.path, frame_buffer, screen_width, screen_height) != 0) {
            fprintf(stderr, "error: cannot write %s\n", spec.path);
            ok = false;
        } else {
            fprintf(stderr, "[varnixrecomp] frame %ld -> %s\n", long(frame), spec.path);
        }
    }
    return ok;
}

// Runs the lines of one frame; false when the watchdog reset the board.
static bool run_lines() {
    int64_t base = frame_start_clock;
    for (int64_t j = 0; j < frame_lines; j++) {
        advance_to_clock(base + line_clocks * j);
        if (watchdog_expired()) {
            watchdog_reset();
            // Rows not yet rendered keep the previous picture, and the caller still counts this as
            // a frame.
            return false;
        }
        if (j >= 16 && j <= 239) render_line(int(j - 16), &frame_buffer[(j - 16) * screen_width]);
        if (j == 240) {
            advance_to_clock(base + vblank_offset);
            video_vblank();
        }
    }
    // Counted from base and not from cpu_clock, so an overrun of the last slice does not add up
    // over the frames.
    frame_start_clock = base + frame_clocks;
    advance_to_clock(frame_start_clock);
    sound_sync();
    if (watchdog_expired()) watchdog_reset();
    return true;
}

int run_frames(const run_options& options) {
    stop_requested = 0;
    platform_watch_stop_requests(on_stop_request);

    bool outputs_ok = true;
    for (int32_t i = 0; options.frames < 0 || i < options.frames; i++) {
        if (stop_requested) break;
        uint8_t input[input_state_size] = {};
        // There is no picture yet on the first pass, so null is passed.
        if (!frontend_present(i == 0 ? nullptr : frame_buffer, input)) break;
        // Scripted buttons are added to the live ones, so this must sit between collecting the
        // input and latching it.
        input_script_apply(i, input);
        set_input_state(input);
        run_lines();
        uint64_t n = audio_pull(audio_buffer, 4096);
        audio_out(audio_buffer, n);
        if (!write_screenshots(options, i)) outputs_ok = false;
        // Without a frame limit, this stops the counter before i++ would overflow.
        if (options.frames < 0 && i == INT32_MAX) break;
    }

    uint8_t input[input_state_size] = {};
    // The loop shows each picture one pass late, so the last one is still due.
    frontend_present(frame_buffer, input);
    print_run_statistics();
    if (getenv("VX_TIMING")) fprintf(stderr, "[timing] %lld 68000 clocks simulated\n", (long long)cpu_clock);
    int result = outputs_ok ? 0 : 1;
    if (options.dump_misses_path && dump_misses(options.dump_misses_path) != 0) result = 1;
    if (frontend_close() != 0) result = 1;
    video_free();
    platform_watch_stop_requests(nullptr);
    return result;
}
