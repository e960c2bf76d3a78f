// What the tests need of the operating system that POSIX and Windows do
// differently: scratch directories, environment variables, local time and
// child processes. Paths and arguments are UTF-8 on both.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

// A new, empty directory under the system's temporary directory.
inline std::string portable_temp_dir(const char* tag)
{
    static unsigned serial;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
#if defined(_WIN32)
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = std::string(tag) + "-" + std::to_string(pid) + "-" + std::to_string(serial++) + "-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec))
            return (base / name).generic_string();
    }
    std::abort();
}

// Sets an environment variable; null removes it.
inline void portable_setenv(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The path list separator of PATH.
#if defined(_WIN32)
constexpr char portable_path_separator = ';';
#else
constexpr char portable_path_separator = ':';
#endif

inline std::tm portable_localtime(std::time_t t)
{
    std::tm out{};
#if defined(_WIN32)
    localtime_s(&out, &t);
#else
    localtime_r(&t, &out);
#endif
    return out;
}

struct portable_child {
    // The exit code; on POSIX -1 when a signal ended it. On Windows a crash
    // ends the process with its exception code (0xC0000005 and so on).
    int64_t exit_code = -1;
    int signal = 0; // POSIX: the signal that ended it
    std::string err; // everything it wrote on standard error
    bool killed = false; // still running at the time limit
};

#if defined(_WIN32)
inline std::wstring portable_widen(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

#endif

// Runs argv[0] (a path, or on Windows also a name found on PATH) with the
// given arguments, its standard output discarded and its standard error
// collected. stop_after_ms > 0 asks the child to stop that long after the
// start, or when `stop_after_text` is given, after that text first shows on
// its standard error; once: SIGTERM on POSIX, a console break event on
// Windows. A child still running after timeout_ms (> 0) is killed and
// `killed` says so, so a hang fails the test instead of stopping the suite.
inline portable_child portable_run(const std::vector<std::string>& argv, int stop_after_ms = 0, int timeout_ms = 0,
                                   const char* stop_after_text = nullptr)
{
    portable_child r;
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    auto elapsed_ms = [&] {
        return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
    };
    const int64_t forever = int64_t(1) << 40;
    const int64_t limit = timeout_ms > 0 ? timeout_ms : forever;
    // When the stop is due: known at once, or once the text has shown.
    int64_t stop_at = stop_after_ms <= 0 ? forever : stop_after_text ? -1 : stop_after_ms;
    auto see_text = [&] {
        if (stop_at < 0 && r.err.find(stop_after_text) != std::string::npos)
            stop_at = elapsed_ms() + stop_after_ms;
    };
#if defined(_WIN32)
    std::vector<const char*> words;
    for (const std::string& a : argv)
        words.push_back(a.c_str());
    words.push_back(nullptr);
    std::wstring cmd = portable_widen(platform_command_line(words.data()));
    SECURITY_ATTRIBUTES sa = {};
    sa.nLength = sizeof sa;
    sa.bInheritHandle = TRUE;
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &sa, 0))
        std::abort();
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                  nullptr);
    HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                 nullptr);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = null_out;
    si.hStdError = write_end;
    PROCESS_INFORMATION pi = {};
    // Its own process group, so that a break event reaches it alone.
    BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                             &si, &pi);
    CloseHandle(write_end);
    CloseHandle(null_out);
    CloseHandle(null_in);
    if (!ok)
        std::abort();
    std::mutex lock;
    std::thread reader([&] {
        char chunk[4096];
        DWORD got;
        while (ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> hold(lock);
            r.err.append(chunk, got);
            see_text();
        }
    });
    bool stopped = false;
    while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT) {
        int64_t due;
        {
            std::lock_guard<std::mutex> hold(lock);
            due = stop_at;
        }
        if (!stopped && due >= 0 && elapsed_ms() >= due) {
            stopped = true;
            if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId))
                TerminateProcess(pi.hProcess, 0xDEAD); // never left running: the exit code tells
        }
        if (elapsed_ms() >= limit) {
            TerminateProcess(pi.hProcess, 0xDEAD);
            r.killed = true;
        }
    }
    reader.join();
    CloseHandle(read_end);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    r.exit_code = code;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
#else
    std::vector<char*> words;
    std::vector<std::string> copy = argv;
    for (std::string& w : copy)
        words.push_back(w.data());
    words.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid;
    int spawned = posix_spawnp(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
        std::abort();

    bool stopped = false;
    char chunk[4096];
    for (;;) {
        see_text();
        int64_t next = stopped || stop_at < 0 ? limit : std::min(limit, stop_at);
        pollfd readable{fds[0], POLLIN, 0};
        int ready = poll(&readable, 1, int(std::clamp<int64_t>(next - elapsed_ms(), 0, 1 << 30)));
        if (ready > 0) {
            ssize_t got = read(fds[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            r.err.append(chunk, size_t(got));
        } else if (ready < 0 && errno != EINTR) {
            break;
        } else if (ready == 0 && !stopped && stop_at >= 0 && elapsed_ms() >= stop_at) {
            kill(pid, SIGTERM);
            stopped = true;
        } else if (ready == 0 && elapsed_ms() >= limit) {
            kill(pid, SIGKILL);
            r.killed = true;
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
#endif
    return r;
}

// Whether this runs under wine rather than on Windows itself.
inline bool portable_under_wine()
{
#if defined(_WIN32)
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Whether portable_run's stop request can reach a child: a console event
// needs a console that the child shares, and wine delivers none.
inline bool portable_stop_reaches_children()
{
#if defined(_WIN32)
    return !portable_under_wine() && GetConsoleWindow() != nullptr;
#else
    return true;
#endif
}

// The path of the running test program, for tests that run it again as a
// child.
inline std::string portable_self_path()
{
#if defined(_WIN32)
    std::wstring w(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, w.data(), DWORD(w.size()));
    w.resize(n);
    int len = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), len, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
#else
    return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

// Sends what is written to file descriptor 2 into a file until finish(),
// which returns it byte for byte (no newline translation on Windows).
struct portable_stderr_capture {
    int saved = -1;
    std::string dir;
    portable_stderr_capture()
    {
        dir = portable_temp_dir("vx_stderr");
        std::FILE* sink = std::fopen((dir + "/err").c_str(), "wb");
        if (!sink)
            std::abort();
        std::fflush(stderr);
#if defined(_WIN32)
        saved = _dup(2);
        _dup2(_fileno(sink), 2);
        _setmode(2, _O_BINARY);
#else
        saved = dup(2);
        dup2(fileno(sink), 2);
#endif
        std::fclose(sink);
    }
    std::string finish()
    {
        std::string text;
        if (saved < 0)
            return text;
        std::fflush(stderr);
#if defined(_WIN32)
        _dup2(saved, 2);
        _close(saved);
#else
        dup2(saved, 2);
        close(saved);
#endif
        saved = -1;
        if (std::FILE* f = std::fopen((dir + "/err").c_str(), "rb")) {
            char chunk[4096];
            size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
                text.append(chunk, got);
            std::fclose(f);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        return text;
    }
    ~portable_stderr_capture() { finish(); }
};
