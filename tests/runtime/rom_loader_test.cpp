/*
 * A small invented game set and system files of realistic size are written to a scratch directory,
 * loaded with load_rom_set, and the resulting memory, return value and error text are compared
 * with values built from the same bytes. The fixture starts a test with a complete set; a test
 * then removes, resizes or replaces files and loads again through load() or load_from(). Both
 * release the previous rom_set first, and TearDown releases the last one. The tests towards the
 * end call load_file and byteswap16 on their own, without a descriptor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/rom_loader.h"
#include "test_support.h"

// A huge allocation must come back as null under the address sanitizer
// too, as it does from the C allocator.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Follows the specific errors when a base file is missing or does not fit. A system ROM that is
// too short and a missing sample end the load without it.
const char missing_line[] = "error: missing ROM files; see docs/running.md for the expected set\n";

// A piece reads as name, offset in the file, offset in the region, length and whether to swap:
// p1.rom gives 8 bytes from offset 2. The program region has 32 bytes and the sprite region 16. In
// the name pairs, the first eight are sprites, the ninth holds the text and Z80 files, and samples
// follow. A null name ends a list; never.rom is not among the files written, so trying to open it
// would show up as an error line.
const game_descriptor test_set = {
    "test",
    "Test",
    32,
    {
        {"p1.rom", 2, 0, 8, 1},
        {"p2.rom", 0, 16, 6, 0},
        {nullptr, 0, 0, 0, 0},
        {"never.rom", 0, 0, 0, 0},  // behind the end of the list
    },
    16,
    {
        {"s1e.rom", "s1o.rom"},
        {"s2e.rom", "s2o.rom"},
        {nullptr, "never.rom"},
        {"never.rom", "never.rom"},
        {},
        {},
        {},
        {},
        {"text.rom", "z80.rom"},
        {"pcm1.rom", "pcm2.rom"},
        {"pcm3.rom", nullptr},
        {"never.rom", "never.rom"},
        {},
    },
};

// The files of a complete set, by name. p1.rom is longer than its piece.
std::map<std::string, std::vector<uint8_t>> game_files() {
    // The two sprite pairs hold 4 + 4 and 2 + 2 bytes, 12 of the 16 in their region. The empty
    // pcm2.rom is a valid sample and must not end the sample list.
    return {
        {"p1.rom", pattern_bytes(12, 1)}, {"p2.rom", pattern_bytes(6, 2)},  {"s1e.rom", pattern_bytes(4, 3)},
        {"s1o.rom", pattern_bytes(4, 4)}, {"s2e.rom", pattern_bytes(2, 5)}, {"s2o.rom", pattern_bytes(2, 6)},
        {"text.rom", pattern_bytes(3, 7)}, {"z80.rom", pattern_bytes(5, 8)}, {"pcm1.rom", pattern_bytes(7, 9)},
        {"pcm2.rom", {}},                 {"pcm3.rom", pattern_bytes(9, 10)},
    };
}

// 131072 is 128 KB and 65536 is 64 KB, the least the loader accepts for these files. They cannot
// be shrunk to speed up the tests.
std::map<std::string, std::vector<uint8_t>> system_files() {
    return {
        {"sysbios-e2.rom", pattern_bytes(131072, 11)},
        {"systext.rom", pattern_bytes(131072, 12)},
        {"syssound.rom", pattern_bytes(131072, 13)},
        {"sysshrink.rom", pattern_bytes(65536, 14)},
    };
}

// Works on an empty or partly filled set, since free() ignores null. The reset at the end matters
// just as much: the set is released again by the next load and by TearDown, and stale pointers
// would then be freed twice.
void free_set(rom_set& set) {
    for (uint8_t* p : {set.program_region, set.system_rom, set.system_text_rom, set.system_z80_rom,
                       set.shrink_table, set.sprite_region, set.game_text_rom, set.game_z80_rom})
        std::free(p);
    for (uint8_t* p : set.sample_roms) std::free(p);
    set = rom_set{};
}

// The pointer must have at least size readable bytes behind it; vector equality then compares
// length and contents at once.
std::vector<uint8_t> image(const uint8_t* data, uint64_t size) { return std::vector<uint8_t>(data, data + size); }

struct load_result {
    int result;
    std::string err;
};

class rom_loader_test : public ::testing::Test {
protected:
    // Some tests also call this themselves to get a complete set in a new directory for the next
    // case of a table.
    void SetUp() override {
        root = make_temp_dir();
        game = root + "/game";
        sys = root + "/sys";
        std::filesystem::create_directory(game);
        std::filesystem::create_directory(sys);
        for (auto& [name, bytes] : game_files()) write_file(game + "/" + name, bytes);
        for (auto& [name, bytes] : system_files()) write_file(sys + "/" + name, bytes);
    }
    // May run twice in a row: the second time the set is empty and remove_all finds nothing at
    // root, which is no error.
    void TearDown() override {
        free_set(set);
        std::filesystem::remove_all(root);
    }
    load_result load(const game_descriptor& d = test_set, const char* bios = "sysbios-e2.rom") {
        return load_from(game, sys, d, bios);
    }
    load_result load_from(const std::string& g, const std::string& s, const game_descriptor& d = test_set,
                          const char* bios = "sysbios-e2.rom") {
        // Without this, a second load in the same test would lose the earlier buffers, and after a
        // failed load their pointers could pass for newly loaded data.
        free_set(set);
        load_result r{};
        r.err = capture_stderr([&] { r.result = load_rom_set(d, g.c_str(), s.c_str(), bios, set); });
        return r;
    }
    // A failed load must not hand out part of a set, even when many files were read before the one
    // that failed.
    void expect_nothing_loaded() {
        EXPECT_EQ(set.program_region, nullptr);
        EXPECT_EQ(set.system_rom, nullptr);
        EXPECT_EQ(set.sprite_region, nullptr);
        EXPECT_EQ(set.sample_count, 0);
    }
    std::string root, game, sys;
    rom_set set{};
};

TEST_F(rom_loader_test, a_complete_set_is_laid_out_for_the_board) {
    load_result r = load();
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "");

    // Program region: p1's bytes 2 to 9, word-swapped, at 0; p2's first six
    // bytes as they are at 16; zeros elsewhere.
    std::vector<uint8_t> p1 = pattern_bytes(12, 1), p2 = pattern_bytes(6, 2);
    std::vector<uint8_t> program(32, 0);
    // k ^ 1 exchanges the places within each pair: k = 0 puts file byte 2 at index 1, and k = 1
    // puts file byte 3 at index 0.
    for (int k = 0; k < 8; ++k) program[size_t(k ^ 1)] = p1[size_t(2 + k)];
    for (int k = 0; k < 6; ++k) program[size_t(16 + k)] = p2[size_t(k)];
    EXPECT_EQ(set.program_size, 32u);
    EXPECT_EQ(image(set.program_region, 32), program);

    // Sprite region: each pair byte-interleaved, the pairs one after the other.
    std::vector<uint8_t> s1e = pattern_bytes(4, 3), s1o = pattern_bytes(4, 4);
    std::vector<uint8_t> s2e = pattern_bytes(2, 5), s2o = pattern_bytes(2, 6);
    // The pairs fill 8 + 4 = 12 bytes; the four left over in the region must read as zero.
    std::vector<uint8_t> sprites = {s1e[0], s1o[0], s1e[1], s1o[1], s1e[2], s1o[2], s1e[3], s1o[3],
                                    s2e[0], s2o[0], s2e[1], s2o[1], 0,      0,      0,      0};
    EXPECT_EQ(set.sprite_size, 16u);
    EXPECT_EQ(image(set.sprite_region, 16), sprites);

    // The system ROM arrives in the 68000's byte order.
    std::vector<uint8_t> bios = pattern_bytes(131072, 11);
    ASSERT_EQ(set.system_rom_file_size, 131072u);
    for (size_t k = 0; k < 131072; k += 2) std::swap(bios[k], bios[k + 1]);
    EXPECT_EQ(image(set.system_rom, 131072), bios);

    // Unlike the system ROM, these files keep the byte order they have on disk.
    EXPECT_EQ(image(set.system_text_rom, 131072), pattern_bytes(131072, 12));
    EXPECT_EQ(image(set.system_z80_rom, 131072), pattern_bytes(131072, 13));
    EXPECT_EQ(image(set.shrink_table, 65536), pattern_bytes(65536, 14));
    EXPECT_EQ(image(set.game_text_rom, set.game_text_size), pattern_bytes(3, 7));
    EXPECT_EQ(image(set.game_z80_rom, set.game_z80_size), pattern_bytes(5, 8));

    // Samples in name order up to the first null name; an empty one counts.
    ASSERT_EQ(set.sample_count, 3);
    EXPECT_EQ(image(set.sample_roms[0], set.sample_sizes[0]), pattern_bytes(7, 9));
    EXPECT_EQ(set.sample_sizes[1], 0u);
    // An empty file still gets a pointer, which tells an empty sample from a slot without one.
    EXPECT_NE(set.sample_roms[1], nullptr);
    EXPECT_EQ(image(set.sample_roms[2], set.sample_sizes[2]), pattern_bytes(9, 10));
    // The null name behind pcm3.rom ends the list, so the slot stays empty.
    EXPECT_EQ(set.sample_roms[3], nullptr);
}

// The load goes on after a failure so that one run reports as many files as it can. The order of
// the lines is fixed: program, the four system files, sprites, game text and game Z80. Removing
// syssound.rom and p1.rom therefore names p1.rom first.
TEST_F(rom_loader_test, every_missing_base_file_is_named_in_load_order) {
    struct missing_case {
        std::vector<std::string> removed;  // "g:" game directory, "s:" system directory
        std::vector<std::string> lines;    // the cannot-open lines, paths relative to root
    };
    const std::vector<missing_case> cases = {
        {{"g:p1.rom"}, {"game/p1.rom"}},
        {{"g:p2.rom"}, {"game/p2.rom"}},
        {{"s:sysbios-e2.rom"}, {"sys/sysbios-e2.rom"}},
        {{"s:systext.rom"}, {"sys/systext.rom"}},
        {{"s:syssound.rom"}, {"sys/syssound.rom"}},
        {{"s:sysshrink.rom"}, {"sys/sysshrink.rom"}},
        {{"g:s1e.rom"}, {"game/s1e.rom"}},
        {{"g:s1o.rom"}, {"game/s1o.rom"}},
        {{"g:s2o.rom"}, {"game/s2o.rom"}},
        {{"g:text.rom"}, {"game/text.rom"}},
        {{"g:z80.rom"}, {"game/z80.rom"}},
        {{"s:syssound.rom", "g:p1.rom"}, {"game/p1.rom", "sys/syssound.rom"}},
        // Both files of a pair are tried; the first failing piece or pair ends
        // its region, so p2 and the second pair are not tried.
        {{"g:p1.rom", "g:p2.rom", "g:s1e.rom", "g:s1o.rom", "g:s2e.rom", "g:s2o.rom", "g:text.rom", "g:z80.rom",
          "s:sysbios-e2.rom", "s:systext.rom", "s:syssound.rom", "s:sysshrink.rom"},
         {"game/p1.rom", "sys/sysbios-e2.rom", "sys/systext.rom", "sys/syssound.rom", "sys/sysshrink.rom",
          "game/s1e.rom", "game/s1o.rom", "game/text.rom", "game/z80.rom"}},
    };
    for (const missing_case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        // The removals are not undone, so each case needs a complete set of its own.
        SetUp();
        // The first letter picks the directory and substr(2) drops the "g:" or "s:" in front of
        // the name.
        for (const std::string& r : c.removed)
            std::filesystem::remove((r[0] == 'g' ? game : sys) + "/" + r.substr(2));
        load_result r = load();
        std::string expected;
        for (const std::string& l : c.lines) expected += "error: cannot open " + root + "/" + l + "\n";
        EXPECT_EQ(r.result, 1);
        // The closing line appears once, however many files are missing.
        EXPECT_EQ(r.err, expected + missing_line);
        expect_nothing_loaded();
        TearDown();
    }
}

// p1.rom is read from offset 2 for 8 bytes and so needs 10: 9 is refused and 10 accepted. A 3-byte
// s2o.rom beside the 2-byte s2e.rom opens well but does not match, so the closing line stands
// alone. Files longer than needed are no error.
TEST_F(rom_loader_test, files_that_do_not_fit_the_layout) {
    struct fit_case {
        const char* name;
        std::string dir_file;  // "g:" or "s:" and the file to rewrite
        size_t size;
        std::string err;
    };
    const std::vector<fit_case> cases = {
        {"program piece one byte short", "g:p1.rom", 9,
         std::string("error: p1.rom is smaller than the layout expects\n") + missing_line},
        {"program piece exactly as long as it needs", "g:p1.rom", 10, ""},
        {"sprite pair of unequal sizes", "g:s2o.rom", 3, missing_line},
        {"sprite pairs overflowing the region", "g:s2o.rom", 5, missing_line},
        {"short system text ROM", "s:systext.rom", 131071,
         std::string("error: systext.rom is smaller than the layout expects\n") + missing_line},
        {"short system Z80 ROM", "s:syssound.rom", 131071,
         std::string("error: syssound.rom is smaller than the layout expects\n") + missing_line},
        {"short shrink table", "s:sysshrink.rom", 65535,
         std::string("error: sysshrink.rom is smaller than the layout expects\n") + missing_line},
        {"longer system files are accepted", "s:systext.rom", 131073, ""},
        {"empty game text ROM", "g:text.rom", 0,
         std::string("error: text.rom is smaller than the layout expects\n") + missing_line},
        {"empty game Z80 ROM", "g:z80.rom", 0,
         std::string("error: z80.rom is smaller than the layout expects\n") + missing_line},
        {"system ROM of 0 bytes", "s:sysbios-e2.rom", 0, "error: sysbios-e2.rom is not a 128 KB system ROM\n"},
        {"system ROM of 131,070 bytes", "s:sysbios-e2.rom", 131070,
         "error: sysbios-e2.rom is not a 128 KB system ROM\n"},
        {"system ROM of 131,072 bytes", "s:sysbios-e2.rom", 131072, ""},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (c.dir_file[0] == 'g' ? game : sys) + "/" + c.dir_file.substr(2);
        write_file(path, pattern_bytes(c.size, 99));
        load_result r = load();
        // An empty err stands for a load that succeeds, so the table needs no column for the
        // result.
        EXPECT_EQ(r.result, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.err, c.err);
        if (r.result != 0) expect_nothing_loaded();
        // Torn down before it is set up again, so that the rewritten file cannot reach the next
        // case. The set made after the last case is removed by the fixture.
        TearDown();
        SetUp();
    }
}

// The file itself is long enough here; a piece that would run past the end of the region gets the
// same message as a short file.
TEST_F(rom_loader_test, a_piece_that_the_region_cannot_hold) {
    game_descriptor d = test_set;
    d.pieces[1].dst_offset = 27;  // 27 + 6 > 32
    load_result r = load(d);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, std::string("error: p2.rom is smaller than the layout expects\n") + missing_line);

    d.pieces[1].dst_offset = 26;  // ends exactly at the region's end
    r = load(d);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(image(set.program_region + 26, 6), pattern_bytes(6, 2));
}

TEST_F(rom_loader_test, only_the_first_128_kb_of_a_larger_system_rom_are_swapped) {
    std::vector<uint8_t> bios = pattern_bytes(262144, 21);
    write_file(sys + "/other-bios.rom", bios);
    load_result r = load(test_set, "other-bios.rom");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(set.system_rom_file_size, 262144u);
    // The expected image is swapped in its first half alone; the second 128 KB must arrive in file
    // order.
    for (size_t k = 0; k < 131072; k += 2) std::swap(bios[k], bios[k + 1]);
    EXPECT_EQ(image(set.system_rom, 262144), bios);
}

// The cannot-open lines give the joined path, but this one gives just the name that was passed in.
TEST_F(rom_loader_test, the_short_system_rom_line_names_the_file_alone) {
    write_file(sys + "/small.rom", pattern_bytes(100, 1));
    load_result r = load(test_set, "small.rom");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "error: small.rom is not a 128 KB system ROM\n");
}

// The base files are complete, so they have been read by the time the sample fails, and still
// nothing may remain in the set.
TEST_F(rom_loader_test, a_missing_sample_rom_ends_the_run_without_the_missing_rom_line) {
    std::filesystem::remove(game + "/pcm2.rom");
    load_result r = load();
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "error: cannot open " + game + "/pcm2.rom\n");
    expect_nothing_loaded();
}

// With the game directory given for both, all the system files are missing and each is named
// before the closing line.
TEST_F(rom_loader_test, system_files_come_from_the_system_directory) {
    load_result r = load_from(game, game);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "error: cannot open " + game + "/sysbios-e2.rom\nerror: cannot open " + game +
                         "/systext.rom\nerror: cannot open " + game + "/syssound.rom\nerror: cannot open " + game +
                         "/sysshrink.rom\n" + missing_line);
}

// The loader joins directory and name with a slash without looking at the end of the directory.
// The file system takes `//` as one separator, so loading works and the doubled slash shows only
// in the error line.
TEST_F(rom_loader_test, a_directory_ending_in_a_slash_gets_a_second_one) {
    load_result r = load_from(game + "/", sys + "/");
    EXPECT_EQ(r.result, 0);
    std::filesystem::remove(game + "/z80.rom");
    r = load_from(game + "/", sys + "/");
    EXPECT_EQ(r.err, "error: cannot open " + game + "//z80.rom\n" + missing_line);
}

TEST_F(rom_loader_test, a_directory_in_place_of_a_file_cannot_be_opened) {
    std::filesystem::remove(sys + "/systext.rom");
    std::filesystem::create_directory(sys + "/systext.rom");
    std::filesystem::remove(game + "/pcm1.rom");
    std::filesystem::create_directory(game + "/pcm1.rom");
    load_result r = load();
    EXPECT_EQ(r.result, 1);
    // pcm1.rom is just as unusable but is not mentioned: samples are tried only once the base
    // files are complete.
    EXPECT_EQ(r.err, "error: cannot open " + sys + "/systext.rom\n" + missing_line);

    // With the text file repaired, the second load gets as far as the samples and reports the
    // other directory.
    std::filesystem::remove(sys + "/systext.rom");
    write_file(sys + "/systext.rom", pattern_bytes(131072, 1));
    r = load();
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.err, "error: cannot open " + game + "/pcm1.rom\n");
}

TEST_F(rom_loader_test, load_file_reads_a_file_whole) {
    write_file(game + "/empty.rom", std::vector<uint8_t>{});
    // A value that no file here has, so a size of 0 afterwards proves that load_file wrote it. The
    // caller owns the returned buffer and releases it with free().
    uint64_t size = 77;
    uint8_t* data = load_file(game.c_str(), "empty.rom", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(data);

    data = load_file(game.c_str(), "p1.rom", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(image(data, size), pattern_bytes(12, 1));
    std::free(data);

    std::string err = capture_stderr([&] { data = load_file(game.c_str(), "nothing.rom", &size); });
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(err, "error: cannot open " + game + "/nothing.rom\n");
}

TEST_F(rom_loader_test, a_path_too_long_for_its_buffer_is_not_cut_and_opened) {
    // The joined path, cut to 1,023 characters, would name this file.
    std::string target = root + "/";
    while (target.size() < 1023 - 5) target += "./";
    // The loop adds "./" two characters at a time and may end one past 1,018, so the path is cut
    // to that length. If the cut leaves a dot at the end, it becomes a slash, so that x.rom still
    // starts a new component. 1,018 + 5 gives 1,023.
    target.resize(1023 - 5);
    if (target.back() == '.') target.back() = '/';
    target += "x.rom";
    ASSERT_EQ(target.size(), 1023u);
    write_file(root + "/x.rom", pattern_bytes(4, 1));
    // The shortened path has to lead to a real file. Otherwise the load would fail anyway and the
    // null below would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(target));

    // The joined path starts with target and goes on with `yz/p1.rom`. Its first 1,023 characters
    // name the existing x.rom, so opening the cut path would return the wrong file instead of
    // null; the error line does show the cut form.
    std::string directory = target + "yz";
    uint64_t size = 0;
    uint8_t* data = nullptr;
    std::string err = capture_stderr([&] { data = load_file(directory.c_str(), "p1.rom", &size); });
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(err, "error: cannot open " + target + "\n");
}

TEST_F(rom_loader_test, a_file_too_large_for_memory_ends_the_run) {
    std::string path = game + "/huge.rom";
    write_file(path, std::vector<uint8_t>{});
    // Sparse: takes no disk space, but no allocation can hold it.
    std::error_code resized;
    // 1 << 42 bytes are 4 TB. Not every file system allows a file of that size, so a refusal skips
    // the test.
    std::filesystem::resize_file(path, uint64_t(1) << 42, resized);
    if (resized) GTEST_SKIP() << "no sparse file of 4 TB here";
    // load_file ends the process here, so EXPECT_EXIT runs it in a child and checks the exit code.
    // The pattern wants the message as the last line but allows other output before it, such as a
    // sanitizer's warning about the allocation.
    EXPECT_EXIT(
        {
            uint64_t size = 0;
            load_file(game.c_str(), "huge.rom", &size);
        },
        ::testing::ExitedWithCode(1), "(^|\n)error: out of memory\n$");
}

// The count is in bytes and may be odd; a last byte without a partner keeps its place, as the 5 in
// {1, 2, 3, 4, 5} does.
TEST(byteswap16, swaps_whole_words_only) {
    struct swap_case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2}, {2, 1}},
        {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}},
        {{1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}},
    };
    for (swap_case& c : cases) {
        std::vector<uint8_t> data = c.in;
        data.push_back(0xEE);  // a byte behind the count stays
        // Passes the size of the input without the added byte, so a swap that rounded an odd count
        // up would move 0xEE and fail the comparison.
        byteswap16(data.data(), c.in.size());
        std::vector<uint8_t> expected = c.out;
        expected.push_back(0xEE);
        EXPECT_EQ(data, expected);
    }
}

}  // namespace
