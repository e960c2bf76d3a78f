// The translator program itself: same inputs give the same bytes, files
// that do not change are not rewritten, and bad input fails with a line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/translator/translator.h"
#include "tests/portable.h"

namespace {

// Binary mode keeps line endings as they are, so equal strings mean equal files. A file that can't
// be opened gives an empty string, which would compare equal to another missing one.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string make_dir(const char* tag) { return portable_temp_dir((std::string("vxtranslate_") + tag).c_str()); }

// Runs the translator with the given extra arguments; its exit status and
// what it printed on stderr.
int translate(const std::vector<std::string>& args, std::string* errors = nullptr) {
    std::vector<std::string> argv{VX_FLOW_TRANSLATOR};
    argv.insert(argv.end(), args.begin(), args.end());
    portable_child child = portable_run(argv);
    // The text is replaced on each call, so a test can reuse one string and see just the latest
    // run's messages.
    if (errors) *errors = child.err;
    // A status outside 0 to 255 becomes -1, which matches none of the expected results 0, 1 and 2.
    return child.exit_code >= 0 && child.exit_code < 256 ? int(child.exit_code) : -1;
}

// The numbered suffixes must agree with the "--files 4" in base_args.
std::vector<std::string> module_files(const std::string& dir) {
    std::vector<std::string> files;
    for (const char* suffix : {"_00.cpp", "_01.cpp", "_02.cpp", "_03.cpp", "_table.cpp", "_map.txt"})
        files.push_back(dir + "/flow_module" + suffix);
    return files;
}

// The order matters: tests replace args[1], the ROM directory, and args[3], the roots file, by
// position.
std::vector<std::string> base_args(const std::string& out) {
    return {"--rom-path", VX_FLOW_ROM_DIR, "--roots", VX_FLOW_ROOTS, "--out", out, "--name", "flow_module",
            "--files", "4"};
}

TEST(translate_program, same_inputs_give_byte_identical_files) {
    std::string a = make_dir("a"), b = make_dir("b");
    ASSERT_EQ(translate(base_args(a)), 0);
    ASSERT_EQ(translate(base_args(b)), 0);
    // The third set comes from the build itself, so output that depended on the output directory
    // would show here too.
    std::vector<std::string> fa = module_files(a), fb = module_files(b), built = module_files(VX_FLOW_GENERATED);
    for (size_t k = 0; k < fa.size(); k++) {
        std::string text = slurp(fa[k]);
        // Without this check, files missing from every directory would pass as identical.
        EXPECT_FALSE(text.empty()) << fa[k];
        EXPECT_EQ(text, slurp(fb[k])) << fa[k];
        EXPECT_EQ(text, slurp(built[k])) << built[k];  // and the build's own run
    }
}

TEST(translate_program, unchanged_files_are_not_rewritten) {
    std::string dir = make_dir("keep");
    ASSERT_EQ(translate(base_args(dir)), 0);
    std::string table = dir + "/flow_module_table.cpp";
    // Put the file's time in the past; an unchanged run must leave it there.
    const auto past = std::filesystem::last_write_time(table) - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(table, past);
    ASSERT_EQ(translate(base_args(dir)), 0);
    EXPECT_EQ(std::filesystem::last_write_time(table), past);
}

// A rebuild after the roots file changed replaces the files it changes.
TEST(translate_program, changed_roots_replace_the_files_they_change) {
    std::string dir = make_dir("roots"), fresh = make_dir("fresh");
    std::string roots = dir + "/roots.txt";
    std::ifstream in(VX_FLOW_ROOTS);
    std::string line, first_half;
    for (int k = 0; k < 10 && std::getline(in, line); ++k) first_half += line + "\n";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // translator reads it.
    std::ofstream(roots, std::ios::binary) << first_half;
    std::vector<std::string> args = base_args(dir);
    args[3] = roots;
    ASSERT_EQ(translate(args), 0);
    std::string before = slurp(dir + "/flow_module_table.cpp");

    std::string errors;
    // The same directory now gets the full roots, over the files of the ten-line run.
    ASSERT_EQ(translate(base_args(dir), &errors), 0) << errors;
    EXPECT_EQ(errors.find("error"), std::string::npos) << errors;
    // A run into an empty directory gives the reference: stale parts of the earlier module would
    // make the two differ.
    ASSERT_EQ(translate(base_args(fresh)), 0);
    for (size_t k = 0; k < module_files(dir).size(); k++)
        EXPECT_EQ(slurp(module_files(dir)[k]), slurp(module_files(fresh)[k])) << module_files(dir)[k];
    // Shows that the shorter roots file really gave another table; otherwise the comparison above
    // would prove nothing.
    EXPECT_NE(slurp(dir + "/flow_module_table.cpp"), before);
}

TEST(translate_program, roots_past_32_bits_saturate_and_are_ignored_as_after_a_merge) {
    // A run's merge rewrites such a line as FFFFFFFF; both spellings must
    // give the module that the file without them gives.
    std::string plain = make_dir("plain"), wide = make_dir("wide");
    ASSERT_EQ(translate(base_args(plain)), 0);
    std::string roots = wide + "/wide_roots.txt";
    // The first line needs 33 bits and would turn into 2C0 if cut to 32. The second has 25 digits,
    // too many even for 64 bits. The third is the saturated form itself.
    std::ofstream(roots) << slurp(VX_FLOW_ROOTS) << "1000002C0\n123456789ABCDEF0123456789\nFFFFFFFF\n";
    std::vector<std::string> args = base_args(wide);
    args[3] = roots;
    std::string errors;
    ASSERT_EQ(translate(args, &errors), 0) << errors;
    std::vector<std::string> a = module_files(plain), b = module_files(wide);
    for (size_t k = 0; k < a.size(); k++) EXPECT_EQ(slurp(a[k]), slurp(b[k])) << a[k];
    std::filesystem::remove_all(plain);
    std::filesystem::remove_all(wide);
}

TEST(translate_program, failures_say_why) {
    std::string dir = make_dir("fail");
    std::string errors;
    std::vector<std::string> args = base_args(dir);
    args.push_back("--strict");
    // Every instruction has its translation, so strict mode passes.
    EXPECT_EQ(translate(args, &errors), 0) << errors;
    EXPECT_EQ(errors.find("error: no translation"), std::string::npos) << errors;

    std::string roots = dir + "/bad_roots.txt";
    // The bad line is the second one, so the message must carry the number 2 after the file name.
    std::ofstream(roots) << "001000\nnot-an-address\n";
    args = base_args(dir);
    args[3] = roots;
    EXPECT_EQ(translate(args, &errors), 1);
    EXPECT_NE(errors.find(roots + ":2: not an address"), std::string::npos) << errors;

    args = base_args(dir);
    // The directory doesn't exist, so the failure comes when the first ROM file is opened, and the
    // message must name its full path.
    args[1] = dir + "/no-such-dir";
    EXPECT_EQ(translate(args, &errors), 1);
    EXPECT_NE(errors.find("error: cannot open " + dir + "/no-such-dir/flow.bin"), std::string::npos) << errors;

    // Missing arguments are told apart from bad input by the status: 2 with the usage text here, 1
    // in the two cases above.
    EXPECT_EQ(translate({"--out", dir}, &errors), 2);
    EXPECT_NE(errors.find("usage: vxtranslate"), std::string::npos);
}

TEST(place_routines, large_routines_get_files_of_their_own_and_the_rest_stay_put) {
    // A routine of exactly large_routine_bytes already counts as large.
    const size_t small = 1000, large = large_routine_bytes;
    std::vector<uint32_t> roots;
    for (uint32_t k = 0; k < 200; k++) roots.push_back(0x1000 + 0x40 * k);
    const std::vector<size_t> all_small(roots.size(), small);
    // The placement without large routines is the baseline for checking what moves.
    const std::vector<int> plain = place_routines(roots, all_small, 8);

    struct placement_case {
        std::vector<size_t> large_ones;  // indexes of the large routines
        int files;
        const char* text;
    };
    const placement_case cases[] = {
        {{7}, 8, "one large routine"},
        {{3, 50, 51, 120}, 8, "four, some whose hashes meet"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 8, "more than the files: one is left to the others"},
        {{5}, 1, "a single file holds everything"},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<size_t> sizes = all_small;
        for (size_t k : c.large_ones) sizes[k] = large;
        const std::vector<int> placed = place_routines(roots, sizes, c.files);
        ASSERT_EQ(placed.size(), roots.size());
        // Counts large and small routines per file, which is enough to check both the separation
        // and the sharing.
        std::vector<int> large_in(size_t(c.files), 0), small_in(size_t(c.files), 0);
        for (size_t k = 0; k < roots.size(); k++) {
            ASSERT_GE(placed[k], 0);
            ASSERT_LT(placed[k], c.files);
            (sizes[k] == large ? large_in : small_in)[size_t(placed[k])]++;
        }
        int shared = 0;
        for (int f = 0; f < c.files; f++) {
            // With a single file there is nowhere to separate to, so large and small may meet
            // there.
            if (large_in[size_t(f)] && c.files > 1) {
                EXPECT_EQ(small_in[size_t(f)], 0) << "file " << f;
            }
            shared += large_in[size_t(f)] > 1;
        }
        // With fewer large routines than files, no two may share one. Ten large ones in eight
        // files must share, so that row is left out.
        if (int(c.large_ones.size()) < c.files) {
            EXPECT_EQ(shared, 0);
        }
        // The baseline was computed for eight files and says nothing about another number.
        if (c.files == 8) {
            // A small routine moves only when a large one took its file.
            for (size_t k = 0; k < roots.size(); k++) {
                if (sizes[k] == small && !large_in[size_t(plain[k])]) {
                    EXPECT_EQ(placed[k], plain[k]) << k;
                }
            }
        }
    }
    // Spread over the files by hash, and the same every time.
    std::vector<int> per_file(8, 0);
    for (int f : plain) per_file[size_t(f)]++;
    // 200 routines over 8 files average 25, so more than 10 in each allows for an uneven hash but
    // not for a nearly empty file.
    for (int n : per_file) EXPECT_GT(n, 10);
    EXPECT_EQ(place_routines(roots, all_small, 8), plain);
}

}  // namespace
