// The module's shared support functions: decimal arithmetic, word
// division, word shifts, and the word order of the stack accesses.
#include <gtest/gtest.h>

#include "device_doubles.h"
#include "recompiled/support/native_support.h"

namespace {

// The fields stand in the order X, N, Z, V, C, so {1, 0, 1, 0, 1} in the tables means X, Z and C
// set.
struct flags {
    int x, n, z, v, c;
};

void set_flags(flags f) {
    cpu_x = uint8_t(f.x);
    cpu_n = uint8_t(f.n);
    cpu_z = uint8_t(f.z);
    cpu_v = uint8_t(f.v);
    cpu_c = uint8_t(f.c);
}

// Each flag has its own non-fatal check, so one failing case reports every flag that differs.
void expect_flags(flags f, const char* what) {
    EXPECT_EQ(cpu_x, f.x) << what << " X";
    EXPECT_EQ(cpu_n, f.n) << what << " N";
    EXPECT_EQ(cpu_z, f.z) << what << " Z";
    EXPECT_EQ(cpu_v, f.v) << what << " V";
    EXPECT_EQ(cpu_c, f.c) << what << " C";
}

TEST(support, decimal_arithmetic) {
    struct decimal_case {
        bool add;
        uint32_t source, destination;
        flags before;
        uint32_t result;
        flags after;
        const char* what;
    };
    // X is an input as well as a result: 42 - 42 with X set borrows once more and gives 99. In 45
    // + 38 the binary sum 0x7D is corrected by 6 to 0x83; bit 7 appears through that correction,
    // which sets V. A zero result leaves Z as it was, so a chain of bytes can be tested as one
    // number.
    const decimal_case cases[] = {
        {false, 0x01, 0x00, {0, 0, 1, 0, 0}, 0x99, {1, 1, 0, 0, 1}, "SBCD 1 from 0"},
        {true, 0x01, 0x99, {0, 0, 1, 0, 0}, 0x00, {1, 0, 1, 0, 1}, "ABCD 99 + 1, Z kept"},
        {true, 0x01, 0x99, {0, 0, 0, 0, 0}, 0x00, {1, 0, 0, 0, 1}, "ABCD 99 + 1, Z clear kept"},
        {true, 0x38, 0x45, {0, 0, 1, 0, 0}, 0x83, {0, 1, 0, 1, 0}, "ABCD 45 + 38"},
        {false, 0x42, 0x42, {0, 0, 1, 0, 0}, 0x00, {0, 0, 1, 0, 0}, "SBCD same, X = 0"},
        {false, 0x42, 0x42, {1, 0, 1, 0, 0}, 0x99, {1, 1, 0, 0, 1}, "SBCD same, X = 1"},
    };
    for (const decimal_case& d : cases) {
        set_flags(d.before);
        uint32_t r = d.add ? native_abcd(d.source, d.destination) : native_sbcd(d.source, d.destination);
        // The upper bits of the returned value are left unchecked; the decimal result is the low
        // byte.
        EXPECT_EQ(r & 0xFF, d.result) << d.what;
        expect_flags(d.after, d.what);
    }
}

TEST(support, word_division) {
    struct division_case {
        bool is_signed;
        uint32_t dividend;
        uint16_t divisor;
        bool ok;
        uint32_t result;
        flags after;  // from all-clear except X = 1, N = 1, Z = 1
        const char* what;
    };
    // The result holds the remainder in the upper word and the quotient in the lower. -7 / 2 gives
    // quotient -3 (0xFFFD) and remainder -1 (0xFFFF). A quotient that doesn't fit 16 bits keeps
    // the dividend, sets V and still returns true; a zero divisor returns false and changes
    // neither register nor flags.
    const division_case cases[] = {
        {false, 100, 7, true, 2u << 16 | 14, {1, 0, 0, 0, 0}, "DIVU 100 / 7"},
        {false, 0x10000, 1, true, 0x10000, {1, 1, 1, 1, 0}, "DIVU overflow"},
        {false, 1234, 0, false, 1234, {1, 1, 1, 0, 1}, "DIVU by zero"},
        {true, uint32_t(-7), 2, true, 0xFFFFFFFD, {1, 1, 0, 0, 0}, "DIVS -7 / 2"},
        {true, 0x80000000, 0xFFFF, true, 0x80000000, {1, 1, 1, 1, 0}, "DIVS min / -1"},
        {true, 0x00100000, 1, true, 0x00100000, {1, 1, 1, 1, 0}, "DIVS overflow"},
        {true, 5, 0, false, 5, {1, 1, 1, 0, 1}, "DIVS by zero"},
    };
    for (const division_case& d : cases) {
        set_flags({1, 1, 1, 0, 1});
        uint32_t reg = d.dividend;
        // The cast makes the divisor 0xFFFF count as -1 in the signed rows. reg is both dividend
        // and result.
        bool ok = d.is_signed ? native_divs_w(int16_t(d.divisor), reg) : native_divu_w(d.divisor, reg);
        EXPECT_EQ(ok, d.ok) << d.what;
        EXPECT_EQ(reg, d.result) << d.what;
        expect_flags(d.after, d.what);
    }
    cpu_d[2] = 100;
    EXPECT_TRUE(native_divs_w_d2(-7));
    // 100 / -7 is -14, or 0xFFF2, and the remainder 2 takes the sign of the dividend.
    EXPECT_EQ(cpu_d[2], 2u << 16 | 0xFFF2);
}

TEST(support, word_shifts) {
    set_flags({0, 0, 0, 0, 0});
    // 0x1234 << 4 is 0x12340. The last bit out is the 1 from bit 12, so X and C are set, and the
    // sign changed on the way, so V is too.
    EXPECT_EQ(native_asl_w(0x1234, 4) & 0xFFFF, 0x2340u);
    expect_flags({1, 0, 0, 1, 1}, "ASL.W #4 of 0x1234");
    EXPECT_EQ(native_asl_w(0x4000, 1) & 0xFFFF, 0x8000u);
    expect_flags({0, 1, 0, 1, 0}, "ASL.W #1 of 0x4000");
    EXPECT_EQ(native_asl_w(0x0008, 3) & 0xFFFF, 0x0040u);
    expect_flags({0, 0, 0, 0, 0}, "ASL.W #3 of 8");

    // A count beyond 15 fills the word with the sign bit, which is also the last bit shifted out.
    EXPECT_EQ(native_asr_w(0x8000, 20), 0xFFFFu);
    expect_flags({1, 1, 0, 0, 1}, "ASR.W by 20 of 0x8000");
    // V and C start set because a zero count must clear them while keeping X.
    set_flags({1, 0, 0, 1, 1});
    EXPECT_EQ(native_asr_w(0x0001, 0), 0x0001u);
    expect_flags({1, 0, 0, 0, 0}, "ASR.W by 0 keeps X");
    EXPECT_EQ(native_asr_w(0x0003, 1), 0x0001u);
    expect_flags({1, 0, 0, 0, 1}, "ASR.W by 1 of 3");
    EXPECT_EQ(native_asr_w(0x7FFF, 63), 0u);
    expect_flags({0, 0, 1, 0, 0}, "ASR.W by 63 of 0x7FFF");
}

TEST(support, stack_and_long_accesses_go_high_word_first) {
    video_writes.clear();
    // The stack is placed on the device double so that each word write is logged in order; the
    // final memory contents alone could not show which half went first.
    cpu_a[7] = 0x3C0010;
    native_push32(0x11112222);
    native_push_return(0x00123456);
    ASSERT_EQ(video_writes.size(), 4u);
    const uint32_t expected[4][2] = {{0x3C000C, 0x1111}, {0x3C000E, 0x2222}, {0x3C0008, 0x0012}, {0x3C000A, 0x3456}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(video_writes[k].address, expected[k][0]) << k;
        EXPECT_EQ(video_writes[k].value, expected[k][1]) << k;
    }
    EXPECT_EQ(cpu_a[7], 0x3C0008u);
    video_writes.clear();
    // The low address bit is dropped before the two word writes.
    native_write32(0x3C0021, 0xAAAABBBB);  // odd: the words at 0x3C0020 and 0x3C0022
    ASSERT_EQ(video_writes.size(), 2u);
    EXPECT_EQ(video_writes[0].address, 0x3C0020u);
    EXPECT_EQ(video_writes[1].address, 0x3C0022u);
}

}  // namespace
