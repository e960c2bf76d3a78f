/*
 * Checks the execution counters, the list of missed entry points and the profile table, both as
 * printed to standard error and as merged into a file. All of this is global state, so the fixture
 * clears it before each test and supplies a temporary directory; a test then records misses or
 * profile counts, calls the dump or the print function and compares the whole output. The dump
 * tests cover odd input, failed writes, links, special files and several processes merging into
 * one file at once. Those processes come from fork on POSIX, and on Windows from running the test
 * program again.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"
#include "tests/portable.h"

namespace {

struct run_stats_test : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // The runtime reaches its bitmap through a pointer, so the test can swap in a buffer of
        // its own. The old pointer is saved before it is overwritten and put back in TearDown.
        saved_bitmap = miss_bitmap;
        miss_bitmap = bitmap;
        // The buffer is static and outlives each test, so marks left by an earlier one have to be
        // cleared here along with the list.
        memset(miss_bitmap, 0, miss_bitmap_bytes);
        miss_count = 0;
        memset(profile_table, 0, sizeof profile_table);
        program_bank_offset = 0;
        native_block_count = interp_instr_count = 0;
        native_instr_count = 0;
        verify_mode = 0;
        dir = portable_temp_dir("vx_stats");
    }
    void TearDown() override {
        miss_bitmap = saved_bitmap;
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    uint8_t* saved_bitmap = nullptr;
    static inline uint8_t bitmap[miss_bitmap_bytes];
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next line runs.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // The names in a directory, sorted.
    static std::vector<std::string> entries(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
        // A directory iterator gives no particular order, so the names are sorted to compare with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // After concurrent dumps: the file's own 000002 and `count` addresses
    // 000004, 000006, ... all there, sorted, and no temporary or lock left.
    void expect_sorted_union(const std::string& path, int count, int round) {
        std::string expected = "000002\n";
        char line[16];
        for (int k = 0; k < count; ++k) {
            // Each line is six digits and a newline. With a count of 300 the last address is 4 + 2
            // * 299 = 602, written as 00025A.
            snprintf(line, sizeof line, "%06X\n", 4 + 2 * k);
            expected += line;
        }
        std::string got = read(path);
        // Comparing inside ASSERT_TRUE keeps both long texts out of the message and shows line
        // counts instead. A fatal failure returns only from this helper, so callers check
        // HasFatalFailure themselves.
        ASSERT_TRUE(got == expected) << "round " << round << ": " << std::count(got.begin(), got.end(), '\n')
                                     << " lines where the sorted union has " << count + 1;
        ASSERT_EQ(entries(dir), (std::vector<std::string>{"shared.txt"})) << "round " << round;
    }
};

TEST_F(run_stats_test, record_miss_lists_each_slot_once) {
    // Nine addresses give four entries. The second 0x1000 is a repeat, 0x1001 is odd, 0xC000B8
    // shares the slot of 0xC200B8, 0x400000 is not listed, and 0x01000200 is listed as 0x000200,
    // which makes the final 0x0200 a repeat.
    const uint32_t pcs[] = {0x1000, 0x1000, 0x1001, 0xC200B8, 0xC000B8, 0x200100, 0x400000, 0x01000200, 0x0200};
    for (uint32_t pc : pcs) record_miss(pc);
    // bits 24-31 are dropped from the listed address but choose the same slot
    ASSERT_EQ(miss_count, 4u);
    EXPECT_EQ(miss_list[0], 0x1000u);
    EXPECT_EQ(miss_list[1], 0xC200B8u);
    EXPECT_EQ(miss_list[2], 0x200100u);
    EXPECT_EQ(miss_list[3], 0x000200u);

    // 0x200200 has not been recorded before, so the unchanged count comes from the bank offset and
    // not from a repeat.
    program_bank_offset = 0x100000;
    record_miss(0x200200);
    EXPECT_EQ(miss_count, 4u);
}

TEST_F(run_stats_test, dump_misses_merges_with_the_old_file) {
    std::string path = dir + "/misses.txt";
    // The first two lines are one address in two spellings, zz is no number and is skipped, and
    // the last has leading blanks and lower-case digits.
    write(path, "1A0\n0x0001A0\nzz\n  2b4\n");
    record_miss(0x2B4);
    record_miss(0x300);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(path), "0001A0\n0002B4\n000300\n");
    // The first number counts the misses recorded in this run, not the lines added: 2B4 was
    // already in the file, yet it is one of the 2. The second number is the size of the merged
    // list.
    EXPECT_EQ(err, "[exec] 2 new entry points; " + path + " now lists 3\n");
}

TEST_F(run_stats_test, dump_misses_reads_long_lines_in_pieces) {
    std::string path = dir + "/long.txt";
    // The first piece ends after 63 characters, so exactly that many ones make ABC start the next
    // piece. With fewer, some of the letters would belong to the first number.
    write(path, std::string(63, '1') + "ABC\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), 0);
    testing::internal::GetCapturedStderr();
    // strtoul saturates the first piece; the rest of the line is its own piece
    EXPECT_EQ(read(path), "000ABC\nFFFFFFFF\n");
}

TEST_F(run_stats_test, dump_misses_without_file_or_misses_creates_an_empty_file) {
    std::string path = dir + "/new.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[exec] 0 new entry points; " + path + " now lists 0\n");
    EXPECT_EQ(read(path), "");
}

TEST_F(run_stats_test, dump_misses_saturates_numbers_past_32_bits) {
    std::string path = dir + "/wide.txt";
    // The first number needs 33 bits. Cutting it to 32 would list 0002C0, a plausible but wrong
    // address. Both wide numbers saturate to the same value and so leave a single line.
    write(path, "1000002C0\n300\n123456789ABCDEF0123456789\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(path), "000300\nFFFFFFFF\n");
}

// File-size limits, modes, owners, FIFOs, symbolic links and fork: POSIX
// only.
#if !defined(_WIN32)
TEST_F(run_stats_test, failed_dump_keeps_the_old_file_and_leaves_nothing_behind) {
    std::string path = dir + "/kept.txt";
    write(path, "000100\n");
    // These are 4096 addresses; at seven bytes a line they would need 28,672 bytes, far beyond the
    // limit set below.
    for (uint32_t a = 0x1000; a < 0x3000; a += 2) record_miss(a);
    // The new file's writes fail past 4 KB, as on a full disk.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again afterwards.
    small.rlim_cur = 4096;
    // By default this signal ends the process. When it is ignored, the write past the limit
    // returns an error that the dump can handle.
    void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStderr();
    int32_t result = dump_misses(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    // The limit is lifted before the expectations, so that it cannot cut short what the test
    // itself writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "error: cannot write " + path + "\n");
    EXPECT_EQ(read(path), "000100\n");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(run_stats_test, dump_misses_writes_through_links_and_keeps_mode_and_owner) {
    std::string real_dir = dir + "/real", link_dir = dir + "/links";
    mkdir(real_dir.c_str(), 0755);
    mkdir(link_dir.c_str(), 0755);
    std::string target = real_dir + "/roots.txt";
    write(target, "000100\n");
    // A mode unlike the one a new file usually gets, so that a replacement file with default
    // permissions would show.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    bool as_root = geteuid() == 0;
    if (as_root) {
        // Changing the owner needs root, so the owner is set and checked only then; the mode is
        // checked for every user.
        ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
    }
    // A chain of two links, the second one relative.
    ASSERT_EQ(symlink("../real/roots.txt", (link_dir + "/second").c_str()), 0);
    // The first link is absolute and leads to the second, whose relative target counts from the
    // links directory, so the chain ends at real/roots.txt.
    ASSERT_EQ(symlink((link_dir + "/second").c_str(), (link_dir + "/first").c_str()), 0);
    // And one to a file that does not exist yet.
    ASSERT_EQ(symlink("../real/new.txt", (link_dir + "/dangling").c_str()), 0);
    record_miss(0x200);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses((link_dir + "/first").c_str()), 0);
    // The first dump does not use up the list, so the same miss is written to this file too.
    EXPECT_EQ(dump_misses((link_dir + "/dangling").c_str()), 0);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(read(target), "000100\n000200\n");
    EXPECT_EQ(read(real_dir + "/new.txt"), "000200\n");
    struct stat info;
    // lstat looks at the link itself where stat would follow it. A dump that moved its new file
    // over the link would leave a regular file here.
    ASSERT_EQ(lstat((link_dir + "/first").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(lstat((link_dir + "/dangling").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (as_root) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 5678u);
    }
    // The new file was made in the target's directory and nothing stays behind.
    EXPECT_EQ(entries(real_dir), (std::vector<std::string>{"new.txt", "roots.txt"}));
    EXPECT_EQ(entries(link_dir), (std::vector<std::string>{"dangling", "first", "second"}));
}

TEST_F(run_stats_test, dump_misses_leaves_a_file_it_may_not_write_alone) {
    // Only root can play another user, and root may write anything.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    std::string path = dir + "/theirs.txt";
    write(path, "000100\n");
    // The file belongs to root, and other users may only read it.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // the directory would allow the move
    record_miss(0x200);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int err = open("/dev/null", O_WRONLY);
        dup2(err, 2);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Status 3 tells a failed setup from status 1, a dump that did not refuse.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // _exit ends the child without running the test program's exit handlers or flushing output
        // buffers copied from the parent.
        _exit(dump_misses(path.c_str()) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read(path), "000100\n");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A file replaced by the child would belong to the child's user.
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"theirs.txt"}));
}

TEST_F(run_stats_test, dump_misses_leaves_what_is_not_a_regular_file_alone) {
    std::string fifo = dir + "/fifo", sub = dir + "/sub", link = dir + "/link", loop = dir + "/loop";
    // A plain open of a FIFO waits for the other end, so a dump that opened it that way would hang
    // here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    // This link points to itself, so following it never reaches a file.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    record_miss(0x200);
    for (const std::string& path : {fifo, sub, link, loop}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(dump_misses(path.c_str()), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write " + path + "\n");
    }
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(lstat(sub.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"fifo", "link", "loop", "sub"}));

    // An empty name names nothing, and touches nothing in the current directory.
    write(dir + "/.lock", "");
    // The lock is named after the path with .lock added, so an empty path would mean .lock in the
    // current directory. The test moves to a directory that holds such a file, and moves back
    // before it looks whether the file is still there.
    std::filesystem::path saved_directory = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(""), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write \n");
    std::filesystem::current_path(saved_directory);
    EXPECT_TRUE(std::filesystem::exists(dir + "/.lock"));
    std::filesystem::remove(dir + "/.lock");

    // A file that happens to have the lock's name is not a lock, and stays.
    std::string path = dir + "/misses.txt";
    write(path, "000100\n");
    write(path + ".lock", "notes\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write " + path + "\n");
    EXPECT_EQ(read(path), "000100\n");
    EXPECT_EQ(read(path + ".lock"), "notes\n");
}

TEST_F(run_stats_test, concurrent_dumps_to_one_file_give_the_union) {
    // Each process adds addresses of its own, interleaved with the others'
    // and with the file's, so a lost or unsorted merge shows.
    constexpr int processes = 6, rounds = 25, per_process = 50;
    for (int round = 0; round < rounds; ++round) {
        std::string path = dir + "/shared.txt";
        write(path, "000002\n");
        // The pipe is a starting gate. Nobody writes to it: a read returns 0 only when every copy
        // of the write end is closed, which happens when the parent closes the last one.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Each child inherits the write end. A copy left open would keep all the children
                // waiting for ever.
                close(go[1]);
                char byte;
                if (::read(go[0], &byte, 1) != 0) _exit(3);  // wait until every child is ready
                // fork gave the child its own copy of the list, so the parent's stays as it was.
                // Process 1 with k = 2 adds 4 + 2 * 13 = 30, or 00001E. Together the six shares
                // cover 4 to 602 without a gap or a repeat.
                miss_count = 0;
                for (int k = 0; k < per_process; ++k) miss_list[miss_count++] = uint32_t(4 + 2 * (k * processes + p));
                int err = open("/dev/null", O_WRONLY);
                dup2(err, 2);
                _exit(dump_misses(path.c_str()) == 0 ? 0 : 2);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);  // all start at once
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A non-fatal check, so the loop goes on and waits for the remaining children too.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        expect_sorted_union(path, processes * per_process, round);
        // Stops after the first bad round, since the helper's fatal failure does not end this
        // function.
        if (HasFatalFailure()) return;
    }
}

#else

// Windows has no fork: the test program runs again for each process, with
// the file and its share on the command line after the test's own flags.
TEST_F(run_stats_test, DISABLED_one_of_the_concurrent_dumps) {
    const std::vector<std::string> args = testing::internal::GetArgvs();
    ASSERT_GE(args.size(), 3u);
    // The starting test puts the path, the process number and the number of processes last, so
    // they are counted from the end, whatever flags come before them.
    const std::string path = args[args.size() - 3];
    const int p = std::atoi(args[args.size() - 2].c_str()), processes = std::atoi(args.back().c_str());
    miss_count = 0;
    // The 50 has to equal per_process in the test that starts this one, which expects that many
    // addresses from each process.
    for (int k = 0; k < 50; ++k) miss_list[miss_count++] = uint32_t(4 + 2 * (k * processes + p));
    // Exits from inside the test, so that the status the starter receives is the result of the
    // dump.
    std::exit(dump_misses(path.c_str()) == 0 ? 0 : 2);
}

TEST_F(run_stats_test, concurrent_dumps_to_one_file_give_the_union) {
    // Each process adds addresses of its own, interleaved with the others'
    // and with the file's, so a lost or unsorted merge shows. They start
    // together, from threads.
    constexpr int processes = 6, rounds = 4, per_process = 50;
    for (int round = 0; round < rounds; ++round) {
        std::string path = dir + "/shared.txt";
        write(path, "000002\n");
        std::vector<std::thread> starters;
        // The initial -1 counts as a failure if no exit code is ever stored.
        std::vector<int64_t> codes(processes, -1);
        for (int p = 0; p < processes; ++p)
            starters.emplace_back([&, p] {
                // Each thread has its own copy of p and writes only its own element, so no lock is
                // needed. The extra flag is required because tests with the DISABLED_ prefix are
                // otherwise skipped, and the filter limits the run to that one test.
                codes[p] = portable_run({portable_self_path(), "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=run_stats_test.DISABLED_one_of_the_concurrent_dumps", path,
                                         std::to_string(p), std::to_string(processes)},
                                        0, 60000)
                               .exit_code;
            });
        // The threads use locals of this round by reference, and the codes are complete only after
        // every join.
        for (std::thread& t : starters) t.join();
        for (int p = 0; p < processes; ++p) EXPECT_EQ(codes[p], 0) << "round " << round << " process " << p;
        expect_sorted_union(path, processes * per_process, round);
        if (HasFatalFailure()) return;
    }
}

#endif

TEST_F(run_stats_test, statistics_lines) {
    native_block_count = 7;
    interp_instr_count = 1;
    // The share is taken over instructions, 3 / (3 + 1) = 75%; the 7 native blocks do not enter
    // into it.
    native_instr_count = 3;
    record_miss(0x100);
    verify_mode = 1;
    testing::internal::CaptureStderr();
    print_run_statistics();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[verify] 0 blocks checked, 0 mismatches\n"
              "[exec] native blocks 7, interpreted instructions 1, 1 uncovered entry points\n"
              "[coverage] native instructions 3, interpreted 1, 75.000% native\n");

    // With no instructions at all there is no share to compute, and the coverage line is left out.
    // The missed entry point from above is still counted.
    native_instr_count = interp_instr_count = 0;
    verify_mode = 0;
    testing::internal::CaptureStderr();
    print_run_statistics();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[exec] native blocks 7, interpreted instructions 0, 1 uncovered entry points\n");
}

TEST_F(run_stats_test, profile_prints_largest_first_and_ties_in_table_order) {
    profile_add(0x102, 5);
    profile_add(0x100, 9);
    // 5 + 4 ties with the 9 of 0x100, so the order of these two depends on their slots alone,
    // although 0x102 was added first.
    profile_add(0x102, 4);  // same slot: 9 in all
    profile_add(0x104, 2);
    profile_add(0x106, 0);  // claims nothing that prints
    // the slot of 0x100 precedes that of 0x102 in table order
    ASSERT_LT((0x100u * 2481u) % profile_slots, (0x102u * 2481u) % profile_slots);
    // the instructions at those addresses, read through the memory map
    static uint8_t page[0x10000];
    const uint8_t code[] = {0x4E, 0x71, 0x70, 0xFF, 0x4E, 0xB9, 0x00, 0x12, 0x34, 0x56};
    // Placed at offset 0x100, so that the code lines up with the profiled addresses.
    memcpy(page + 0x100, code, sizeof code);
    uint8_t* saved_page = read_page_table[0];
    read_page_table[0] = page;
    // The variable is set for this one call, because other tests compare the complete output
    // without a profile.
    portable_setenv("VX_PROFILE", "1");
    testing::internal::CaptureStderr();
    print_run_statistics();
    portable_setenv("VX_PROFILE", nullptr);
    // The page table is global, so the old entry returns before anything is checked.
    read_page_table[0] = saved_page;
    std::string err = testing::internal::GetCapturedStderr();
    // Only the text before the counters is compared.
    EXPECT_EQ(err.substr(0, err.find("[exec]")),
              "[profile]          9 interpreted from $000100  nop\n"
              "[profile]          9 interpreted from $000102  moveq   #-$1, D0\n"
              "[profile]          2 interpreted from $000104  jsr     $123456.l\n");
}

TEST_F(run_stats_test, full_profile_table_drops_new_addresses) {
    // One distinct address for each slot, starting at 2 because 0 is what cleared slots hold.
    for (uint32_t i = 0; i < profile_slots; i++) profile_add(i * 2 + 2, 1);
    // The new address has a far larger count than the others, yet it must not push any of them
    // out.
    profile_add(0x900000, 50);
    for (const profile_slot& slot : profile_table) EXPECT_NE(slot.pc, 0x900000u);
}

}  // namespace
