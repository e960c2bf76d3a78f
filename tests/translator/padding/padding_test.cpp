// Zero-filled padding behind a constant JMP: the translation is a chain of
// routines of bounded length, the large ones each alone in its file, every
// file of bounded size; run from routine to routine it gives what the
// interpreter gives over the same instructions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "case_fixture.h"
#include "compare_harness.h"
#include "device_doubles.h"
#include "flow_descriptor.h"
#include "runtime/cpu_state.h"
#include "runtime/scheduler.h"
#include "tools/translator/collect.h"

namespace {

constexpr uint32_t padding_start = 0x2000, padding_end = 0xE000;
constexpr int module_files = 8;

std::string generated(const char* suffix) { return std::string(VX_PADDING_GENERATED) + "/padding_module" + suffix; }

TEST(padding_translation, routines_are_bounded_and_large_ones_have_files_of_their_own) {
    std::ifstream map(generated("_map.txt"));
    ASSERT_TRUE(map) << generated("_map.txt");
    std::map<uint32_t, int> file_of;         // padding routines by root
    std::map<int, int> routines_in;          // routines per file
    std::string line;
    while (std::getline(map, line)) {
        if (line.rfind("rtn_", 0) != 0) continue;
        std::istringstream fields(line);
        std::string name;
        unsigned root = 0, file = 0, entries = 0, instructions = 0;
        fields >> name >> std::hex >> root >> std::dec >> file >> entries >> instructions;
        EXPECT_LE(instructions, max_routine_instructions) << line;
        routines_in[int(file)]++;
        if (root >= padding_start && root < padding_end) file_of[root] = int(file);
    }
    // The padding holds 12,288 instructions: six routines, one after the
    // other, each in a file that holds nothing else.
    ASSERT_EQ(file_of.size(), 6u);
    uint32_t expected = padding_start;
    for (auto [root, file] : file_of) {
        EXPECT_EQ(root, expected);
        expected += 4 * uint32_t(max_routine_instructions);
        EXPECT_EQ(routines_in[file], 1) << "file " << file;
    }
    for (int k = 0; k < module_files; k++) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d.cpp", k);
        struct stat st;
        ASSERT_EQ(stat(generated(suffix).c_str(), &st), 0) << suffix;
        EXPECT_LT(st.st_size, 1 << 20) << suffix;
    }
}

class padding_run : public ::testing::Test {
protected:
    static void SetUpTestSuite() { case_map_open(VX_PADDING_ROM_DIR, flow_descriptor); }
    static void TearDownTestSuite() { case_map_close(); }
    static void start_state() {
        compare_start_registers();
        compare_fill_ram();
        case_write_long(cpu_a[7], 0x10C000);  // where the final RTS returns
        cpu_pc = 0x1000;
        video_writes.clear();
    }
};

TEST_F(padding_run, the_chain_of_routines_matches_the_interpreter) {
    static compare_end native, interpreted;
    start_state();
    run_target_clock = INT64_MAX;
    int calls = 0;
    while (cpu_pc != 0x10C000 && calls < 20) {
        recompiled_routine* routine = find_routine(cpu_pc);
        ASSERT_NE(routine, nullptr) << std::hex << cpu_pc;
        routine();
        calls++;
    }
    compare_save(native);
    EXPECT_EQ(calls, 8);  // the JMP, six stretches of padding, the code after it
    EXPECT_EQ(native.cpu.native_instr_count, 1u + (padding_end - padding_start) / 4 + 2);
    EXPECT_EQ(native.cpu.cpu_d[0] & 0xFF, 9u);

    start_state();
    compare_interpret(native.cpu.native_instr_count);
    compare_save(interpreted);
    compare_expect_registers(native.cpu, interpreted.cpu, compare_pc);
    compare_expect_ram(native.ram, interpreted.ram);
    compare_expect_writes(native.writes, interpreted.writes);
    EXPECT_EQ(native.cpu.cpu_clock, interpreted.cpu.cpu_clock);
}

}  // namespace
