// Helpers for the runtime tests: temporary directories, files and the
// text a call writes to standard error.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/portable.h"

inline std::string make_temp_dir() { return portable_temp_dir("vx-test"); }

// Binary mode keeps newline bytes as given on every platform, and an existing file is replaced. A
// helper has no test result to report, so it ends the whole program when the stream has failed,
// which includes a file that could not be opened.
inline void write_file(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
    if (!out) std::abort();
}

// The string is built from the vector's range, not from a C string, so zero bytes are written too.
inline void write_file(const std::string& path, const std::vector<uint8_t>& contents) {
    write_file(path, std::string(contents.begin(), contents.end()));
}

// Bytes 0, 1, 2 ... with a per-file seed, so that files differ.
inline std::vector<uint8_t> pattern_bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The sum is cut to eight bits: with seed 3 the bytes run 3, 10, 17, and index 37 gives 262,
    // stored as 6. As 7 is odd, the sequence repeats only after 256 bytes.
    for (size_t k = 0; k < size; ++k) bytes[k] = uint8_t(k * 7 + seed);
    return bytes;
}

template <typename F>
std::string capture_stderr(F&& call) {
    // The capture has to exist before the call and be finished after it.
    portable_stderr_capture capture;
    call();
    return capture.finish();
}

// The usage text as the program prints it for the program name.
inline std::string usage_for(const std::string& name) {
    // Only the first line depends on the name. The rest must match the program's text to the space
    // for an exact comparison to hold.
    return "usage: " + name +
           " [options]\n"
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
}
