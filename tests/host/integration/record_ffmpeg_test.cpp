// The recording pipe against the real ffmpeg, checked with ffprobe.
#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "host/frontend.h"
#include "test_util.h"

namespace {

// Runs a program (no shell) and returns its standard output.
std::vector<uint8_t> run_output(const std::vector<std::string>& args, int* status)
{
    // fds[0] is the end read here and fds[1] the end the child writes to.
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copy of the write end must go before the loop below: while it is open, read
    // never reports end of file and the loop would hang.
    close(fds[1]);
    std::vector<uint8_t> out;
    if (rc == 0) {
        uint8_t buf[65536];
        ssize_t n;
        // The pipe is drained before waitpid. Waited for first, a child with much to say (the
        // decoded clip is 2580480 bytes) would block on a full pipe and never exit.
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            out.insert(out.end(), buf, buf + n);
        // status receives the raw wait status, so 0 means a normal exit with code 0. The -1 below
        // stands for a program that could not be started.
        waitpid(pid, status, 0);
    } else {
        *status = -1;
    }
    close(fds[0]);
    return out;
}

// Three frames, each one solid colour: red, green, blue.
const uint32_t frame_colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

TEST(record_ffmpeg, writes_the_frames_to_a_path_no_shell_sees)
{
    std::string dir = make_scratch_dir();
    const std::string target = dir + "/clip $(touch pwned); `id` & 'a' \"b\" *.mp4";
    ASSERT_EQ(frontend_open("t", 1, true, target.c_str(), false), 0);
    uint8_t input[input_state_size] = {};
    std::vector<uint32_t> frame(screen_width * screen_height);
    // A present without pixels, as the run may make before its first picture. It must not add a
    // frame: the probe below counts exactly 3.
    EXPECT_TRUE(frontend_present(nullptr, input));
    for (uint32_t c : frame_colours) {
        std::fill(frame.begin(), frame.end(), c);
        EXPECT_TRUE(frontend_present(frame.data(), input));
    }
    EXPECT_EQ(frontend_close(), 0);

    ASSERT_TRUE(file_exists(target));
    EXPECT_FALSE(file_exists(dir + "/pwned"));

    int status = 0;
    std::vector<uint8_t> probe = run_output({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                             "-show_entries", "stream=codec_name,width,height,nb_read_frames",
                                             "-of", "csv=p=0", target},
                                            &status);
    ASSERT_EQ(status, 0);
    // Doubled in both directions by the fixed scale filter.
    EXPECT_EQ(std::string(probe.begin(), probe.end()), "h264,640,448,3\n");

    // Decoded back, each frame keeps its colour (blue, green, red order on
    // the pipe; the encoder is lossy, so only roughly).
    std::vector<uint8_t> raw = run_output({"ffmpeg", "-v", "error", "-i", target, "-f", "rawvideo", "-pix_fmt",
                                           "rgb24", "-"},
                                          &status);
    ASSERT_EQ(status, 0);
    const size_t frame_bytes = 640 * 448 * 3;
    ASSERT_EQ(raw.size(), 3 * frame_bytes);
    for (int n = 0; n < 3; ++n) {
        // Offset of the pixel at row 224, column 320 of frame n, three bytes per pixel. For n = 1
        // that is 860160 + 143680 * 3 = 1291200. The middle of a solid frame is far from any edge
        // the encoder could disturb.
        const uint8_t* centre = &raw[n * frame_bytes + (224 * 640 + 320) * 3];
        uint32_t c = frame_colours[n];
        // The shift runs 16, 8, 0, picking red, green and blue out of 0xAARRGGBB. The green frame
        // must read about 0, 255, 0, each within 12.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], (c >> (16 - 8 * k)) & 0xFF, 12) << "frame " << n << " channel " << k;
    }
    std::filesystem::remove_all(dir);
}

// Presents count opaque grey frames and expects each call to ask for more, so it also shows that a
// failed recorder does not stop the run.
void record_frames(int count)
{
    uint8_t input[input_state_size] = {};
    std::vector<uint32_t> frame(screen_width * screen_height, 0xFF808080u);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(frontend_present(frame.data(), input));
}

TEST(record_ffmpeg, a_path_that_starts_with_a_dash_is_a_file)
{
    std::string dir = make_scratch_dir();
    std::filesystem::path cwd = std::filesystem::current_path();
    // Only a relative name can begin with a dash, so the test moves into the scratch directory and
    // goes back before removing it.
    std::filesystem::current_path(dir);
    stderr_capture cap;
    ASSERT_EQ(frontend_open("t", 1, true, "-y.mp4", false), 0);
    record_frames(2);
    EXPECT_EQ(frontend_close(), 0);
    EXPECT_EQ(cap.finish(), "");
    std::filesystem::current_path(cwd);
    EXPECT_GT(std::filesystem::file_size(dir + "/-y.mp4"), 0u);
    std::filesystem::remove_all(dir);
}

TEST(record_ffmpeg, an_output_ffmpeg_cannot_create_fails_the_run)
{
    std::string dir = make_scratch_dir();
    // One path lacks its parent directory, the other is itself a directory.
    const std::string targets[] = {dir + "/no/such/dir/x.mp4", dir};
    for (const std::string& target : targets) {
        stderr_capture cap;
        // Opening still succeeds; the failure shows in the result of frontend_close.
        ASSERT_EQ(frontend_open("t", 1, true, target.c_str(), false), 0);
        record_frames(3); // the run goes on
        EXPECT_EQ(frontend_close(), -1);
        std::string err = cap.finish();
        // ffmpeg's own complaint, then the run's line.
        const std::string line = "error: ffmpeg for --record exited with status ";
        // The last match is taken, and a position above 0 proves that other text came before it.
        // npos is also above 0, hence the separate check for it.
        size_t at = err.rfind(line);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_GT(at, 0u) << err;
        EXPECT_EQ(err.back(), '\n');
    }
    std::filesystem::remove_all(dir);
}

} // namespace
