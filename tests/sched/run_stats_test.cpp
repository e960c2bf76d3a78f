#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/cpu_state.h"
#include "runtime/memory_map.h"
#include "runtime/run_stats.h"
#include "runtime/scheduler.h"

namespace {

struct run_stats_test : ::testing::Test {
    std::string dir;
    void SetUp() override {
        saved_bitmap = miss_bitmap;
        miss_bitmap = bitmap;
        memset(miss_bitmap, 0, miss_bitmap_bytes);
        miss_count = 0;
        memset(profile_table, 0, sizeof profile_table);
        program_bank_offset = 0;
        native_block_count = interp_instr_count = 0;
        native_instr_count = 0;
        verify_mode = 0;
        char templ[] = "/tmp/vx_stats_XXXXXX";
        dir = mkdtemp(templ);
    }
    void TearDown() override {
        miss_bitmap = saved_bitmap;
        std::system(("rm -rf " + dir).c_str());
    }
    uint8_t* saved_bitmap = nullptr;
    static inline uint8_t bitmap[miss_bitmap_bytes];
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(run_stats_test, record_miss_lists_each_slot_once) {
    const uint32_t pcs[] = {0x1000, 0x1000, 0x1001, 0xC200B8, 0xC000B8, 0x200100, 0x400000, 0x01000200, 0x0200};
    for (uint32_t pc : pcs) record_miss(pc);
    // bits 24-31 are dropped from the listed address but choose the same slot
    ASSERT_EQ(miss_count, 4u);
    EXPECT_EQ(miss_list[0], 0x1000u);
    EXPECT_EQ(miss_list[1], 0xC200B8u);
    EXPECT_EQ(miss_list[2], 0x200100u);
    EXPECT_EQ(miss_list[3], 0x000200u);

    program_bank_offset = 0x100000;
    record_miss(0x200200);
    EXPECT_EQ(miss_count, 4u);
}

TEST_F(run_stats_test, dump_misses_merges_with_the_old_file) {
    std::string path = dir + "/misses.txt";
    write(path, "1A0\n0x0001A0\nzz\n  2b4\n");
    record_miss(0x2B4);
    record_miss(0x300);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(path), "0001A0\n0002B4\n000300\n");
    EXPECT_EQ(err, "[exec] 2 new entry points; " + path + " now lists 3\n");
}

TEST_F(run_stats_test, dump_misses_reads_long_lines_in_pieces) {
    std::string path = dir + "/long.txt";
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

TEST_F(run_stats_test, failed_dump_keeps_the_old_file) {
    std::string path = dir + "/kept.txt";
    write(path, "000100\n");
    mkdir((path + ".new").c_str(), 0700);  // the new file cannot be created
    record_miss(0x200);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dump_misses(path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write " + path + "\n");
    EXPECT_EQ(read(path), "000100\n");
}

TEST_F(run_stats_test, statistics_lines) {
    native_block_count = 7;
    interp_instr_count = 1;
    native_instr_count = 3;
    record_miss(0x100);
    verify_mode = 1;
    testing::internal::CaptureStderr();
    print_run_statistics();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[verify] 0 blocks checked, 0 mismatches\n"
              "[exec] native blocks 7, interpreted instructions 1, 1 uncovered entry points\n"
              "[coverage] native instructions 3, interpreted 1, 75.000% native\n");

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
    profile_add(0x102, 4);  // same slot: 9 in all
    profile_add(0x104, 2);
    profile_add(0x106, 0);  // claims nothing that prints
    // the slot of 0x100 precedes that of 0x102 in table order
    ASSERT_LT((0x100u * 2481u) % profile_slots, (0x102u * 2481u) % profile_slots);
    // the instructions at those addresses, read through the memory map
    static uint8_t page[0x10000];
    const uint8_t code[] = {0x4E, 0x71, 0x70, 0xFF, 0x4E, 0xB9, 0x00, 0x12, 0x34, 0x56};
    memcpy(page + 0x100, code, sizeof code);
    uint8_t* saved_page = read_page_table[0];
    read_page_table[0] = page;
    setenv("VX_PROFILE", "", 1);
    testing::internal::CaptureStderr();
    print_run_statistics();
    unsetenv("VX_PROFILE");
    read_page_table[0] = saved_page;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(0, err.find("[exec]")),
              "[profile]          9 interpreted from $000100  nop\n"
              "[profile]          9 interpreted from $000102  moveq   #-$1, D0\n"
              "[profile]          2 interpreted from $000104  jsr     $123456.l\n");
}

TEST_F(run_stats_test, full_profile_table_drops_new_addresses) {
    for (uint32_t i = 0; i < profile_slots; i++) profile_add(i * 2 + 2, 1);
    profile_add(0x900000, 50);
    for (const profile_slot& slot : profile_table) EXPECT_NE(slot.pc, 0x900000u);
}

}  // namespace
