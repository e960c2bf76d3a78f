// The options of one run, as the command line sets them.
#pragma once
#include <cstdint>

struct screenshot_spec {
    int32_t frame;
    const char* path;  // may be empty
};

constexpr int max_screenshots = 64;

// Strings point into argv; nothing is copied.
struct run_options {
    const char* rom_path;
    const char* bios_path;  // after parsing never null: defaults to rom_path
    const char* bios_file;
    bool headless;
    const char* record_path;
    int32_t frames;  // negative: no limit
    const char* input_path;
    bool interp;
    bool verify;
    const char* dump_misses_path;
    int32_t scale;
    bool fullscreen;
    const char* wav_path;
    bool mute;
    screenshot_spec screenshots[max_screenshots];
    int32_t screenshot_count;
};

enum parse_outcome {
    parse_ok,
    parse_bad,   // the usage text is printed; the run ends with result 2
    parse_help,  // the usage text is printed; the process ends with code 0
};

// One pass over argv[1..argc-1]. Prints the usage text itself on every
// outcome but parse_ok.
parse_outcome parse_command_line(int argc, char** argv, run_options& options);

void print_usage(const char* program_name);
