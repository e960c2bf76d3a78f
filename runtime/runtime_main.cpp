/*
 * Takes a game from its command line to its last frame. runtime_main reads the options, the input
 * script and the ROM set, and refuses outputs that name one of those inputs. Then it sets up
 * memory, video, sound and the table of recompiled routines, opens the frontend and the WAV file,
 * resets the machine and returns the frame loop's result. The overwrite check sits between loading
 * and opening: rom_file_named_by knows only files already read, and opening an output could
 * already destroy its contents.
 */
#include "runtime/runtime_main.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/sound/sound.h"
#include "board/video/io.h"
#include "board/video/video.h"
#include "host/crash.h"
#include "host/frontend.h"
#include "runtime/frame_loop.h"
#include "runtime/input_script.h"
#include "runtime/memory_map.h"
#include "runtime/platform.h"
#include "runtime/rom_loader.h"
#include "runtime/scheduler.h"

run_options runtime_options;

// True, after a line, when an output would overwrite a file that the run
// reads: one of the ROM files or the input script, by whatever path.
static bool output_overwrites_input(const char* option, const char* path, const run_options& o) {
    if (path == nullptr || *path == '\0') return false;
    if (const char* rom = rom_file_named_by(path)) {
        fprintf(stderr, "error: %s %s would overwrite the ROM file %s\n", option, path, rom);
        return true;
    }
    platform_file_id output, script;
    // If either identity cannot be had, the two count as different files.
    if (o.input_path != nullptr && platform_path_file_id(path, &output) &&
        platform_path_file_id(o.input_path, &script) && output == script) {
        fprintf(stderr, "error: %s %s would overwrite the input script %s\n", option, path, o.input_path);
        return true;
    }
    return false;
}

// Stops at the first clash, so at most one error line is printed.
static bool outputs_overwrite_inputs(const run_options& o) {
    if (output_overwrites_input("--record", o.record_path, o) || output_overwrites_input("--wav", o.wav_path, o) ||
        output_overwrites_input("--dump-misses", o.dump_misses_path, o))
        return true;
    for (int k = 0; k < o.screenshot_count; k++)
        if (output_overwrites_input("--screenshot", o.screenshots[k].path, o)) return true;
    return false;
}

int runtime_main(int argc, char** argv, const game_descriptor* descriptor, const entry_point* entries,
                 uint64_t entry_count) {
    install_crash_handler();

    switch (parse_command_line(argc, argv, runtime_options)) {
    case parse_ok:
        break;
    case parse_bad:
        return 2;
    case parse_help:
        std::exit(0);
    }

    // The script is read before any ROM file is opened.
    const run_options& o = runtime_options;
    if (o.input_path != nullptr && read_input_script(o.input_path) != 0) return 1;

    if (load_rom_set(*descriptor, o.rom_path, o.bios_path, o.bios_file, loaded_roms) != 0) return 1;
    // Before any output is opened, so that nothing has been written yet.
    if (outputs_overwrite_inputs(o)) return 1;

    rom_set& roms = loaded_roms;
    memory_map_config map{roms.program_region, uint64_t(descriptor->program_size), roms.system_rom, 1};
    build_memory_map(&map);
    io_init(1);
    if (video_init(roms.sprite_region, roms.sprite_size, roms.game_text_rom, roms.game_text_size,
                   roms.system_text_rom, roms.shrink_table) != 0) {
        fprintf(stderr, "error: out of memory\n");
        return 1;
    }
    free(roms.sprite_region);
    // Cleared so that the global set does not keep a pointer to the freed block.
    roms.sprite_region = nullptr;
    sound_init(roms.game_z80_rom, roms.game_z80_size, roms.system_z80_rom, roms.sample_roms, roms.sample_sizes,
               roms.sample_count);

    // Without any recompiled routine there is nothing to look up, so the run behaves as if
    // --interp had been given.
    int32_t interpreter_only = (o.interp || entry_count == 0) ? 1 : 0;
    // Needed in interpreter-only runs too, because it also initializes the interpreter.
    register_entry_table(entries, entry_count, interpreter_only);
    set_verify_mode(o.verify ? 1 : 0);

    if (frontend_open(descriptor->title, o.scale, o.headless, o.record_path, o.fullscreen) != 0) return 1;
    if (o.mute) frontend_mute();
    if (o.wav_path != nullptr && wav_open(o.wav_path) != 0) {
        frontend_close();  // a recording already started is closed and waited for
        return 1;
    }
    fprintf(stderr, "[varnixrecomp] %s: %" PRIu64 " recompiled entry points%s\n", descriptor->set_name,
            entry_count, interpreter_only ? ", interpreter only" : "");

    power_on_reset();
    return run_frames(o);
}
