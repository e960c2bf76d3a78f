// The logging bus on its own: byte accesses, and a log that cannot grow.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstdio>
#include <string>

#include "fixture.h"
#include "runtime/verify.h"

namespace {

// 001000  MOVE.B (A0),D0     A0 odd, work RAM
// 001002  MOVE.B D0,1(A1)
// 001006  MOVE.B $3C0005,D1  low byte of a video register
// 00100C  MOVE.B D1,$400003  low byte of a palette word
void byte_block() {
    instruction(8);
    cpu_d[0] = (cpu_d[0] & 0xFFFFFF00) | mem_read8(cpu_a[0]);
    instruction(12);
    mem_write8(cpu_a[1] + 1, cpu_d[0]);
    instruction(16);
    cpu_d[1] = (cpu_d[1] & 0xFFFFFF00) | mem_read8(0x3C0005);
    instruction(16);
    mem_write8(0x400003, cpu_d[1]);
    cpu_pc = 0x1012;
}

TEST_F(verify_test, byte_accesses_are_logged_with_their_own_address_and_value) {
    cpu_a[0] = 0x100011;
    cpu_a[1] = 0x100200;
    mem_write16(0x100010, 0x12AB);
    mem_write16(0x100200, 0x0000);
    interp.steps = {
        [] { interp.d[0] = interp_read8(interp.a[0]); },
        [] { interp_write8(interp.a[1] + 1, interp.d[0]); },
        [] { interp.d[1] = interp_read8(0x3C0005); },
        [] {
            interp_write8(0x400003, interp.d[1]);
            interp.pc = 0x1012;
        },
    };
    EXPECT_EQ(verify(byte_block, 0x1000), "");
    const access_record expected[] = {
        {0, 1, {0, 0}, 0x100011, 0xAB},
        {1, 1, {0, 0}, 0x100201, 0xAB},
        {0, 1, {0, 0}, 0x3C0005, 0x04},
        {1, 1, {0, 0}, 0x400003, 0x04},
    };
    ASSERT_EQ(access_log_count, 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(access_log[i].is_write, expected[i].is_write) << i;
        EXPECT_EQ(access_log[i].size, expected[i].size) << i;
        EXPECT_EQ(access_log[i].address, expected[i].address) << i;
        EXPECT_EQ(access_log[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(mem_read16(0x100200), 0x00AB);
    const std::vector<device_call> devices = {
        {video_read, 0x3C0004, 0xB004}, {palette_read, 0x400002, 0x7002}, {palette_write, 0x400002, 0x7004}};
    EXPECT_EQ(device_calls, devices);
}

// No address-space limit that wine enforces exists on Windows (a job's
// memory limit is not), so the test runs on POSIX only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(_WIN32)
// The address-space limit leaves room for the process as it is and a few
// megabytes more, so the doubling log soon fails to grow.
void log_until_memory_runs_out() {
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages == 0) std::_Exit(3);
    rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64u << 20);
    rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(4);
    begin_access_log();
    for (;;) bus_read16(0x800000);
}

TEST(verify_death, a_log_that_cannot_grow_ends_the_run) {
    EXPECT_EXIT(log_until_memory_runs_out(), ::testing::ExitedWithCode(1), "error: out of memory\n");
}
#endif

}  // namespace
