/*
 * Scripts are written into a scratch directory and read with read_input_script, and the outcome is
 * compared with tables worked out by hand. A comparison covers the return value, the exact text on
 * standard error and the entries left in the globals input_script and input_script_count. Those
 * globals outlive a test, so the fixture empties them when a test ends. The last test goes on to
 * pass frame numbers to input_script_apply, which works on the entries of the script read just
 * before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/input_script.h"
#include "test_support.h"

namespace {

using bytes10 = std::array<uint8_t, 10>;

// Both ends belong to the range: `120 start` gives 120 and 125, six frames.
struct expected_entry {
    int32_t first, last;
    bytes10 input;
};

// Buttons packed as bits in byte 0: right is 0x08 and a is 0x10, so `right+a` gives 0x18. The p2
// names set bits in byte 1.
bytes10 p1(uint8_t bits) { return {bits, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
// For buttons that set a whole byte to 1, such as start at index 2 and coin at 6. The index must
// be 0 to 9.
bytes10 byte_at(int index) {
    bytes10 b{};
    b[size_t(index)] = 1;
    return b;
}

// An empty err means that nothing may be printed. A case with result 1 lists no entries, even
// where good lines come before the bad one.
struct script_case {
    const char* name;
    std::string text;
    int result;
    std::string err;  // "%p" stands for the script's path
    std::vector<expected_entry> entries;
};

// The search starts over from the front after each replacement, so the path must not hold "%p"
// itself.
std::string with_path(std::string text, const std::string& path) {
    for (size_t at; (at = text.find("%p")) != std::string::npos;) text.replace(at, 2, path);
    return text;
}

class input_script_test : public ::testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override {
        // A failed open sets the count to 0; the capture keeps its error line out of the test
        // output.
        capture_stderr([] { read_input_script("/nonexistent/script"); });  // drops the entries
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(input_script_test, table_of_scripts) {
    const std::string all_buttons =
        "up+down+left+right+a+b+c+d+p2up+p2down+p2left+p2right+p2a+p2b+p2c+p2d+"
        "start+start2+select+coin+coin2+service+test";
    const std::string long_comment = "#" + std::string(254, 'x');  // one whole read of 255 characters
    // The minus sign makes a range only when it directly follows the first number: `-5-3` runs
    // from -5 to 3, while in `10 -20 a` the blank ends the frame and `-20` is looked up as a
    // button. The added five frames saturate as well: 2147483645 + 5 stops at INT32_MAX.
    const std::vector<script_case> cases = {
        {"single frame holds six frames", "120 start\n", 0, "", {{120, 125, byte_at(2)}}},
        {"range", "300-360 right+a\n", 0, "", {{300, 360, p1(0x18)}}},
        {"every button name", "0 " + all_buttons + "\n", 0, "",
         {{0, 5, {0xFF, 0xFF, 1, 1, 1, 0, 1, 1, 1, 1}}}},
        {"each single-byte button", "1 start2\n2 select\n3 coin\n4 coin2\n5 service\n6 test\n7 p2left\n", 0,
         "",
         {{1, 6, byte_at(3)},
          {2, 7, byte_at(4)},
          {3, 8, byte_at(6)},
          {4, 9, byte_at(7)},
          {5, 10, byte_at(8)},
          {6, 11, byte_at(9)},
          {7, 12, {0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"comments, blank lines and unparsable lines are skipped",
         "# a comment\n\n   \nabc\n10\n-\n20 a # then coin\n30 b#c\n", 0, "",
         {{20, 25, p1(0x10)}, {30, 35, p1(0x20)}}},
        {"a comment hides an unknown name", "7 a#+bogus\n", 0, "", {{7, 12, p1(0x10)}}},
        {"empty names between plus signs", "5 +a++b+\n6 +++\n", 0, "",
         {{5, 10, p1(0x30)}, {6, 11, p1(0)}}},
        {"a blank ends the name list", "7 start coin\n", 0, "", {{7, 12, byte_at(2)}}},
        {"CRLF lines", "10 a\r\n20-30 b\r\n", 0, "", {{10, 15, p1(0x10)}, {20, 30, p1(0x20)}}},
        {"negative and reversed ranges", "-5-3 a\n10--20 b\n", 0, "", {{-5, 3, p1(0x10)}, {10, -20, p1(0x20)}}},
        {"a blank before the minus sign", "10 -20 a\n", 1, "%p:1: unknown button '-20'\n", {}},
        {"a range without names reads as a frame and a name", "10-20\n", 1, "%p:1: unknown button '-20'\n",
         {}},
        {"names are case-sensitive", "1 Start\n", 1, "%p:1: unknown button 'Start'\n", {}},
        {"the line number counts every line", "# c\n\n10 a\n20 up+bogus+a\n30 c\n", 1,
         "%p:4: unknown button 'bogus'\n", {}},
        {"a long line arrives as several reads", long_comment + "12 coin\n13 nope\n", 1,
         "%p:3: unknown button 'nope'\n", {}},
        {"the rest of a long line is read as a line", long_comment + "12 coin\n", 0, "",
         {{12, 17, byte_at(6)}}},
        {"frames saturate into 32 bits",
         "99999999999999999999999 a\n-99999999999-99999999999 b\n2147483645 c\n", 0, "",
         {{INT32_MAX, INT32_MAX, p1(0x10)}, {INT32_MIN, INT32_MAX, p1(0x20)}, {2147483645, INT32_MAX, p1(0x40)}}},
        {"the name list stops after 199 characters", "1 " + std::string(199, '+') + "bogus\n", 0, "",
         {{1, 6, p1(0)}}},
        {"no newline at the end", "4 d", 0, "", {{4, 9, p1(0x80)}}},
        {"empty file", "", 0, "", {}},
    };
    for (const script_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/script.txt";
        write_file(path, c.text);
        int result = -1;
        std::string err = capture_stderr([&] { result = read_input_script(path.c_str()); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(err, with_path(c.err, path));
        // Ends the test on a mismatch, because the loop below indexes input_script by the expected
        // count.
        ASSERT_EQ(input_script_count, int32_t(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            SCOPED_TRACE(i);
            const input_script_entry& e = input_script[i];
            EXPECT_EQ(e.first_frame, c.entries[i].first);
            EXPECT_EQ(e.last_frame, c.entries[i].last);
            EXPECT_EQ(bytes10(std::to_array(e.input)), c.entries[i].input);
            EXPECT_EQ(e.zero, 0);
        }
    }
}

// The second path is the directory itself. POSIX systems may let fopen open one for reading, yet
// the same error line is expected.
TEST_F(input_script_test, a_file_that_cannot_be_opened) {
    for (const std::string& path : {dir + "/missing.txt", dir}) {
        SCOPED_TRACE(path);
        int result = -1;
        std::string err = capture_stderr([&] { result = read_input_script(path.c_str()); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(err, "error: cannot open " + path + "\n");
        EXPECT_EQ(input_script_count, 0);
    }
}

TEST_F(input_script_test, many_lines_keep_their_order) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += std::to_string(i * 10) + " " + (i % 2 ? "a" : "b") + "\n";
    std::string path = dir + "/long.txt";
    write_file(path, text);
    ASSERT_EQ(read_input_script(path.c_str()), 0);
    ASSERT_EQ(input_script_count, 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(input_script[i].first_frame, i * 10);
        ASSERT_EQ(input_script[i].input[0], i % 2 ? 0x10 : 0x20);
    }
}

// Entries combine by OR: frame 7 lies in 0-10 and 5-20, so it gets 0x10 | 0x20 = 0x30. The
// reversed range 50-40 holds no frame, which is why 45 stays empty.
TEST_F(input_script_test, frames_take_the_buttons_of_every_entry_that_holds_them) {
    std::string path = dir + "/apply.txt";
    write_file(path, "0-10 a\n5-20 b\n-5-3 coin\n30 start\n50-40 test\n");
    ASSERT_EQ(read_input_script(path.c_str()), 0);
    struct frame_case {
        int32_t frame;
        bytes10 before, after;
    } cases[] = {
        {-1, {}, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {0, {}, {0x10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {3, {}, {0x10, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {4, {}, p1(0x10)},
        {7, {}, p1(0x30)},
        {10, {}, p1(0x30)},
        {11, {}, p1(0x20)},
        {21, {}, p1(0)},
        {30, {}, byte_at(2)},
        {35, {}, byte_at(2)},
        {36, {}, p1(0)},
        {45, {}, p1(0)},
        // Pressed keys are never cleared.
        {7, {0x01, 0x80, 0, 0, 0, 1, 0, 0, 0, 0}, {0x31, 0x80, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.frame);
        bytes10 input = c.before;
        input_script_apply(c.frame, input.data());
        EXPECT_EQ(input, c.after);
    }
}

}  // namespace
