// Runs the Zarvenhold program as a child process and collects what it
// writes to standard error.
#pragma once
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/portable.h"

inline const std::string program = VX_ZARV2_PROGRAM;

struct run_result {
    int exit_code;  // -1 when the program did not exit normally
    std::string err;
};

// signal_after_ms > 0 asks the program to stop (SIGTERM, or a console break
// event on Windows) that long after the start-up banner, once: the run is
// to end by itself. Counting from the banner rather than the spawn keeps a
// loaded machine's slow start-up from meeting the stop before the run's
// handler is in place. A run still going after timeout_ms is killed, and
// its result says so, so a hang fails the test instead of stopping the suite.
inline run_result run(const std::vector<std::string>& args, int signal_after_ms = 0, int timeout_ms = 120000) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    portable_child child = portable_run(words, signal_after_ms, timeout_ms, "[varnixrecomp]");
    run_result r{child.exit_code >= 0 && child.exit_code < 256 && !child.killed ? int(child.exit_code) : -1, child.err};
    if (child.killed) r.err += "[killed: still running after " + std::to_string(timeout_ms) + " ms]\n";
    return r;
}

// A complete Zarvenhold-named set of small files, with the given system
// ROM file contents and system Z80 ROM (HALT everywhere when none is given).
inline void write_zarv2_set(const std::string& dir, const std::vector<uint8_t>& system_rom_file,
                            const std::vector<uint8_t>& system_z80_rom = std::vector<uint8_t>(131072, 0x76)) {
    write_file(dir + "/w731-prog1.rom", pattern_bytes(0x100000, 1));
    write_file(dir + "/w731-prog2.rom", pattern_bytes(0x400000, 2));
    for (int k = 1; k <= 6; ++k) write_file(dir + "/w731-obj" + std::to_string(k) + ".rom", pattern_bytes(16, uint8_t(k)));
    write_file(dir + "/w731-text.rom", pattern_bytes(32, 7));
    write_file(dir + "/w731-sound.rom", pattern_bytes(16, 8));
    for (int k = 1; k <= 4; ++k) write_file(dir + "/w731-pcm" + std::to_string(k) + ".rom", pattern_bytes(8, uint8_t(k)));
    write_file(dir + "/sysbios-e2.rom", system_rom_file);
    write_file(dir + "/systext.rom", pattern_bytes(131072, 12));
    write_file(dir + "/syssound.rom", system_z80_rom);
    write_file(dir + "/sysshrink.rom", pattern_bytes(65536, 14));
}
