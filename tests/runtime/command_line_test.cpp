// The Windows command line built from an argument list: what the C
// runtime's parser gives back from it is the list itself.
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform.h"

namespace {

TEST(platform_command_line, each_argument_comes_back_unchanged) {
    struct quote_case {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\dir\\file.mp4", "C:\\dir\\file.mp4"},  // backslashes alone are literal
        {"", "\"\""},
        {"my run.mp4", "\"my run.mp4\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},                  // a backslash before a quote doubles
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},        // and so do those before the closing quote
        {"Läufe ü.png", "\"Läufe ü.png\""},
    };
    for (const quote_case& c : cases) {
        const char* argv[] = {"ffmpeg", c.arg, nullptr};
        EXPECT_EQ(platform_command_line(argv), std::string("ffmpeg ") + c.quoted) << c.arg;
    }
    const char* none[] = {nullptr};
    EXPECT_EQ(platform_command_line(none), "");
}

}  // namespace
