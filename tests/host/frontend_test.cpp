#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <SDL.h>

#include "host/frontend.h"
#include "test_util.h"

namespace {

uint32_t le32(const uint8_t* p)
{
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Sets an environment variable for one test and puts the old value back.
struct scoped_env {
    std::string name;
    bool had;
    std::string old;
    scoped_env(const char* n, const char* value) : name(n)
    {
        const char* o = getenv(n);
        had = o != nullptr;
        if (had)
            old = o;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~scoped_env()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

void check_wav_header(const std::vector<uint8_t>& f, uint32_t data_bytes)
{
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(le32(&f[4]), data_bytes + 36);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "WAVE");
    EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "fmt ");
    EXPECT_EQ(le32(&f[16]), 16u);
    EXPECT_EQ(le16(&f[20]), 1);
    EXPECT_EQ(le16(&f[22]), 2);
    EXPECT_EQ(le32(&f[24]), 55555u);
    EXPECT_EQ(le32(&f[28]), 222220u);
    EXPECT_EQ(le16(&f[32]), 4);
    EXPECT_EQ(le16(&f[34]), 16);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(le32(&f[40]), data_bytes);
    EXPECT_EQ(f.size(), 44u + data_bytes);
}

TEST(wav, samples_follow_the_header_and_sizes_are_patched_at_close)
{
    std::string dir = make_scratch_dir();
    std::string path = dir + "/out.wav";
    ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
    frontend_mute(); // mutes the device only; the file still gets everything
    ASSERT_EQ(wav_open(path.c_str()), 0);

    // Left in the low half, right in the high half.
    std::vector<audio_frame> first = {0x80007FFFu, 0x0001FFFFu, 0x12345678u};
    std::vector<audio_frame> second(5000);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = uint32_t(i * 7919u) << 16 | uint32_t(0xFFFFu - i);
    audio_out(first.data(), first.size());
    audio_out(second.data(), 0);
    audio_out(second.data(), second.size());
    frontend_close();

    std::vector<uint8_t> f = read_file(path);
    uint32_t frames = uint32_t(first.size() + second.size());
    check_wav_header(f, 4 * frames);
    if (HasFailure())
        return;
    const uint8_t expect_first[] = {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF, 0x01, 0x00, 0x78, 0x56, 0x34, 0x12};
    EXPECT_TRUE(std::equal(std::begin(expect_first), std::end(expect_first), f.begin() + 44));
    for (size_t i = 0; i < second.size(); ++i) {
        const uint8_t* s = &f[44 + 4 * (first.size() + i)];
        ASSERT_EQ(le16(s), uint16_t(second[i])) << i;
        ASSERT_EQ(le16(s + 2), uint16_t(second[i] >> 16)) << i;
    }
    std::filesystem::remove_all(dir);
}

TEST(wav, empty_run_and_unwritable_path)
{
    std::string dir = make_scratch_dir();
    std::string path = dir + "/empty.wav";
    ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);
    frontend_close();
    check_wav_header(read_file(path), 0);

    std::string bad = dir + "/no/such/dir.wav";
    stderr_capture cap;
    EXPECT_EQ(wav_open(bad.c_str()), -1);
    EXPECT_EQ(cap.finish(), "error: cannot write " + bad + "\n");
    frontend_close(); // nothing open: does nothing
    std::filesystem::remove_all(dir);
}

TEST(frontend, headless_run_leaves_input_and_sdl_alone)
{
    ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
    uint8_t input[input_state_size] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<uint32_t> frame(screen_width * screen_height, 0xFF00FF00u);
    std::vector<audio_frame> sound(4096, 0x12345678u);
    EXPECT_TRUE(frontend_present(nullptr, input));
    EXPECT_TRUE(frontend_present(frame.data(), input));
    audio_out(sound.data(), sound.size());
    for (int i = 0; i < input_state_size; ++i)
        EXPECT_EQ(input[i], i + 1);
    EXPECT_EQ(SDL_WasInit(0), 0u);
    frontend_close();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

// A stand-in for ffmpeg on PATH that records its arguments (NUL separated)
// and everything that reaches its standard input, then marks that it ended.
struct fake_ffmpeg {
    std::string dir = make_scratch_dir();
    scoped_env path{"PATH", (dir + ":/usr/bin:/bin").c_str()};
    scoped_env out{"VX_FAKE_FFMPEG_OUT", dir.c_str()};
    fake_ffmpeg()
    {
        std::string script = dir + "/ffmpeg";
        FILE* f = std::fopen(script.c_str(), "w");
        std::fputs("#!/bin/sh\n"
                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$VX_FAKE_FFMPEG_OUT/args\"\n"
                   "cat > \"$VX_FAKE_FFMPEG_OUT/stdin\"\n"
                   "sleep 0.2\n"
                   "echo done > \"$VX_FAKE_FFMPEG_OUT/finished\"\n",
                   f);
        std::fclose(f);
        chmod(script.c_str(), 0755);
    }
    ~fake_ffmpeg() { std::filesystem::remove_all(dir); }
    std::vector<std::string> args()
    {
        std::vector<uint8_t> b = read_file(dir + "/args");
        std::vector<std::string> a;
        std::string cur;
        for (uint8_t c : b) {
            if (c == 0) {
                a.push_back(cur);
                cur.clear();
            } else {
                cur += char(c);
            }
        }
        return a;
    }
};

bool no_children_left()
{
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(record, frames_reach_ffmpeg_with_the_path_as_one_argument)
{
    fake_ffmpeg ff;
    const std::string target = ff.dir + "/my run $(touch pwned); `id` & 'x' \"y\" *.mp4";
    ASSERT_EQ(frontend_open("t", 1, true, target.c_str(), false), 0);
    uint8_t input[input_state_size] = {};
    std::vector<uint32_t> frame(screen_width * screen_height);
    EXPECT_TRUE(frontend_present(nullptr, input)); // no picture: nothing sent
    for (uint32_t n = 0; n < 3; ++n) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = 0xFF000000u | n << 16 | uint32_t(i);
        EXPECT_TRUE(frontend_present(frame.data(), input));
    }
    frontend_close();
    // Closing waited for the process to finish.
    EXPECT_TRUE(file_exists(ff.dir + "/finished"));
    EXPECT_TRUE(no_children_left());

    const std::vector<std::string> expect = {
        "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "320x224",
        "-r", "59.185606", "-i", "-", "-vf", "scale=640:448:flags=neighbor",
        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", target,
    };
    EXPECT_EQ(ff.args(), expect);
    EXPECT_FALSE(file_exists(ff.dir + "/pwned"));

    std::vector<uint8_t> sent = read_file(ff.dir + "/stdin");
    ASSERT_EQ(sent.size(), 3u * frame_buffer_bytes);
    for (uint32_t n = 0; n < 3; ++n) {
        const uint8_t* p = &sent[size_t(n) * frame_buffer_bytes];
        for (size_t i = 0; i < frame.size(); i += 997) {
            uint32_t v = 0xFF000000u | n << 16 | uint32_t(i);
            // Blue, green, red, alpha.
            ASSERT_EQ(p[4 * i], uint8_t(v)) << n << " " << i;
            ASSERT_EQ(p[4 * i + 1], uint8_t(v >> 8));
            ASSERT_EQ(p[4 * i + 2], uint8_t(v >> 16));
            ASSERT_EQ(p[4 * i + 3], 0xFF);
        }
    }
}

TEST(record, missing_ffmpeg_fails_start_up)
{
    std::string empty = make_scratch_dir();
    scoped_env path("PATH", empty.c_str());
    stderr_capture cap;
    EXPECT_EQ(frontend_open("t", 1, true, (empty + "/x.mp4").c_str(), false), -1);
    EXPECT_EQ(cap.finish(), "error: cannot start ffmpeg for --record\n");
    EXPECT_FALSE(file_exists(empty + "/x.mp4"));
    frontend_close();
    std::filesystem::remove_all(empty);
}

TEST(record, encoder_that_went_away_does_not_end_the_run)
{
    std::string dir = make_scratch_dir();
    std::string script = dir + "/ffmpeg";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("#!/bin/sh\nexit 0\n", f);
    std::fclose(f);
    chmod(script.c_str(), 0755);
    scoped_env path("PATH", (dir + ":/usr/bin:/bin").c_str());
    ASSERT_EQ(frontend_open("t", 1, true, (dir + "/x.mp4").c_str(), false), 0);
    usleep(200 * 1000);
    uint8_t input[input_state_size] = {};
    std::vector<uint32_t> frame(screen_width * screen_height);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(frontend_present(frame.data(), input)); // writes into a broken pipe
    frontend_close();
    EXPECT_TRUE(no_children_left());
    std::filesystem::remove_all(dir);
}

TEST(record, window_failure_after_the_pipe_closes_it_again)
{
    fake_ffmpeg ff;
    scoped_env driver("SDL_VIDEODRIVER", "no-such-driver");
    stderr_capture cap;
    EXPECT_EQ(frontend_open("t", 1, false, (ff.dir + "/x.mp4").c_str(), false), -1);
    std::string err = cap.finish();
    EXPECT_EQ(err.rfind("error: SDL_Init: ", 0), 0u) << err;
    EXPECT_TRUE(file_exists(ff.dir + "/finished"));
    EXPECT_TRUE(no_children_left());
    frontend_close();
}

} // namespace
