#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <SDL.h>

#include "host/frontend.h"
#include "test_util.h"

// SDL's video drivers open a D-Bus connection whose last buffers libdbus
// keeps until the process ends; that is not ours to report.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its unmangled C name, and drops leaks whose call stack
    // passes through a module matching the pattern.
    return "leak:libdbus-1.so\n";
}

namespace {

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Sets an environment variable for one test and puts the old value back.
struct scoped_env {
    std::string name;
    // Tells a variable that was unset from one set to an empty string, so that the destructor can
    // unset it again.
    bool had;
    std::string old;
    scoped_env(const char* n, const char* value) : name(n)
    {
        const char* o = getenv(n);
        had = o != nullptr;
        // The text is copied before the variable changes, since the pointer from getenv may not
        // survive that.
        if (had)
            old = o;
        portable_setenv(n, value);
    }
    ~scoped_env()
    {
        portable_setenv(name.c_str(), had ? old.c_str() : nullptr);
    }
};

// Checks the 44-byte header of a 16-bit stereo file and that exactly data_bytes follow it. The
// ASSERT leaves only this function, so a caller that goes on to index the file must look at
// HasFailure() first.
void check_wav_header(const std::vector<uint8_t>& f, uint32_t data_bytes)
{
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    // The RIFF size leaves out its own eight-byte chunk head: 44 - 8 = 36 bytes of header plus the
    // data.
    EXPECT_EQ(le32(&f[4]), data_bytes + 36);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "WAVE");
    EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "fmt ");
    EXPECT_EQ(le32(&f[16]), 16u);
    EXPECT_EQ(le16(&f[20]), 1);
    EXPECT_EQ(le16(&f[22]), 2);
    EXPECT_EQ(le32(&f[24]), 55555u);
    // Bytes per second: 55555 frames of 4 bytes each make 222220.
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
    // Both halves change from frame to frame, so a lost, repeated or half-swapped frame shows up.
    // Frame 1 is 0x1EEFFFFE: 7919 on the right, 0xFFFE on the left.
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = uint32_t(i * 7919u) << 16 | uint32_t(0xFFFFu - i);
    audio_out(first.data(), first.size());
    // A call with no frames must add nothing; the size check below would notice if it did.
    audio_out(second.data(), 0);
    audio_out(second.data(), second.size());
    frontend_close();

    std::vector<uint8_t> f = read_file(path);
    uint32_t frames = uint32_t(first.size() + second.size());
    check_wav_header(f, 4 * frames);
    if (HasFailure())
        return;
    // Each half is stored low byte first, left before right: 0x80007FFF becomes FF 7F 00 80.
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
    // Closing without any sound must still leave a complete header, with a data size of 0.
    frontend_close();
    check_wav_header(read_file(path), 0);

    std::string bad = dir + "/no/such/dir.wav";
    stderr_capture cap;
    EXPECT_EQ(wav_open(bad.c_str()), -1);
    EXPECT_EQ(cap.finish(), "error: cannot write " + bad + "\n");
    frontend_close(); // nothing open: does nothing
    std::filesystem::remove_all(dir);
}

// A full device and a file-size limit stand for a full disk: POSIX only.
#if !defined(_WIN32)
TEST(wav, unwritable_device_fails_at_open)
{
    stderr_capture cap;
    // Opening /dev/full succeeds and only writing to it fails, so the -1 shows that wav_open gets
    // its first bytes out to the device before it returns instead of leaving them in a buffer.
    EXPECT_EQ(wav_open("/dev/full"), -1);
    EXPECT_EQ(cap.finish(), "error: cannot write /dev/full\n");
    EXPECT_EQ(frontend_close(), 0); // nothing was left open
}

// Lowers the process's file-size limit for one test, so that writes past it
// fail as on a full disk (EFBIG instead of the SIGXFSZ that would end us).
struct scoped_file_size_limit {
    rlimit old;
    void (*old_handler)(int);
    explicit scoped_file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        // The signal is ignored before the limit drops, so no write can meet the lower limit while
        // SIGXFSZ would still end the process.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = old;
        // Only the soft limit goes down. An unprivileged process could not raise a lowered hard
        // limit again, and the destructor has to.
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~scoped_file_size_limit()
    {
        // Undone in reverse order: the limit is back before the signal can end the process again.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};

TEST(wav, full_disk_is_reported_once_and_the_header_tells_what_reached_the_file)
{
    std::string dir = make_scratch_dir();
    std::string path = dir + "/out.wav";
    std::vector<audio_frame> block(4096);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint32_t(i) * 0x00010003u;
    // 12002 bytes: the first call's 1000 frames, 2000 of the second call's 4096, and half of one
    // more.
    const uint32_t room = 4 * 1000 + 4 * 2000 + 2; // ends inside a frame
    std::string err;
    int closed;
    {
        // The limit applies to every file the process writes, so this block ends, and lifts it,
        // before the results are checked.
        scoped_file_size_limit limit(44 + room);
        stderr_capture cap;
        ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
        ASSERT_EQ(wav_open(path.c_str()), 0);
        audio_out(block.data(), 1000);
        audio_out(block.data(), block.size()); // only part of it fits
        // This call comes after the failure and must not report it again; the exact comparison of
        // err below allows one line.
        audio_out(block.data(), block.size());
        closed = frontend_close();
        err = cap.finish();
    }
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(err, "error: cannot write " + path + "\n");
    std::vector<uint8_t> f = read_file(path);
    ASSERT_EQ(f.size(), 44u + room);
    // Without the two torn bytes the file is 44 + 12000 long, which is what the header has to
    // state.
    f.resize(f.size() - 2); // the torn frame lies past the data the header names
    check_wav_header(f, room - 2);
    for (size_t i = 0; i < 3000; ++i) {
        // The second call started over at the block's beginning, so frame 1500 of the file is
        // block[500].
        audio_frame expect = block[i < 1000 ? i : i - 1000];
        ASSERT_EQ(le16(&f[44 + 4 * i]), uint16_t(expect)) << i;
        ASSERT_EQ(le16(&f[46 + 4 * i]), uint16_t(expect >> 16)) << i;
    }
    std::filesystem::remove_all(dir);
}

#endif

TEST(wav, stops_growing_at_the_largest_size_its_header_holds)
{
    // 0xFFFFFFFF - 36 is 0xFFFFFFDB, rounded down to whole 4-byte frames 0xFFFFFFD8. With the 36
    // added back, the RIFF size is 0xFFFFFFFC, as checked below.
    const uint32_t limit = (0xFFFFFFFFu - 36) & ~3u; // RIFF size data + 36 in 32 bits
    std::string dir = make_scratch_dir();
    std::string path = dir + "/long.wav";
    ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);
    // Leaves room for exactly eight frames, so the ten passed next straddle the limit.
    wav_skip_for_test(limit - 4 * 8); // a hole: the file stays sparse
    std::vector<audio_frame> tail(10);
    for (size_t i = 0; i < tail.size(); ++i)
        tail[i] = 0x11110000u + uint32_t(i);
    stderr_capture cap;
    audio_out(tail.data(), tail.size()); // eight frames fit
    audio_out(tail.data(), tail.size());
    // Reaching the format's limit is a warning and not a failure: the close still returns 0, and
    // the two cut-off calls together print a single line.
    EXPECT_EQ(frontend_close(), 0);
    EXPECT_EQ(cap.finish(), "warning: " + path +
                                " has reached the 4 GiB a WAV file can hold; the rest of the sound is not written\n");

    EXPECT_EQ(uint64_t(std::filesystem::file_size(path)), 44u + uint64_t(limit));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than the eight frames need, so that the read of 32 bytes below proves that the
    // file ends there.
    uint8_t head[44], end[4 * 8 + 1];
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    EXPECT_EQ(le32(head + 4), 0xFFFFFFFCu);
    EXPECT_EQ(le32(head + 40), limit);
    ASSERT_EQ(fseeko(f, -32, SEEK_END), 0);
    ASSERT_EQ(std::fread(end, 1, sizeof end, f), 32u); // and nothing after
    std::fclose(f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(le32(end + 4 * i), tail[i]) << i;
    std::filesystem::remove_all(dir);
}

TEST(frontend, headless_run_leaves_input_and_sdl_alone)
{
    ASSERT_EQ(frontend_open("t", 1, true, nullptr, false), 0);
    // The loop below expects i + 1 in each element, so this list must have as many values as
    // input_state_size says; an element without one would be 0 and fail.
    uint8_t input[input_state_size] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<uint32_t> frame(screen_width * screen_height, 0xFF00FF00u);
    std::vector<audio_frame> sound(4096, 0x12345678u);
    EXPECT_TRUE(frontend_present(nullptr, input));
    EXPECT_TRUE(frontend_present(frame.data(), input));
    audio_out(sound.data(), sound.size());
    for (int i = 0; i < input_state_size; ++i)
        EXPECT_EQ(input[i], i + 1);
    // Asked with 0, SDL_WasInit returns the mask of all initialized subsystems, so 0 means that
    // SDL was never started.
    EXPECT_EQ(SDL_WasInit(0), 0u);
    frontend_close();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

// A directory holding the stand-in ffmpeg (fake_ffmpeg/), first on PATH.
std::string ffmpeg_on_path(const std::string& dir)
{
    std::filesystem::path fake = VX_FAKE_FFMPEG;
    std::filesystem::copy_file(fake, std::filesystem::path(dir) / ("ffmpeg" + fake.extension().string()));
    const char* old = std::getenv("PATH");
    return dir + portable_path_separator + (old ? old : "");
}

// The stand-in records its arguments (NUL separated) and everything that
// reaches its standard input, then marks that it ended.
struct fake_ffmpeg {
    // Must stay the first member: the two guards below use it in their initializers. At the end
    // the directory goes first, then the guards put the variables back.
    std::string dir = make_scratch_dir();
    scoped_env path{"PATH", ffmpeg_on_path(dir).c_str()};
    scoped_env out{"VX_FAKE_FFMPEG_OUT", dir.c_str()};
    ~fake_ffmpeg() { std::filesystem::remove_all(dir); }
    std::vector<std::string> args()
    {
        std::vector<uint8_t> b = read_file(dir + "/args");
        std::vector<std::string> a;
        std::string cur;
        for (uint8_t c : b) {
            // Each argument ends with a NUL, so an empty argument is kept as an empty string.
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

// Windows has no way to ask; there the finished mark shows the wait.
#if !defined(_WIN32)
bool no_children_left()
{
    // With WNOHANG, waitpid returns 0 for a child still running and its id for one that ended but
    // was not collected. Only ECHILD means that there is none, so the test program may have no
    // other children of its own here.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}
#define EXPECT_NO_CHILDREN_LEFT() EXPECT_TRUE(no_children_left())
#else
#define EXPECT_NO_CHILDREN_LEFT()
#endif

TEST(record, frames_reach_ffmpeg_with_the_path_as_one_argument)
{
    fake_ffmpeg ff;
    // A shell would split this name at its spaces and expand the $(...), the backquotes and the
    // star. The comparison of arguments below wants it back unchanged, as a single one.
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
    EXPECT_EQ(frontend_close(), 0);
    // Closing waited for the process to finish.
    EXPECT_TRUE(file_exists(ff.dir + "/finished"));
    EXPECT_NO_CHILDREN_LEFT();

    // The input is described first, as raw 320x224 pictures on standard input (\"-i -\"); the
    // options after it shape the output, scaled to twice the size, and the file name comes last.
    const std::vector<std::string> expect = {
        "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "320x224",
        "-r", "59.185606", "-i", "-", "-vf", "scale=640:448:flags=neighbor",
        "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", target,
    };
    EXPECT_EQ(ff.args(), expect);
    EXPECT_FALSE(file_exists(ff.dir + "/pwned"));

    std::vector<uint8_t> sent = read_file(ff.dir + "/stdin");
    // Three pictures for four calls: the one without a picture sent nothing.
    ASSERT_EQ(sent.size(), 3u * frame_buffer_bytes);
    for (uint32_t n = 0; n < 3; ++n) {
        const uint8_t* p = &sent[size_t(n) * frame_buffer_bytes];
        // Looks at every 997th pixel, 72 in each picture. Pixel 997 of picture 2 is 0xFF0203E5 and
        // must arrive as E5 03 02 FF.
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
    // PATH holds nothing but an empty directory, so even an installed ffmpeg cannot be found.
    scoped_env path("PATH", empty.c_str());
    stderr_capture cap;
    EXPECT_EQ(frontend_open("t", 1, true, (empty + "/x.mp4").c_str(), false), -1);
    EXPECT_EQ(cap.finish(), "error: cannot start ffmpeg for --record\n");
    EXPECT_FALSE(file_exists(empty + "/x.mp4"));
    // Closing after a failed open has to be harmless.
    frontend_close();
    std::filesystem::remove_all(empty);
}

// The stand-in ffmpeg on PATH, told how to fail (see fake_ffmpeg/).
struct scripted_ffmpeg {
    std::string dir = make_scratch_dir();
    scoped_env path{"PATH", ffmpeg_on_path(dir).c_str()};
    scoped_env fail;
    explicit scripted_ffmpeg(const char* how) : fail("VX_FAKE_FFMPEG_FAIL", how) {}
    ~scripted_ffmpeg() { std::filesystem::remove_all(dir); }
};

struct failing_encoder {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* how;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const failing_encoder& c, std::ostream* os)
{
    *os << c.name;
}

class record_failure : public ::testing::TestWithParam<failing_encoder> {};

// The run goes on through a broken pipe; its end names the failure.
TEST_P(record_failure, the_run_goes_on_and_its_end_reports_the_encoder)
{
    const failing_encoder& c = GetParam();
    scripted_ffmpeg ff(c.how);
    ASSERT_EQ(frontend_open("t", 1, true, (ff.dir + "/x.mp4").c_str(), false), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint8_t input[input_state_size] = {};
    std::vector<uint32_t> frame(screen_width * screen_height);
    stderr_capture cap;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(frontend_present(frame.data(), input));
    EXPECT_EQ(frontend_close(), -1);
    // An exact match: three pictures into a dead pipe must not print three errors. In the
    // left_early case the exit status is 0, so the unread pictures alone make the run fail.
    EXPECT_EQ(cap.finish(), std::string("error: ffmpeg for --record ") + c.line + "\n");
    EXPECT_NO_CHILDREN_LEFT();
}

// Each line is the end of the message that follows \"error: ffmpeg for --record \".
INSTANTIATE_TEST_SUITE_P(
    record, record_failure,
    ::testing::Values(
        failing_encoder{"status", "exit 3", "exited with status 3"},
        failing_encoder{"status_after_reading", "read, exit 1", "exited with status 1"},
#if !defined(_WIN32)
        failing_encoder{"killed", "kill 9", "was killed by signal 9 (Killed)"},
#endif
        failing_encoder{"left_early", "exit 0", "stopped reading frames before the run ended"}),
    [](const ::testing::TestParamInfo<failing_encoder>& i) { return std::string(i.param.name); });

TEST(record, output_path_is_always_a_file_name_to_ffmpeg)
{
    // A leading "-" would be an option, a "name:" before any separator a
    // protocol; everything else goes as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"-y.mp4", "./-y.mp4"},
        {"-", "./-"},
        {"pipe:1", "./pipe:1"},
#if defined(_WIN32)
        // One letter before the colon is a drive.
        {"a:b.mp4", "a:b.mp4"},
        {"C:run.mp4", "C:run.mp4"},
        {"ab:c.mp4", "./ab:c.mp4"},
#else
        {"a:b.mp4", "./a:b.mp4"},
        {"C:run.mp4", "./C:run.mp4"},
#endif
        {"clips/a:b.mp4", "clips/a:b.mp4"},
        {"/tmp/-x:y.mp4", "/tmp/-x:y.mp4"},
        {"plain.mp4", "plain.mp4"},
    };
    for (const auto& [given, passed] : cases) {
        fake_ffmpeg ff;
        ASSERT_EQ(frontend_open("t", 1, true, given.c_str(), false), 0);
        EXPECT_EQ(frontend_close(), 0);
        std::vector<std::string> args = ff.args();
        // Stops here if nothing was recorded, since back() on an empty vector is undefined.
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(args.back(), passed) << given;
    }
}

TEST(record, window_failure_after_the_pipe_closes_it_again)
{
    fake_ffmpeg ff;
    // SDL knows no driver of this name, so starting it fails after the encoder is already running.
    scoped_env driver("SDL_VIDEODRIVER", "no-such-driver");
    stderr_capture cap;
    EXPECT_EQ(frontend_open("t", 1, false, (ff.dir + "/x.mp4").c_str(), false), -1);
    std::string err = cap.finish();
    EXPECT_EQ(err.rfind("error: SDL_Init: ", 0), 0u) << err;
    EXPECT_TRUE(file_exists(ff.dir + "/finished"));
    EXPECT_NO_CHILDREN_LEFT();
    frontend_close();
}

// SDL falls back to a driver that shows nothing when no display answers;
// the run must not go on without the window it asked for.
TEST(record, a_window_nobody_can_see_fails_start_up_and_closes_the_pipe)
{
    // A display number no server here uses.
    int n = 4711;
    // An X server on display N normally keeps a socket X<N> and a lock file .X<N>-lock in /tmp; a
    // number with either one is passed over.
    while (file_exists("/tmp/.X11-unix/X" + std::to_string(n)) || file_exists("/tmp/.X" + std::to_string(n) + "-lock"))
        ++n;
    const std::string no_server = ":" + std::to_string(n);
#if defined(_WIN32)
    // Windows always has a display; only the driver that shows nothing remains.
    const std::pair<const char*, const char*> cases[] = {{nullptr, "dummy"}};
#else
    // A null leaves that variable unset. The first case lets SDL choose a driver and find no
    // server; the second names the driver that shows nothing outright.
    const std::pair<const char*, const char*> cases[] = {{no_server.c_str(), nullptr}, {nullptr, "dummy"}};
#endif
    for (const auto& [display, driver] : cases) {
        fake_ffmpeg ff;
        scoped_env d("DISPLAY", display);
        scoped_env v("SDL_VIDEODRIVER", driver);
        // Otherwise SDL could open a real window through a running Wayland session, and the
        // start-up would not fail.
        scoped_env w("WAYLAND_DISPLAY", nullptr);
        stderr_capture cap;
        EXPECT_EQ(frontend_open("t", 1, false, (ff.dir + "/x.mp4").c_str(), false), -1);
        std::string err = cap.finish();
        EXPECT_NE(err.find("error: SDL: no display to show a window on (video driver "), std::string::npos) << err;
        // The failed open must also shut SDL down again, or the next case would start with it
        // running.
        EXPECT_EQ(SDL_WasInit(0), 0u);
        EXPECT_TRUE(file_exists(ff.dir + "/finished"));
        EXPECT_NO_CHILDREN_LEFT();
        EXPECT_EQ(frontend_close(), 0);
    }
}

} // namespace
