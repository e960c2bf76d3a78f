// Runs one 68000 test program of the test ROM set on the whole board, in
// this process, and compares the result block it leaves in work RAM with
// the program's expected values (for the C programs the same C compiled for
// this machine).
//
//     vx_cart_cpu_results ROM_DIR EXPECTED_TXT FRAMES [runtime options...]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "recompiled/testcart/testcart_descriptor.h"
#include "runtime/memory_map.h"
#include "runtime/runtime_main.h"

// The table and its count are only declared here; another object in the link defines them, and
// main passes both to runtime_main unchanged.
extern const entry_point entry_point_table[];
extern const uint64_t entry_count;

namespace {

// The block holds the magic at +0, the count at +4, the checksum at +8 and the values from +16;
// the word at +12 is not read here.
constexpr uint32_t result_block = 0x10E000;
constexpr uint32_t result_magic = 0x52534C54;  // "RSLT"
// 16 header bytes plus 1020 values of 4 bytes make exactly 4096 bytes.
constexpr uint32_t max_values = 1020;

uint32_t peek32(uint32_t address) { return uint32_t{peek16(address)} << 16 | peek16(address + 2); }

bool read_expected(const char* path, std::vector<uint32_t>& values) {
    FILE* f = fopen(path, "r");
    if (!f) return false;
    unsigned v;
    while (fscanf(f, "%x", &v) == 1) values.push_back(v);
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s ROM_DIR EXPECTED_TXT FRAMES [options...]\n", argv[0]);
        return 2;
    }
    std::vector<uint32_t> expected;
    // An empty list has to be refused, because a block with count 0 and checksum 0 would otherwise
    // match it.
    if (!read_expected(argv[2], expected) || expected.empty()) {
        fprintf(stderr, "FAIL: no expected values in %s\n", argv[2]);
        return 1;
    }

    // These are named strings so that data() yields writable char pointers that stay valid during
    // the runtime_main call.
    std::string prog = "cpu_results";
    std::string rom_flag = "--rom-path", headless = "--headless", frames_flag = "--frames";
    std::vector<char*> args{prog.data(), rom_flag.data(), argv[1], headless.data(), frames_flag.data(), argv[3]};
    for (int i = 4; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    int rc = runtime_main(int(args.size() - 1), args.data(), &testcart_descriptor, entry_point_table, entry_count);
    if (rc != 0) {
        fprintf(stderr, "FAIL: runtime_main returned %d\n", rc);
        return 1;
    }

    int failures = 0;
    auto fail = [&](const char* what, uint32_t got, uint32_t want) {
        fprintf(stderr, "FAIL: %s: got %08" PRIX32 ", expected %08" PRIX32 "\n", what, got, want);
        failures++;
    };
    uint32_t magic = peek32(result_block);
    if (magic != result_magic) {
        fail("result block magic", magic, result_magic);
        return 1;
    }
    uint32_t count = peek32(result_block + 4);
    if (count != expected.size()) fail("count", count, uint32_t(expected.size()));
    // A count above the limit ends the run before the values are compared one by one.
    if (count > max_values) return 1;
    uint32_t checksum = 0;
    // Rotating left by one before each XOR makes the order count: 1 then 2 gives 0, while 2 then 1
    // gives 5.
    for (uint32_t v : expected) checksum = (checksum << 1 | checksum >> 31) ^ v;
    uint32_t stored = peek32(result_block + 8);
    if (stored != checksum) fail("checksum", stored, checksum);
    for (uint32_t i = 0; i < count && i < expected.size(); i++) {
        uint32_t got = peek32(result_block + 16 + 4 * i);
        if (got != expected[i]) {
            char what[32];
            snprintf(what, sizeof what, "value %" PRIu32, i);
            fail(what, got, expected[i]);
        }
    }
    if (failures) return 1;
    printf("%" PRIu32 " values as expected, checksum %08" PRIX32 "\n", count, checksum);
    return 0;
}
