// Whole runs of the program on a system ROM of a few hand-assembled
// instructions: frame timing, interrupts, the watchdog, screenshots, the
// misses file and the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace {

constexpr int64_t frame = 202752;

// A system ROM image in 68000 order; the file holds it byte-swapped.
struct system_rom {
    std::vector<uint8_t> image = std::vector<uint8_t>(131072, 0xFF);
    void put16(uint32_t address, uint16_t v) {
        image[address - 0xC00000] = uint8_t(v >> 8);
        image[address - 0xC00000 + 1] = uint8_t(v);
    }
    void put32(uint32_t address, uint32_t v) {
        put16(address, uint16_t(v >> 16));
        put16(address + 2, uint16_t(v));
    }
    // Writes words from address on.
    void code(uint32_t address, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) put16(address, w), address += 2;
    }
    std::vector<uint8_t> file() const {
        std::vector<uint8_t> swapped(image);
        for (size_t k = 0; k + 1 < swapped.size(); k += 2) std::swap(swapped[k], swapped[k + 1]);
        return swapped;
    }
};

system_rom stopping_rom() {
    system_rom rom;
    rom.put32(0xC00000, 0x0010F000);  // supervisor stack in work RAM
    rom.put32(0xC00004, 0x00C00400);
    rom.code(0xC00400, {0x4E72, 0x2700});  // stop #$2700: nothing is ever taken
    return rom;
}

// Lowers the mask, acknowledges level 3 and waits in STOP for interrupts;
// the first vertical blank after power-on kicks the watchdog once.
system_rom watchdog_rom() {
    system_rom rom;
    rom.put32(0xC00000, 0x0010F000);
    rom.put32(0xC00004, 0x00C00400);
    rom.put32(0xC00064, 0x00C00500);  // level 1: vertical blank
    rom.put32(0xC0006C, 0x00C00600);  // level 3
    rom.code(0xC00400, {
        0x46FC, 0x2000,  // move #$2000,sr
        0x4E72, 0x2000,  // stop #$2000
        0x60FA,          // bra.s back to the stop
    });
    rom.code(0xC00500, {
        0x4A39, 0x0010, 0x0000,          // tst.b $100000
        0x660E,                          // bne.s to the acknowledge
        0x13FC, 0x0001, 0x0010, 0x0000,  // move.b #1,$100000
        0x13C0, 0x0030, 0x0001,          // move.b d0,$300001: kick
        0x33FC, 0x0004, 0x003C, 0x000C,  // move.w #4,$3C000C: acknowledge vertical blank
        0x4E73,                          // rte
    });
    rom.code(0xC00600, {
        0x33FC, 0x0001, 0x003C, 0x000C,  // move.w #1,$3C000C: acknowledge level 3
        0x4E73,                          // rte
    });
    return rom;
}

struct frame_loop_test : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = make_temp_dir();
        portable_setenv("VX_TIMING", "1");
    }
    void TearDown() override {
        portable_setenv("VX_TIMING", nullptr);
        std::filesystem::remove_all(dir);
    }
    run_result run_set(const system_rom& rom, std::vector<std::string> args, int signal_after_ms = 0,
                       const std::vector<uint8_t>& z80_rom = std::vector<uint8_t>(131072, 0x76)) {
        write_zarv2_set(dir, rom.file(), z80_rom);
        std::vector<std::string> all{"--rom-path", dir, "--headless"};
        all.insert(all.end(), args.begin(), args.end());
        return run(all, signal_after_ms);
    }
};

const std::string banner = "[varnixrecomp] zarv2: 0 recompiled entry points, interpreter only\n";
const std::string exec_line = "[exec] native blocks 0, interpreted instructions 0, 0 uncovered entry points\n";
std::string timing(int64_t clocks) { return "[timing] " + std::to_string(clocks) + " 68000 clocks simulated\n"; }

TEST_F(frame_loop_test, frames_are_202752_clocks) {
    for (int frames : {0, 1, 3}) {
        run_result r = run_set(stopping_rom(), {"--frames", std::to_string(frames)});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, banner + exec_line + timing(frames * frame)) << frames;
    }
}

TEST_F(frame_loop_test, watchdog_reset_mid_frame_keeps_the_clock) {
    // The kick comes in frame 0's vertical blank, 184,894 clocks plus the
    // entry and a few instructions in; eight frames less one clock later
    // the deadline passes during line 240 of frame 8, so the reset comes
    // at the start of line 241 and frame 9 starts there.
    const int64_t reset_clock = 8 * frame + 241 * 768;
    run_result r = run_set(watchdog_rom(), {"--frames", "10"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, banner + exec_line + timing(reset_clock + frame));

    // Without the reset the same program keeps the frame rhythm.
    r = run_set(watchdog_rom(), {"--frames", "8"});
    EXPECT_EQ(r.err, banner + exec_line + timing(8 * frame));
}

TEST_F(frame_loop_test, screenshots_in_frame_and_command_line_order) {
    std::string a = dir + "/a.png", b = dir + "/b.png", c = dir + "/c.png", d = dir + "/d.png";
    run_result r = run_set(stopping_rom(), {"--frames", "2", "--screenshot", "1:" + a, "--screenshot", "1:",
                                            "--screenshot", "0:" + b, "--screenshot", "5:" + c,
                                            "--screenshot", "-1:" + d, "--screenshot", "1:" + b});
    // The screenshot that cannot be written fails the run, which still goes on.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, banner + "[varnixrecomp] frame 0 -> " + b + "\n" + "[varnixrecomp] frame 1 -> " + a + "\n" +
                         "error: cannot write \n" + "[varnixrecomp] frame 1 -> " + b + "\n" + exec_line +
                         timing(2 * frame));
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(c));
    EXPECT_FALSE(std::filesystem::exists(d));
}

TEST_F(frame_loop_test, misses_file_is_merged_and_rewritten) {
    std::string misses = dir + "/misses.txt";
    write_file(misses, "c00400\n0x0001A0\nzz\n\n  2b4\n1a0\n");
    run_result r = run_set(stopping_rom(), {"--frames", "1", "--dump-misses", misses});
    EXPECT_EQ(r.exit_code, 0);
    // Interpreter-only runs record nothing; the old entries are kept, sorted and unique.
    EXPECT_EQ(r.err, banner + exec_line + timing(frame) + "[exec] 0 new entry points; " + misses + " now lists 3\n");
    std::ifstream in(misses);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0001A0\n0002B4\nC00400\n");
}

TEST_F(frame_loop_test, unwritable_misses_file_fails_the_run) {
    std::string misses = dir + "/no-such-dir/misses.txt";
    run_result r = run_set(stopping_rom(), {"--frames", "0", "--dump-misses", misses});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, banner + exec_line + timing(0) + "error: cannot write " + misses + "\n");
}

// A full device and the real ffmpeg: POSIX only.
#if !defined(_WIN32)
TEST_F(frame_loop_test, outputs_that_cannot_be_written_fail_the_run) {
    // The WAV file fails at its header, before the run starts.
    run_result r = run_set(stopping_rom(), {"--frames", "1", "--wav", "/dev/full"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "error: cannot write /dev/full\n");

    // A recording ffmpeg cannot write: the run goes on to its end.
    std::string clip = dir + "/no-such-dir/clip.mp4";
    r = run_set(stopping_rom(), {"--frames", "2", "--record", clip});
    EXPECT_EQ(r.exit_code, 1);
    // ffmpeg's own complaint comes in between.
    EXPECT_EQ(r.err.rfind(banner, 0), 0u) << r.err;
    const std::string end = exec_line + timing(2 * frame) + "error: ffmpeg for --record exited with status 1\n";
    EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), end.size())), end) << r.err;
}

#endif

TEST_F(frame_loop_test, a_termination_signal_ends_the_run_normally) {
    if (!portable_stop_reaches_children()) GTEST_SKIP() << "no console event reaches a child here";
    std::string misses = dir + "/misses.txt";
    run_result r = run_set(stopping_rom(), {"--dump-misses", misses}, 1000);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find(exec_line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("now lists 0\n"), std::string::npos) << r.err;
}

// A Z80 program that fills its RAM with DD and then banks an all-DD page in
// under itself: from then on every byte the Z80 can fetch is a DD prefix.
TEST_F(frame_loop_test, a_z80_lost_in_index_prefixes_still_lets_a_signal_end_the_run) {
    if (!portable_stop_reaches_children()) GTEST_SKIP() << "no console event reaches a child here";
    std::vector<uint8_t> z80_rom(131072, 0xDD);
    const uint8_t code[] = {
        0x00,              // reached as DD 00 from the prefixes below it
        0x21, 0x00, 0xF8,  // ld hl,0xF800
        0x11, 0x01, 0xF8,  // ld de,0xF801
        0x01, 0xFF, 0x07,  // ld bc,0x07FF
        0x36, 0xDD,        // ld (hl),0xDD
        0xED, 0xB0,        // ldir
        0x3E, 0x21,        // ld a,0x21
        0xDB, 0x08,        // in a,(0x08): ROM offset 0x10800 into 0xF000-0xF7FF
    };
    std::copy(std::begin(code), std::end(code), z80_rom.begin() + 0xF000);
    run_result r = run_set(stopping_rom(), {}, 1000, z80_rom);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find(exec_line), std::string::npos) << r.err;
}

}  // namespace
