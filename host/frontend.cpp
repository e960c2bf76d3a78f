/*
 * Carries the frames and sound of a run to a window and audio device, to an ffmpeg process that
 * records video, and to a WAV file. frontend_open starts the encoder and then the window,
 * frontend_present and audio_out feed whichever outputs are open, and frontend_close finishes them
 * all and tells whether the files came out whole. The WAV file is opened separately by wav_open
 * but closed by frontend_close. Headless mode leaves out the window and device while both files
 * are still written. The state is held in file-level variables, so there is one session at a time.
 */
#include "host/frontend.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/sdl_host.h"
#include "runtime/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

int32_t headless_mode;
// Null unless a recording is running; record_stop closes it and then collects the encoder process.
FILE* record_pipe;
// Set by the first short write and reported only by record_stop, so a lost encoder does not
// interrupt the run.
bool record_write_failed;
FILE* wav_file;
std::string wav_path;
bool wav_failed; // reported; nothing more is appended
bool wav_full;   // warned; nothing more is appended
uint8_t audio_muted;
// Sample bytes counted into the file so far, without the header. It never exceeds wav_data_limit,
// which the unsigned subtractions from that limit depend on.
uint32_t wav_data_bytes;
bool host_open;

// The most sample data whose RIFF size (data + 36) still fits the header's
// 32 bits, in whole frames.
constexpr uint32_t wav_data_limit = (0xFFFFFFFFu - 36) & ~3u;

// The encoder's arguments before the output path.
const char* const record_args[] = {
    "ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra",
    "-s", nullptr /* size */, "-r", "59.185606", "-i", "-", "-vf", nullptr /* scale */,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18",
};
// These must stay the positions of the two nullptr slots above. An argument inserted before them
// shifts both, and a null left in the vector would end the argument list early.
constexpr int record_size_arg = 9;
constexpr int record_scale_arg = 15;
constexpr int record_arg_count = sizeof record_args / sizeof record_args[0];

#if defined(_WIN32)

HANDLE record_process;

// The length of -1 makes the count include the terminator, which the final resize takes off again.
// A failed conversion gives an empty string.
std::wstring widen(const char* s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

bool record_spawn(const char* const* argv)
{
    std::wstring cmd = widen(platform_command_line(argv).c_str());

    SECURITY_ATTRIBUTES sa = {};
    sa.nLength = sizeof sa;
    sa.bInheritHandle = TRUE;
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &sa, 0))
        return false;
    // Both ends were created inheritable. If the child held a copy of the write end, its input
    // would never end and record_wait would block forever.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = read_end;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may modify the command line, so it gets the string's own writable buffer.
    BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The child has its own copy. With this one closed, writes fail once the encoder is gone
    // instead of filling a pipe nobody reads.
    CloseHandle(read_end);
    if (!ok) {
        CloseHandle(write_end);
        return false;
    }
    CloseHandle(pi.hThread);
    record_process = pi.hProcess;
    // On success the descriptor owns the handle, and the stream then owns the descriptor. So the
    // failure path closes exactly one of them: the descriptor if there is one, otherwise the
    // handle.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_BINARY);
    record_pipe = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!record_pipe) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(write_end);
        // The write end is closed by now, so the encoder sees the end of its input and can exit.
        WaitForSingleObject(record_process, INFINITE);
        CloseHandle(record_process);
        record_process = nullptr;
        return false;
    }
    return true;
}

// False when the encoder failed; `why` then says how.
bool record_wait(char* why, size_t size)
{
    WaitForSingleObject(record_process, INFINITE);
    DWORD code = 0;
    BOOL known = GetExitCodeProcess(record_process, &code);
    CloseHandle(record_process);
    record_process = nullptr;
    if (!known) {
        std::snprintf(why, size, "ended with an unknown status");
        return false;
    }
    if (code == 0)
        return true;
    // Codes from 0xC0000000 up are NTSTATUS errors, which are recognisable in hexadecimal: an
    // access violation reads C0000005.
    if (code >= 0xC0000000ul)
        std::snprintf(why, size, "ended with exception %08lX", static_cast<unsigned long>(code));
    else
        std::snprintf(why, size, "exited with status %lu", static_cast<unsigned long>(code));
    return false;
}

#else

pid_t record_pid = -1;

int wait_child(pid_t pid)
{
    int status = 0;
    // A signal may interrupt the wait, which is then repeated; any other error returns -1, which
    // record_wait reports as an unknown status.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool record_spawn(const char* const* argv)
{
    // A recording whose encoder has gone away must not end the run.
    std::signal(SIGPIPE, SIG_IGN);

    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Only the child's copy of the read end survives the exec.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The write end must not reach the encoder either, or its input would never end.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored signal stays ignored across exec, so the child gets the default action for
    // SIGPIPE back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Once the parent's copy is closed, the encoder holds the only read end, and writing after its
    // exit fails with EPIPE.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return false;
    }
    record_pipe = fdopen(fds[1], "wb");
    if (!record_pipe) {
        // Closing comes before waiting: the encoder exits only after its input has ended.
        close(fds[1]);
        wait_child(pid);
        return false;
    }
    record_pid = pid;
    return true;
}

// False when the encoder failed; `why` then says how.
bool record_wait(char* why, size_t size)
{
    int status = wait_child(record_pid);
    record_pid = -1;
    if (status == -1)
        std::snprintf(why, size, "ended with an unknown status");
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    else if (WIFEXITED(status))
        std::snprintf(why, size, "exited with status %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::snprintf(why, size, "was killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
        std::snprintf(why, size, "ended with status %d", status);
    return false;
}

#endif

std::string record_output_argument(const char* path)
{
    // ffmpeg takes a leading "-" for an option and "name:" before the first
    // separator for a protocol ("pipe:1", "a:b.mp4"); "./" makes either a
    // plain file name in the current directory.
    const char* colon = std::strchr(path, ':');
    const char* separator = std::strpbrk(path, "/\\");
    // A colon after the first separator, as in "dir/a:b.mp4", is part of a file name and needs no
    // prefix.
    bool protocol_like = colon && (!separator || colon < separator);
#if defined(_WIN32)
    // Setting bit 0x20 folds upper case to lower, so "C:" and "c:" both count as drives.
    if (colon == path + 1 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z'))
        protocol_like = false; // a drive letter
#endif
    if (path[0] == '-' || protocol_like)
        return std::string("./") + path;
    return path;
}

// Started from an argument vector: the output path reaches the encoder as
// one argument that no shell ever sees, whatever characters it holds.
bool record_start(const char* path)
{
    char size[32], scale[64];
    std::snprintf(size, sizeof size, "%dx%d", screen_width, screen_height);
    std::snprintf(scale, sizeof scale, "scale=%d:%d:flags=neighbor", screen_width * 2, screen_height * 2);
    // Two entries more than the fixed arguments: the output path and the terminating null.
    const char* argv[record_arg_count + 2];
    for (int i = 0; i < record_arg_count; ++i)
        argv[i] = record_args[i];
    argv[record_size_arg] = size;
    argv[record_scale_arg] = scale;
    // argv points into this string and the buffers above, so they have to live until record_spawn
    // returns.
    std::string output = record_output_argument(path);
    argv[record_arg_count] = output.c_str();
    argv[record_arg_count + 1] = nullptr;
    record_write_failed = false;
    return record_spawn(argv);
}

void record_frame(const uint32_t* pixels)
{
    // Once the encoder has stopped reading, later frames cannot reach it.
    if (!record_write_failed && std::fwrite(pixels, 1, frame_buffer_bytes, record_pipe) != frame_buffer_bytes)
        record_write_failed = true;
}

// False, after one line saying so, when the recording failed.
bool record_stop()
{
    // No recording counts as success, so callers need not check whether one was started.
    if (!record_pipe)
        return true;
    // The encoder sees the end of its input only once the pipe is closed.
    bool delivered = std::fclose(record_pipe) == 0 && !record_write_failed;
    record_pipe = nullptr;
    char why[96];
    // The exit status is reported first because it says more than a short write does; the second
    // message covers an encoder that exited normally without taking all frames.
    if (!record_wait(why, sizeof why)) {
        std::fprintf(stderr, "error: ffmpeg for --record %s\n", why);
        return false;
    }
    if (!delivered) {
        std::fprintf(stderr, "error: ffmpeg for --record stopped reading frames before the run ended\n");
        return false;
    }
    return true;
}

void put_le32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void put_le16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

bool wav_write_header(FILE* f, uint32_t data_bytes)
{
    uint8_t h[44];
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const int at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            h[at[i] + j] = static_cast<uint8_t>(tags[i][j]);
    // The RIFF size counts everything after its own field: the 44 header bytes less 8, plus the
    // data.
    put_le32(h + 4, data_bytes + 36);
    // A 16-byte format chunk: PCM, two channels, 55555 frames a second, 4 bytes per frame and so
    // 222220 bytes a second, 16 bits per sample.
    put_le32(h + 16, 16);
    put_le16(h + 20, 1);
    put_le16(h + 22, 2);
    put_le32(h + 24, 55555);
    put_le32(h + 28, 55555 * 4);
    put_le16(h + 32, 4);
    put_le16(h + 34, 16);
    put_le32(h + 40, data_bytes);
    return std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

void wav_fail()
{
    if (!wav_failed)
        std::fprintf(stderr, "error: cannot write %s\n", wav_path.c_str());
    wav_failed = true;
}

void wav_append(const audio_frame* frames, uint64_t count)
{
    // Room is counted in frames of 4 bytes. Whatever exceeds it is cut off, so the header's sizes
    // cannot wrap.
    uint64_t room = (wav_data_limit - wav_data_bytes) / 4;
    uint64_t take = count < room ? count : room;
    static uint8_t bytes[4096 * 4];
    uint64_t done = 0;
    while (done < take) {
        uint64_t n = take - done;
        if (n > sizeof bytes / 4)
            n = sizeof bytes / 4;
        for (uint64_t i = 0; i < n; ++i) {
            audio_frame fr = frames[done + i];
            // The low half of a frame is the first channel, the high half the second: 0x00020001
            // is written as 01 00 02 00.
            put_le16(bytes + 4 * i, static_cast<uint16_t>(fr));
            put_le16(bytes + 4 * i + 2, static_cast<uint16_t>(fr >> 16));
        }
        // A block counts only when written whole. After a failure wav_close takes the size from
        // the file instead.
        if (std::fwrite(bytes, 1, static_cast<size_t>(4 * n), wav_file) != 4 * n) {
            wav_fail();
            return;
        }
        wav_data_bytes += static_cast<uint32_t>(4 * n);
        done += n;
    }
    if (take < count) {
        wav_full = true;
        std::fprintf(stderr, "warning: %s has reached the 4 GiB a WAV file can hold; the rest of the sound is not written\n",
                     wav_path.c_str());
    }
}

// Patches the sizes and closes the file; false after the error line.
bool wav_close()
{
    // After a failure the file may end inside a frame, which the rounding leaves out: 1051 bytes
    // less 44 is 1007, recorded as 1004.
    uint32_t data = wav_data_bytes;
    uint64_t size;
    // After a failed write the header tells what did reach the file.
    if (wav_failed && platform_file_size(wav_file, &size) && size >= 44)
        data = size - 44 < wav_data_limit ? static_cast<uint32_t>(size - 44) & ~3u : wav_data_limit;
    bool ok = std::fseek(wav_file, 0, SEEK_SET) == 0 && wav_write_header(wav_file, data);
    if (std::fclose(wav_file) != 0)
        ok = false;
    wav_file = nullptr;
    if (!ok)
        wav_fail();
    return !wav_failed;
}

} // namespace

int frontend_open(const char* title, int32_t scale, bool headless, const char* record_path, bool fullscreen)
{
    headless_mode = headless ? 1 : 0;
    audio_muted = 0;
    if (record_path && !record_start(record_path)) {
        std::fprintf(stderr, "error: cannot start ffmpeg for --record\n");
        return -1;
    }
    if (headless_mode)
        return 0;
    if (host_init(title, scale, fullscreen ? 1 : 0) != 0) {
        // The encoder is already running at this point; this ends its input and collects the
        // process.
        record_stop();
        return -1;
    }
    host_open = true;
    return 0;
}

bool frontend_present(const uint32_t* pixels, uint8_t* input)
{
    // Without pixels nothing is recorded, but an open window is still polled below. In headless
    // mode input is left untouched.
    if (pixels && record_pipe)
        record_frame(pixels);
    if (headless_mode || !host_open)
        return true;
    return host_poll_and_present(pixels, input);
}

void frontend_mute()
{
    // Silences the device only; the WAV file still receives the sound. The next frontend_open
    // clears it.
    audio_muted = 1;
}

int wav_open(const char* path)
{
    FILE* f = platform_fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    // Unbuffered: each block is one write, so a failure shows at once and
    // nothing waits in a buffer when the sizes are patched.
    std::setvbuf(f, nullptr, _IONBF, 0);
    wav_file = f;
    wav_path = path;
    wav_data_bytes = 0;
    wav_failed = false;
    wav_full = false;
    // Reserves the 44 bytes with a data size of 0; wav_close writes the real sizes over them.
    if (!wav_write_header(wav_file, 0)) {
        wav_fail();
        std::fclose(wav_file);
        wav_file = nullptr;
        return -1;
    }
    return 0;
}

void wav_skip_for_test(uint32_t bytes)
{
    // Clamped to the limit so that a test can bring the file close to full without writing
    // gigabytes. The skipped bytes count as data.
    if (bytes > wav_data_limit - wav_data_bytes)
        bytes = wav_data_limit - wav_data_bytes;
    // Relative seeks of at most 1 GiB: a long is 32 bits on Windows.
    for (uint32_t left = bytes; left > 0;) {
        uint32_t step = left < (1u << 30) ? left : (1u << 30);
        std::fseek(wav_file, static_cast<long>(step), SEEK_CUR);
        left -= step;
    }
    wav_data_bytes += bytes;
}

void audio_out(const audio_frame* frames, uint64_t count)
{
    if (wav_file && !wav_failed && !wav_full)
        wav_append(frames, count);
    if (headless_mode || audio_muted || !host_open)
        return;
    // The device takes blocks of a signed 32-bit frame count.
    constexpr uint64_t slice = 1u << 20;
    uint64_t done = 0;
    // The body runs at least once, so a count of 0 still makes one call with 0 frames. A count of
    // 2500000 goes out as 1048576, 1048576 and 402848.
    do {
        uint64_t n = count - done < slice ? count - done : slice;
        host_queue_audio(frames + done, static_cast<int32_t>(n));
        done += n;
    } while (done < count);
}

int frontend_close()
{
    // Every step runs even when an earlier one failed, and the failures are combined into the
    // result. Each step clears its own state, so a second call finds nothing to do and returns 0.
    bool ok = record_stop();
    if (wav_file && !wav_close())
        ok = false;
    if (host_open) {
        host_shutdown();
        host_open = false;
    }
    return ok ? 0 : -1;
}
