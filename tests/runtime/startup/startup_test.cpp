#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace {

const char missing_line[] = "error: missing ROM files; see docs/running.md for the expected set\n";
// What a complete start-up that runs no frame prints.
const std::string no_frame_run =
    "[varnixrecomp] zarv2: 0 recompiled entry points, interpreter only\n"
    "[exec] native blocks 0, interpreted instructions 0, 0 uncovered entry points\n";

const char* const zarv2_game_files[] = {
    "w731-prog1.rom", "w731-prog2.rom", "w731-obj1.rom", "w731-obj2.rom", "w731-obj3.rom", "w731-obj4.rom",
    "w731-obj5.rom",  "w731-obj6.rom",  "w731-text.rom", "w731-sound.rom", "w731-pcm1.rom", "w731-pcm2.rom",
    "w731-pcm3.rom",  "w731-pcm4.rom",
};
const char* const system_files[] = {"sysbios-e2.rom", "systext.rom", "syssound.rom", "sysshrink.rom"};

class startup_test : public ::testing::Test {
protected:
    // One complete set for the whole suite; tests vary it through
    // directories of links.
    static void SetUpTestSuite() {
        full = make_temp_dir();
        write_zarv2_set(full, pattern_bytes(131072, 11));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(full); }
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A directory holding links to the full set's files, but for those left out.
    std::string linked_set(const std::string& name, const std::vector<std::string>& left_out = {}) {
        std::string d = dir + "/" + name;
        std::filesystem::create_directory(d);
        for (const auto& entry : std::filesystem::directory_iterator(full)) {
            std::string file = entry.path().filename();
            bool skip = false;
            for (const std::string& l : left_out) skip = skip || l == file;
            if (!skip) std::filesystem::create_symlink(entry.path(), d + "/" + file);
        }
        return d;
    }

    static std::string full;
    std::string dir;
};

std::string startup_test::full;


TEST_F(startup_test, help_and_bad_command_lines) {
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
    std::string game_dir = linked_set("game", system), system_dir = linked_set("system", game);
    run_result r = run({"--bios-path", system_dir, "--rom-path", game_dir, "--headless", "--frames", "0"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, no_frame_run);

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
        std::string d = linked_set(c.file, {c.file});
        run_result r = run({"--rom-path", d});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "error: cannot open " + d + "/" + c.file + "\n" + (c.base ? missing_line : ""));
    }
}

TEST_F(startup_test, a_short_program_rom_and_a_short_system_rom) {
    std::string d = linked_set("short-prog", {"w731-prog2.rom"});
    write_file(d + "/w731-prog2.rom", pattern_bytes(0x400000 - 1, 2));
    run_result r = run({"--rom-path", d});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("error: w731-prog2.rom is smaller than the layout expects\n") + missing_line);

    d = linked_set("short-bios");
    write_file(d + "/other.rom", pattern_bytes(131070, 2));
    r = run({"--rom-path", d, "--bios", "other.rom"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "error: other.rom is not a 128 KB system ROM\n");
}

TEST_F(startup_test, the_input_script_is_read_before_any_rom_file) {
    std::string empty = dir + "/empty";
    std::filesystem::create_directory(empty);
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

}  // namespace
