/*
 * Lists of words go through parse_command_line as a C-style argv, and the outcome, the exact text
 * on standard error and the filled run_options are compared with what each list should give. The
 * helper parse() builds the argv, captures the output and returns all three together. Most of the
 * rules stand as rows of one table, where a row can bring its own function to look at the options.
 * A separate test calls the parser directly, because it compares addresses and needs to own the
 * argv strings.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/options.h"
#include "test_support.h"

namespace {

// The whole usage text, for the same program name that parse() puts into argv[0]. Both parse_help
// and parse_bad must print exactly this and nothing more.
const std::string expected_usage = usage_for("vx");

// Building a std::string from a null pointer is undefined, so an unset option becomes a visible
// word that matches no expected value.
std::string str(const char* s) { return s ? s : "<null>"; }

// The string options are bare pointers into the words given to parse(), so copying this struct
// does not copy their text.
struct parsed {
    parse_outcome outcome;
    std::string err;
    run_options options;
};

// The words stay alive for the whole test program, since the options
// point into them.
parsed parse(const std::vector<std::string>& words) {
    // A deque leaves its elements where they are when it grows at the end. In a vector, growth
    // would move the strings, and the pointers already taken from short ones would dangle.
    static std::deque<std::string> storage;
    std::vector<char*> argv;
    storage.push_back("vx");
    argv.push_back(storage.back().data());
    for (const std::string& w : words) {
        storage.push_back(w);
        argv.push_back(storage.back().data());
    }
    // As in main, a null ends argv but is not counted: `--scale 1` makes four elements with the
    // program name, and the count passed is 3.
    argv.push_back(nullptr);
    parsed result{};
    result.err = capture_stderr([&] {
        result.outcome = parse_command_line(int(argv.size() - 1), argv.data(), result.options);
    });
    return result;
}

// The check may be null where the outcome says enough. It is not tied to parse_ok: a row that ends
// in parse_help can still look at what was parsed before.
struct cli_case {
    const char* name;
    std::vector<std::string> words;
    parse_outcome outcome;
    std::function<void(const run_options&)> check;
};

// Each round adds two words, the last one for a count of 64 being `63:shot63.png`.
std::vector<std::string> repeated_screenshots(int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.push_back("--screenshot");
        words.push_back(std::to_string(i) + ":shot" + std::to_string(i) + ".png");
    }
    return words;
}

TEST(command_line, table_of_cases) {
    // Numbers are read from the front and the rest is dropped, so ` +12abc` gives 12 and `abc`
    // gives 0. That makes `big` a scale of 0, outside the accepted 1 to 16. 4294967298 is 2^32 +
    // 2; cut to 32 bits it would pass as scale 2, so the range has to be checked on the wider
    // value.
    const std::vector<cli_case> cases = {
        {"no arguments: every default", {}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.rom_path), "roms");
             EXPECT_EQ(str(o.bios_path), "roms");
             EXPECT_EQ(str(o.bios_file), "sysbios-e2.rom");
             EXPECT_EQ(o.scale, 3);
             EXPECT_EQ(o.frames, -1);
             EXPECT_FALSE(o.headless || o.interp || o.verify || o.fullscreen || o.mute);
             EXPECT_EQ(o.record_path, nullptr);
             EXPECT_EQ(o.input_path, nullptr);
             EXPECT_EQ(o.dump_misses_path, nullptr);
             EXPECT_EQ(o.wav_path, nullptr);
             EXPECT_EQ(o.screenshot_count, 0);
         }},
        {"--rom-path alone sets both directories", {"--bios", "b.rom", "--rom-path", "r"}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.rom_path), "r");
             // The directory for the system files follows --rom-path as long as --bios-path is not
             // given.
             EXPECT_EQ(str(o.bios_path), "r");
             EXPECT_EQ(str(o.bios_file), "b.rom");
         }},
        {"--bios-path before --rom-path", {"--bios-path", "s", "--rom-path", "r"}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.rom_path), "r");
             // An explicit --bios-path wins in either order, so --rom-path must not overwrite it
             // when it comes later.
             EXPECT_EQ(str(o.bios_path), "s");
         }},
        {"--rom-path before --bios-path", {"--rom-path", "r", "--bios-path", "s"}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.rom_path), "r");
             EXPECT_EQ(str(o.bios_path), "s");
         }},
        {"--bios-path alone", {"--bios-path", "s"}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.rom_path), "roms");
             EXPECT_EQ(str(o.bios_path), "s");
         }},
        {"--bios never changes the directory", {"--bios", "dir/other.rom"}, parse_ok,
         [](const run_options& o) {
             EXPECT_EQ(str(o.bios_path), "roms");
             EXPECT_EQ(str(o.bios_file), "dir/other.rom");
         }},
        {"a later value overwrites", {"--rom-path", "a", "--rom-path", "b"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(str(o.rom_path), "b"); }},
        {"a value is taken whatever it holds", {"--input", "--verify"}, parse_ok,
         [](const run_options& o) {
             // The word after a value option is consumed unseen, even if it looks like an option;
             // verify therefore stays off.
             EXPECT_EQ(str(o.input_path), "--verify");
             EXPECT_FALSE(o.verify);
         }},
        {"--help as a value", {"--rom-path", "--help"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(str(o.rom_path), "--help"); }},
        {"every flag and string option",
         {"--headless", "--interp", "--verify", "--fullscreen", "--mute", "--record", "v.mp4", "--dump-misses",
          "m.txt", "--wav", "w.wav"},
         parse_ok,
         [](const run_options& o) {
             EXPECT_TRUE(o.headless && o.interp && o.verify && o.fullscreen && o.mute);
             EXPECT_EQ(str(o.record_path), "v.mp4");
             EXPECT_EQ(str(o.dump_misses_path), "m.txt");
             EXPECT_EQ(str(o.wav_path), "w.wav");
         }},
        {"a flag given twice stays on", {"--mute", "--mute"}, parse_ok,
         [](const run_options& o) { EXPECT_TRUE(o.mute); }},
        {"--frames 0", {"--frames", "0"}, parse_ok, [](const run_options& o) { EXPECT_EQ(o.frames, 0); }},
        {"--frames negative", {"--frames", "-7"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(o.frames, -7); }},
        {"--frames not a number", {"--frames", "abc"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(o.frames, 0); }},
        {"--frames leading number", {"--frames", " +12abc"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(o.frames, 12); }},
        {"--frames saturates high", {"--frames", "99999999999999999999"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(o.frames, INT32_MAX); }},
        {"--frames saturates low", {"--frames", "-3000000000"}, parse_ok,
         [](const run_options& o) { EXPECT_EQ(o.frames, INT32_MIN); }},
        {"--scale 1", {"--scale", "1"}, parse_ok, [](const run_options& o) { EXPECT_EQ(o.scale, 1); }},
        {"--scale 16", {"--scale", "16"}, parse_ok, [](const run_options& o) { EXPECT_EQ(o.scale, 16); }},
        {"--scale 0", {"--scale", "0"}, parse_bad, nullptr},
        {"--scale 17", {"--scale", "17"}, parse_bad, nullptr},
        {"--scale not a number", {"--scale", "big"}, parse_bad, nullptr},
        {"--scale that wraps in 32 bits", {"--scale", "4294967298"}, parse_bad, nullptr},
        {"--screenshot", {"--screenshot", "10:a.png", "--screenshot", "3:b:c.png"}, parse_ok,
         [](const run_options& o) {
             // Inside the lambda ASSERT_EQ returns from the lambda alone, which is enough to keep
             // the indexing below from reaching unset entries.
             ASSERT_EQ(o.screenshot_count, 2);
             EXPECT_EQ(o.screenshots[0].frame, 10);
             EXPECT_EQ(str(o.screenshots[0].path), "a.png");
             EXPECT_EQ(o.screenshots[1].frame, 3);
             // The first colon splits the value, so later ones belong to the file name:
             // `3:b:c.png` is frame 3 and `b:c.png`.
             EXPECT_EQ(str(o.screenshots[1].path), "b:c.png");
         }},
        {"--screenshot without a file name", {"--screenshot", "5:"}, parse_ok,
         [](const run_options& o) {
             ASSERT_EQ(o.screenshot_count, 1);
             EXPECT_EQ(o.screenshots[0].frame, 5);
             // The colon is required but the text behind it is not: `5:` gives an empty path,
             // while `5` is refused.
             EXPECT_EQ(str(o.screenshots[0].path), "");
         }},
        {"--screenshot starting with a letter", {"--screenshot", "x9:p.png"}, parse_ok,
         [](const run_options& o) {
             ASSERT_EQ(o.screenshot_count, 1);
             EXPECT_EQ(o.screenshots[0].frame, 0);
         }},
        {"--screenshot without a colon", {"--screenshot", "5"}, parse_bad, nullptr},
        {"64 screenshots", repeated_screenshots(64), parse_ok,
         [](const run_options& o) {
             // 64 is the most that fits, with index 63 the last; one more makes the whole command
             // line bad.
             ASSERT_EQ(o.screenshot_count, 64);
             EXPECT_EQ(o.screenshots[63].frame, 63);
             EXPECT_EQ(str(o.screenshots[63].path), "shot63.png");
         }},
        {"65 screenshots", repeated_screenshots(65), parse_bad, nullptr},
        {"a value option standing last", {"--headless", "--bios"}, parse_bad, nullptr},
        {"--frames standing last", {"--frames"}, parse_bad, nullptr},
        {"an unknown word", {"--roms", "x"}, parse_bad, nullptr},
        {"options are case-sensitive", {"--Headless"}, parse_bad, nullptr},
        {"--help", {"--help"}, parse_help, nullptr},
        {"-h", {"-h"}, parse_help, nullptr},
        {"-help is unknown", {"-help"}, parse_bad, nullptr},
        {"-H is unknown", {"-H"}, parse_bad, nullptr},
        {"--help after an unknown word", {"--bogus", "--help"}, parse_bad, nullptr},
        {"--help after a frame count", {"--frames", "5", "--help", "--bogus"}, parse_help,
         [](const run_options& o) { EXPECT_EQ(o.frames, 5); }},
    };
    for (const cli_case& c : cases) {
        SCOPED_TRACE(c.name);
        parsed p = parse(c.words);
        EXPECT_EQ(p.outcome, c.outcome);
        if (c.outcome == parse_ok) EXPECT_EQ(p.err, "");
        else EXPECT_EQ(p.err, expected_usage);
        // For `--frames 5 --help --bogus` this sees 5 frames under parse_help: the words before
        // --help took effect and the unknown one behind it was not reached.
        if (c.check) c.check(p.options);
    }
}

// EXPECT_EQ on character pointers compares addresses, not text, so a copy with the same letters
// would fail here. Callers must therefore keep argv alive as long as the options.
TEST(command_line, strings_point_into_argv) {
    char program[] = "vx", opt[] = "--rom-path", dir[] = "/some/dir";
    char* argv[] = {program, opt, dir, nullptr};
    run_options o{};
    ASSERT_EQ(parse_command_line(3, argv, o), parse_ok);
    EXPECT_EQ(o.rom_path, dir);
    EXPECT_EQ(o.bios_path, dir);
}

}  // namespace
