// C programs compiled for the 68000 and run in the interpreter give the
// result of the same C compiled for the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "m68k/interp/interp.h"
#include "m68k_program_images.h"
#include "runtime/memory_map.h"

namespace host_crc32 {
#include "programs/crc32.c"
}
namespace host_sort {
#include "programs/sort.c"
}
namespace host_sieve {
#include "programs/sieve.c"
}
namespace host_recursion {
#include "programs/recursion.c"
}
namespace host_int64 {
#include "programs/int64.c"
}
namespace host_dispatch {
#include "programs/dispatch.c"
}

namespace {

uint8_t ram[1 << 24];

inline uint32_t rd16(uint32_t a) {
    a &= 0xFFFFFE;
    return uint32_t(ram[a]) << 8 | ram[a + 1];
}
inline void wr16(uint32_t a, uint32_t v) {
    a &= 0xFFFFFE;
    ram[a] = uint8_t(v >> 8);
    ram[a + 1] = uint8_t(v);
}

constexpr uint32_t load_address = 0x400, result_address = 0x300;

struct run_result {
    uint32_t value;
    bool stopped;
    int64_t clocks;
};

run_result run_image(const program_image& image) {
    std::memset(ram, 0, sizeof ram);
    std::memcpy(ram + load_address, image.data, image.size);
    interp_init();
    interp_set_cpu_type(interp_cpu_68000);
    interp_set_reg(interp_reg_sr, 0x2700);
    interp_set_reg(15, 0x100000);
    interp_set_reg(interp_reg_usp, 0);
    interp_set_reg(interp_reg_pc, load_address);
    interp_clear_stopped();
    interp_set_irq(0);
    int64_t clocks = 0;
    while (!interp_is_stopped() && clocks < 4000000000LL) clocks += interp_execute(100000);
    const uint32_t value = rd16(result_address) << 16 | rd16(result_address + 2);
    return {value, interp_is_stopped() != 0, clocks};
}

uint32_t host_result(const std::string& name) {
    if (name == "crc32") return host_crc32::compute();
    if (name == "sort") return host_sort::compute();
    if (name == "sieve") return host_sieve::compute();
    if (name == "recursion") return host_recursion::compute();
    if (name == "int64") return host_int64::compute();
    if (name == "dispatch") return host_dispatch::compute();
    ADD_FAILURE() << "no host oracle for " << name;
    return 0;
}

}  // namespace

uint32_t interp_read8(uint32_t a) { return ram[a & 0xFFFFFF]; }
uint32_t interp_read16(uint32_t a) { return rd16(a); }
uint32_t interp_read32(uint32_t a) { return rd16(a) << 16 | rd16(a + 2); }
uint32_t interp_read32_pcrel(uint32_t a) { return interp_read32(a); }
void interp_write8(uint32_t a, uint32_t v) { ram[a & 0xFFFFFF] = uint8_t(v); }
void interp_write16(uint32_t a, uint32_t v) { wr16(a, v); }
void interp_write32(uint32_t a, uint32_t v) {
    wr16(a, v >> 16);
    wr16(a + 2, v);
}
uint32_t interp_fetch16(uint32_t a) { return rd16(a); }
uint32_t interp_fetch32(uint32_t a) { return interp_read32(a); }

TEST(programs, give_the_host_result) {
    for (const program_image& image : program_images) {
        const std::string full = image.name;
        const std::string name = full.substr(0, full.rfind('_'));
        SCOPED_TRACE(full);
        const run_result r = run_image(image);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.value, host_result(name)) << std::hex << r.value;
        std::printf("%-14s %10lld clocks\n", image.name, (long long)r.clocks);
    }
}
