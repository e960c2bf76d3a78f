// Runs the Zarvenhold program as a child process and collects what it
// writes to standard error.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

inline const std::string program = VX_ZARV2_PROGRAM;

struct run_result {
    int exit_code;  // -1 when the program did not exit normally
    std::string err;
};

// signal_after_ms > 0 sends SIGTERM that long after the start-up banner
// (and again never): the run is to end by itself. Counting from the banner
// rather than the spawn keeps a loaded machine's slow start-up from
// meeting the signal before the run's handler is in place. A run still going after timeout_ms
// is killed, and its result says so, so a hang fails the test instead of
// stopping the suite.
inline run_result run(const std::vector<std::string>& args, int signal_after_ms = 0, int timeout_ms = 120000) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    pid_t pid;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) std::abort();

    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    auto elapsed_ms = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
    };
    bool signalled = signal_after_ms <= 0, killed = false;
    int signal_at_ms = timeout_ms;  // set once the banner is seen
    run_result r{-1, ""};
    char chunk[4096];
    for (;;) {
        if (!signalled && signal_at_ms == timeout_ms && r.err.find("[varnixrecomp]") != std::string::npos)
            signal_at_ms = std::min(timeout_ms, elapsed_ms() + signal_after_ms);
        int wait_ms = (signalled ? timeout_ms : signal_at_ms) - elapsed_ms();
        pollfd readable{pipe_fds[0], POLLIN, 0};
        int ready = poll(&readable, 1, std::max(wait_ms, 0));
        if (ready > 0) {
            ssize_t got = read(pipe_fds[0], chunk, sizeof chunk);
            if (got <= 0) break;
            r.err.append(chunk, size_t(got));
        } else if (ready < 0 && errno != EINTR) {
            break;
        } else if (ready == 0 && !signalled && elapsed_ms() >= signal_at_ms && signal_at_ms < timeout_ms) {
            kill(pid, SIGTERM);
            signalled = true;
        } else if (ready == 0 && elapsed_ms() >= timeout_ms) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (killed) r.err += "[killed: still running after " + std::to_string(timeout_ms) + " ms]\n";
    return r;
}

// A complete Zarvenhold-named set of small files, with the given system
// ROM file contents and system Z80 ROM (HALT everywhere when none is given).
inline void write_zarv2_set(const std::string& dir, const std::vector<uint8_t>& system_rom_file,
                            const std::vector<uint8_t>& system_z80_rom = std::vector<uint8_t>(131072, 0x76)) {
    write_file(dir + "/w731-prog1.rom", pattern_bytes(0x100000, 1));
    write_file(dir + "/w731-prog2.rom", pattern_bytes(0x400000, 2));
    for (int k = 1; k <= 6; ++k) write_file(dir + "/w731-obj" + std::to_string(k) + ".rom", pattern_bytes(16, uint8_t(k)));
    write_file(dir + "/w731-text.rom", pattern_bytes(32, 7));
    write_file(dir + "/w731-sound.rom", pattern_bytes(16, 8));
    for (int k = 1; k <= 4; ++k) write_file(dir + "/w731-pcm" + std::to_string(k) + ".rom", pattern_bytes(8, uint8_t(k)));
    write_file(dir + "/sysbios-e2.rom", system_rom_file);
    write_file(dir + "/systext.rom", pattern_bytes(131072, 12));
    write_file(dir + "/syssound.rom", system_z80_rom);
    write_file(dir + "/sysshrink.rom", pattern_bytes(65536, 14));
}
