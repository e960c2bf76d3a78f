// C programs compiled for the 68000 and run in the interpreter give the
// result of the same C compiled for the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "m68k/interp/interp.h"
#include "program_host.h"

namespace {

// stopped tells a program that halted by itself from one cut off at the clock limit.
struct run_result {
    uint32_t value;
    bool stopped;
    int64_t clocks;
};

run_result run_image(const program_image& image) {
    interp_init();
    interp_set_cpu_type(interp_cpu_68000);
    program_load(image);
    interp_set_reg(interp_reg_usp, 0);
    interp_set_irq(0);
    // The program runs in slices of 100000 clocks until it stops. The limit of 4000000000 ends a
    // program that never does, and is too large for a signed 32-bit count.
    int64_t clocks = 0;
    while (!interp_is_stopped() && clocks < 4000000000LL) clocks += interp_execute(100000);
    // The result is a big-endian long, so the word at the lower address forms the upper half.
    const uint32_t value = program_read16(program_result_address) << 16 | program_read16(program_result_address + 2);
    return {value, interp_is_stopped() != 0, clocks};
}

// A missing host build is recorded as a failure and yields 0, so the loop over the images carries
// on.
uint32_t host_result(const std::string& name) {
    program_host_function host = program_host(name.c_str());
    if (host) return host();
    ADD_FAILURE() << "no host oracle for " << name;
    return 0;
}

}  // namespace

TEST(programs, give_the_host_result) {
    for (const program_image& image : program_images) {
        const std::string full = image.name;
        // Without an underscore rfind returns npos, and substr then keeps the whole name.
        const std::string name = full.substr(0, full.rfind('_'));
        SCOPED_TRACE(full);
        const run_result r = run_image(image);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.value, host_result(name)) << std::hex << r.value;
        std::printf("%-14s %10lld clocks\n", image.name, (long long)r.clocks);
    }
}
