/*
 * Checks the program's start-up: command-line errors, the search for ROM files and their sizes,
 * the input script, and inputs or outputs that have to be refused. Each case starts the program as
 * a child process through run() and, but for the very last run, compares the whole standard error
 * text, so the wording and order of messages count as behavior. One complete ROM set is written
 * once for the suite. Tests derive variants from it in a directory of their own, made of hard
 * links, so a file has to be left out of the links before a test writes another under its name.
 */
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace {

// Follows the single "cannot open" or "smaller than" errors when a base image is at fault. A
// missing pcm file or a --bios file of the wrong size ends the run without it.
const char missing_line[] = "error: missing ROM files; see docs/running.md for the expected set\n";
// What a complete start-up that runs no frame prints.
const std::string no_frame_run =
    "[varnixrecomp] zarv2: 0 recompiled entry points, interpreter only\n"
    "[exec] native blocks 0, interpreted instructions 0, 0 uncovered entry points\n";

// Together with system_files these are the 18 names write_zarv2_set creates, 14 here and 4 there.
// The lists are used as left-out lists to split the set, so they have to follow any change to that
// function.
const char* const zarv2_game_files[] = {
    "w731-prog1.rom", "w731-prog2.rom", "w731-obj1.rom", "w731-obj2.rom", "w731-obj3.rom", "w731-obj4.rom",
    "w731-obj5.rom",  "w731-obj6.rom",  "w731-text.rom", "w731-sound.rom", "w731-pcm1.rom", "w731-pcm2.rom",
    "w731-pcm3.rom",  "w731-pcm4.rom",
};
// The order matters: expected error lines are built by walking this array, in the order in which
// the program reports the files.
const char* const system_files[] = {"sysbios-e2.rom", "systext.rom", "syssound.rom", "sysshrink.rom"};

// Holds the shared set in full and a fresh directory per test in dir, which is removed after each
// test whatever it contains.
class startup_test : public ::testing::Test {
protected:
    // One complete set for the whole suite; tests vary it through
    // directories of links.
    static void SetUpTestSuite() {
        // The system ROM here is a byte pattern, not a program, so the runs in these tests that
        // are to succeed ask for --frames 0 and execute no instruction.
        full = make_temp_dir();
        write_zarv2_set(full, pattern_bytes(131072, 11));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(full); }
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A directory holding links to the full set's files, but for those left out.
    std::string linked_set(const std::string& name, const std::vector<std::string>& left_out = {}) {
        // The name has to be new within the test: linking into a directory that already holds the
        // files would throw.
        std::string d = dir + "/" + name;
        std::filesystem::create_directory(d);
        for (const auto& entry : std::filesystem::directory_iterator(full)) {
            std::string file = entry.path().filename().string();
            bool skip = false;
            // Names are compared exactly, and one that matches no file is ignored without notice.
            for (const std::string& l : left_out) skip = skip || l == file;
            // Hard links: the C++ library has no symbolic links on Windows.
            if (!skip) std::filesystem::create_hard_link(entry.path(), d + "/" + file);
        }
        return d;
    }

    // Shared by all tests of the suite and reached through hard links as well, so its files are to
    // be treated as read-only.
    static std::string full;
    std::string dir;
};

std::string startup_test::full;


TEST_F(startup_test, help_and_bad_command_lines) {
    // Usage goes to standard error for help and for mistakes alike; only the exit code tells them
    // apart. A mistake ahead of --help still gives 2, while -h after a valid option gives 0. The
    // single-dash -help does not count as help.
    struct cli_case {
        std::vector<std::string> args;
        int exit_code;
    } cases[] = {
        {{"--help"}, 0},
        {{"--frames", "5", "-h"}, 0},
        {{"--bogus", "--help"}, 2},
        {{"--rom-path"}, 2},
        {{"--scale", "0"}, 2},
        {{"-help"}, 2},
    };
    for (const cli_case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        run_result r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, usage_for(program));
    }
}

TEST_F(startup_test, an_empty_rom_directory_names_every_file_tried) {
    std::string d = dir + "/empty";
    std::filesystem::create_directory(d);
    run_result r = run({"--rom-path", d});
    std::string expected;
    // Nine of the 18 files get a line. With the earlier files missing, w731-prog2.rom,
    // w731-obj3.rom to w731-obj6.rom and the pcm files are not reported, though
    // each_missing_game_file shows that some of them are when missing alone.
    for (const char* f : {"w731-prog1.rom", "sysbios-e2.rom", "systext.rom", "syssound.rom", "sysshrink.rom",
                          "w731-obj1.rom", "w731-obj2.rom", "w731-text.rom", "w731-sound.rom"})
        expected += "error: cannot open " + d + "/" + f + "\n";
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, expected + missing_line);
}

TEST_F(startup_test, a_complete_set_loads) {
    run_result r = run({"--rom-path", full, "--headless", "--frames", "0"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, no_frame_run);
}

TEST_F(startup_test, system_files_from_their_own_directory) {
    std::vector<std::string> system(std::begin(system_files), std::end(system_files));
    std::vector<std::string> game(std::begin(zarv2_game_files), std::end(zarv2_game_files));
    // The two directories have no file in common, so the run can succeed only if system files come
    // from --bios-path and game files from --rom-path.
    std::string game_dir = linked_set("game", system), system_dir = linked_set("system", game);
    run_result r = run({"--bios-path", system_dir, "--rom-path", game_dir, "--headless", "--frames", "0"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, no_frame_run);

    // Without --bios-path the system files are looked for in the --rom-path directory. All four
    // are reported, so the first failure does not end the search.
    r = run({"--rom-path", game_dir});
    EXPECT_EQ(r.exit_code, 1);
    std::string expected;
    for (const char* f : system_files) expected += "error: cannot open " + game_dir + "/" + f + "\n";
    EXPECT_EQ(r.err, expected + missing_line);
}

TEST_F(startup_test, each_missing_game_file) {
    struct missing_case {
        const char* file;
        bool base;  // a base image: the missing-ROM line follows
    };
    const missing_case cases[] = {
        {"w731-prog2.rom", true}, {"w731-obj4.rom", true},  {"w731-obj6.rom", true},
        {"w731-sound.rom", true}, {"w731-pcm1.rom", false}, {"w731-pcm4.rom", false},
    };
    for (const missing_case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file's name doubles as the directory's name, which gives each case a directory of
        // its own.
        std::string d = linked_set(c.file, {c.file});
        run_result r = run({"--rom-path", d});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "error: cannot open " + d + "/" + c.file + "\n" + (c.base ? missing_line : ""));
    }
}

TEST_F(startup_test, a_short_program_rom_and_a_short_system_rom) {
    // Leaving the file out makes the next write create a new one; writing through a hard link
    // would shorten the shared copy for later tests.
    std::string d = linked_set("short-prog", {"w731-prog2.rom"});
    // One byte short of the 4 MB expected, 4194303 instead of 4194304, to test the exact limit.
    write_file(d + "/w731-prog2.rom", pattern_bytes(0x400000 - 1, 2));
    run_result r = run({"--rom-path", d});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("error: w731-prog2.rom is smaller than the layout expects\n") + missing_line);

    d = linked_set("short-bios");
    // 131070 is two bytes under 128 KB, so the length is still even. The name is not part of the
    // set, and the size error rather than "cannot open" shows that --bios names are found in the
    // --rom-path directory.
    write_file(d + "/other.rom", pattern_bytes(131070, 2));
    r = run({"--rom-path", d, "--bios", "other.rom"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "error: other.rom is not a 128 KB system ROM\n");
}

TEST_F(startup_test, the_input_script_is_read_before_any_rom_file) {
    std::string empty = dir + "/empty";
    std::filesystem::create_directory(empty);
    // Both inputs are bad here. An empty directory alone would give nine "cannot open" lines, so a
    // lone script error proves the script is read first.
    run_result r = run({"--rom-path", empty, "--input", dir + "/no-script.txt"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "error: cannot open " + dir + "/no-script.txt\n");

    std::string script = dir + "/script.txt";
    write_file(script, "# warm up\n120 start\n300-360 right+a\n400 jump\n");
    r = run({"--input", script, "--rom-path", empty});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, script + ":4: unknown button 'jump'\n");

    write_file(script, "# warm up\n120 start\n300-360 right+a\n");
    r = run({"--input", script, "--rom-path", full, "--headless", "--frames", "0"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, no_frame_run);
}

// FIFOs and devices in the file system: POSIX only.
#if !defined(_WIN32)
TEST_F(startup_test, inputs_that_are_not_regular_files_are_refused_at_once) {
    // A FIFO without a writer would block an open for reading, and a
    // device never ends: each must be refused without waiting.
    std::string rom_fifo_set = linked_set("rom-fifo", {"w731-prog1.rom"});
    // mkfifo fails if the name exists, which is why linked_set left this file out.
    ASSERT_EQ(mkfifo((rom_fifo_set + "/w731-prog1.rom").c_str(), 0600), 0);
    std::string rom_device_set = linked_set("rom-device", {"sysbios-e2.rom"});
    std::filesystem::create_symlink("/dev/zero", rom_device_set + "/sysbios-e2.rom");
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string device = dir + "/device";
    // Making a device node usually takes root rights. Without them the device case is dropped and
    // the rest of the test still runs.
    bool have_device = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;  // like /dev/zero

    struct refusal_case {
        std::string what;
        std::vector<std::string> args;
        std::string err;
        int exit_code;
    };
    // For the misses file the expected text starts with no_frame_run, because that file is refused
    // only at the end of the run; the ROM and script cases stop before it.
    std::vector<refusal_case> cases = {
        {"FIFO as a ROM file", {"--rom-path", rom_fifo_set},
         "error: cannot open " + rom_fifo_set + "/w731-prog1.rom\n" + missing_line, 1},
        {"device as a ROM file", {"--rom-path", rom_device_set},
         "error: cannot open " + rom_device_set + "/sysbios-e2.rom\n" + missing_line, 1},
        {"FIFO as the script", {"--input", fifo, "--rom-path", full}, "error: cannot open " + fifo + "\n", 1},
        {"/dev/zero as the script", {"--input", "/dev/zero", "--rom-path", full}, "error: cannot open /dev/zero\n", 1},
        {"FIFO as the misses file", {"--rom-path", full, "--headless", "--frames", "0", "--dump-misses", fifo},
         no_frame_run + "error: cannot write " + fifo + "\n", 1},
    };
    if (have_device)
        cases.push_back({"device as the misses file",
                         {"--rom-path", full, "--headless", "--frames", "0", "--dump-misses", device},
                         no_frame_run + "error: cannot write " + device + "\n", 1});
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A run that blocks on an open is killed after 20 seconds instead of the default 120, and
        // then fails both checks with exit code -1 and an extra "[killed" line.
        run_result r = run(c.args, 0, 20000);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
    }
    // The misses file must not have been replaced by a regular file. lstat looks at the node
    // itself without opening it, so the check cannot block.
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (have_device) {
        ASSERT_EQ(lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
}

#endif

TEST_F(startup_test, outputs_that_name_an_input_are_refused_before_anything_is_written) {
    // A set of its own: a run that wrongly went ahead would destroy it.
    std::string originals = dir + "/originals";
    std::filesystem::create_directory(originals);
    write_zarv2_set(originals, pattern_bytes(131072, 11));
    std::string set = dir + "/set";
    std::filesystem::create_directory(set);
    for (const auto& entry : std::filesystem::directory_iterator(originals))
#if defined(_WIN32)
        // The C++ library makes no symbolic links on Windows.
        std::filesystem::create_hard_link(entry.path(), set + "/" + entry.path().filename().string());
#else
        // A symbolic link's target is resolved from the link's own directory, so this relies on
        // originals being an absolute path.
        std::filesystem::create_symlink(entry.path(), set + "/" + entry.path().filename().string());
#endif
    // A second name for the same file, outside both directories: comparing paths cannot reveal the
    // match, only the file's identity can.
    std::string hard_link = dir + "/same-as-bios";
    std::filesystem::create_hard_link(originals + "/sysbios-e2.rom", hard_link);
    std::string script = dir + "/script.txt";
    write_file(script, "10 start\n");
    // Reads the original files, so damage done through a symbolic link, a hard link or a
    // roundabout path would show up here.
    auto contents = [&] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(originals)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        std::ifstream in(script, std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return files;
    };
    const std::vector<std::string> before = contents();

    // Each output reaches an input by another route: the link's target, a hard link, "/./", and
    // ".." twice. The message repeats the output path as given, without the screenshot's "0:", and
    // names the input by the path it is loaded from.
    struct output_case {
        std::vector<std::string> output;
        std::string err;
    } cases[] = {
        {{"--wav", originals + "/w731-prog1.rom"},
         "error: --wav " + originals + "/w731-prog1.rom would overwrite the ROM file " + set + "/w731-prog1.rom\n"},
        {{"--dump-misses", hard_link},
         "error: --dump-misses " + hard_link + " would overwrite the ROM file " + set + "/sysbios-e2.rom\n"},
        {{"--screenshot", "0:" + set + "/./w731-pcm4.rom"},
         "error: --screenshot " + set + "/./w731-pcm4.rom would overwrite the ROM file " + set + "/w731-pcm4.rom\n"},
        {{"--record", set + "/../set/w731-obj6.rom"},
         "error: --record " + set + "/../set/w731-obj6.rom would overwrite the ROM file " + set + "/w731-obj6.rom\n"},
        {{"--wav", dir + "/../" + std::filesystem::path(dir).filename().string() + "/script.txt"},
         "error: --wav " + dir + "/../" + std::filesystem::path(dir).filename().string() +
             "/script.txt would overwrite the input script " + script + "\n"},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.output[0]);
        // One frame is enough for the screenshot of frame 0 to come due if the run were not
        // refused.
        std::vector<std::string> args{"--rom-path", set, "--input", script, "--headless", "--frames", "1"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        run_result r = run(args, 0, 20000);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, c.err);
        // Compared inside EXPECT_TRUE, so a failure does not print megabytes of ROM data.
        EXPECT_TRUE(contents() == before);
    }
    // An output beside the inputs is still written.
    run_result r = run({"--rom-path", set, "--headless", "--frames", "0", "--wav", set + "/out.wav"}, 0, 20000);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Sharing a directory with the inputs is no ground for refusal, and the WAV file is created
    // even when no frame runs.
    EXPECT_TRUE(std::filesystem::exists(set + "/out.wav"));
}

}  // namespace
