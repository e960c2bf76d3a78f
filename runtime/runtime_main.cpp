#include "runtime/runtime_main.h"

#include <cstdlib>

#include "host/crash.h"
#include "runtime/input_script.h"
#include "runtime/rom_loader.h"

run_options runtime_options;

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

    // TEMPORARY: the board is not built yet, so a run ends once its ROM set
    // has loaded. The start-up sequence replaces this return.
    (void)entries;
    (void)entry_count;
    return 0;
}
