/*
 * Turns the argument words into a run_options through a table that maps each option word to a kind
 * and, for the simple kinds, to the member it sets. The parser makes one left-to-right pass: a
 * flag uses up one word, while the other kinds also take the word after them. Numbers go through a
 * saturating reader, and options with a range or a format of their own are checked in the switch.
 * The first word that cannot be accepted ends the pass with the usage text, so options may then be
 * only partly filled.
 */
#include "runtime/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Used as a printf format whose single %s takes the program name, so a literal percent sign added
// here must be written as %%.
static const char usage_text[] =
    "usage: %s [options]\n"
    "  --rom-path DIR        game ROM files (default: roms)\n"
    "  --bios-path DIR       system ROM files (default: the ROM path)\n"
    "  --bios FILE           system ROM (default: sysbios-e2.rom, TRQ Asia/Europe)\n"
    "  --headless            no window; run as fast as possible\n"
    "  --record FILE.mp4     pipe frames to ffmpeg\n"
    "  --frames N            stop after N frames\n"
    "  --screenshot N:FILE   save frame N as PNG (repeatable)\n"
    "  --input FILE          scripted input (see docs/running.md)\n"
    "  --interp              run everything in the interpreter\n"
    "  --verify              re-run every recompiled block in the interpreter and compare\n"
    "  --dump-misses FILE    write interpreted entry points for the recompiler\n"
    "  --scale N             window scale (default 3)\n"
    "  --fullscreen          start fullscreen (F11 toggles)\n"
    "  --wav FILE            write the audio to a WAV file\n"
    "  --mute                no sound from the window\n";

void print_usage(const char* program_name) {
    // A null name becomes an empty string because passing null for %s is undefined.
    std::fprintf(stderr, usage_text, program_name ? program_name : "");
}

// A decimal number as atol reads it (leading blanks, sign, digits; 0 when
// there is none), saturated into 32 bits.
static int32_t parse_int32(const char* text) {
    // Reading stops at the first character that is no digit, so "120:a.png" gives 120;
    // "3000000000" ends up as 2147483647.
    long long value = std::strtoll(text, nullptr, 10);  // saturates on overflow
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

namespace {

enum option_kind { opt_dir_or_file, opt_flag, opt_frames, opt_scale, opt_screenshot };

// The kind decides which member pointer is used: text for opt_dir_or_file, flag for opt_flag. Rows
// of the other kinds leave both null and need their own case in the switch.
struct option_row {
    const char* word;
    option_kind kind;
    const char* run_options::*text;  // value options storing a string
    bool run_options::*flag;         // flags
};

// Compared in this order; the first match wins.
const option_row option_table[] = {
    {"--rom-path", opt_dir_or_file, &run_options::rom_path, nullptr},
    {"--bios-path", opt_dir_or_file, &run_options::bios_path, nullptr},
    {"--bios", opt_dir_or_file, &run_options::bios_file, nullptr},
    {"--headless", opt_flag, nullptr, &run_options::headless},
    {"--record", opt_dir_or_file, &run_options::record_path, nullptr},
    {"--frames", opt_frames, nullptr, nullptr},
    {"--input", opt_dir_or_file, &run_options::input_path, nullptr},
    {"--interp", opt_flag, nullptr, &run_options::interp},
    {"--verify", opt_flag, nullptr, &run_options::verify},
    {"--dump-misses", opt_dir_or_file, &run_options::dump_misses_path, nullptr},
    {"--scale", opt_scale, nullptr, nullptr},
    {"--fullscreen", opt_flag, nullptr, &run_options::fullscreen},
    {"--wav", opt_dir_or_file, &run_options::wav_path, nullptr},
    {"--mute", opt_flag, nullptr, &run_options::mute},
    {"--screenshot", opt_screenshot, nullptr, nullptr},
};

}  // namespace

parse_outcome parse_command_line(int argc, char** argv, run_options& options) {
    // Clears whatever the caller's struct held, including screenshot_count, before the defaults
    // that are not zero go in.
    options = run_options{};
    options.rom_path = "roms";
    options.bios_path = nullptr;
    options.bios_file = "sysbios-e2.rom";
    options.frames = -1;
    options.scale = 3;

    const char* program_name = argc > 0 ? argv[0] : nullptr;
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        // The next word is taken as it stands, even if it looks like an option: "--record --mute"
        // records to a file named "--mute".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const option_row* match = nullptr;
        for (const option_row& row : option_table) {
            if (std::strcmp(word, row.word) != 0) continue;
            // A value option that is the last word stays unmatched and so ends as parse_bad.
            if (row.kind != opt_flag && value == nullptr) continue;
            match = &row;
            break;
        }
        if (match == nullptr) {
            print_usage(program_name);
            // Help counts only where an option is expected, and only if no earlier word failed.
            if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) return parse_help;
            return parse_bad;
        }
        switch (match->kind) {
        case opt_flag:
            options.*(match->flag) = true;
            i += 1;
            // Continues the while loop, skipping the two-word step below.
            continue;
        case opt_dir_or_file:
            options.*(match->text) = value;
            break;
        case opt_frames:
            options.frames = parse_int32(value);
            break;
        case opt_scale:
            options.scale = parse_int32(value);
            // Text without a number reads as 0, so this range check rejects it too.
            if (options.scale < 1 || options.scale > 16) {
                print_usage(program_name);
                return parse_bad;
            }
            break;
        case opt_screenshot: {
            const char* colon = std::strchr(value, ':');
            // The count is tested before it is used as an index; a 65th screenshot is refused.
            if (colon == nullptr || options.screenshot_count >= max_screenshots) {
                print_usage(program_name);
                return parse_bad;
            }
            screenshot_spec& spec = options.screenshots[options.screenshot_count++];
            spec.frame = parse_int32(value);
            // Only the first colon splits, so "5:C:/a.png" gives frame 5 and path "C:/a.png".
            spec.path = colon + 1;
            break;
        }
        }
        i += 2;
    }
    // Done after the loop so that "--rom-path games" also sets the BIOS path wherever it appears.
    if (options.bios_path == nullptr) options.bios_path = options.rom_path;
    return parse_ok;
}
