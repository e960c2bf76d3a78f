// Shifts and rotates against a model that moves one bit at a time.
#include "test_support.h"

namespace {

// The order matches the two-bit operation field of the opcode, since the test shifts k straight
// into bits 3-4; kind_name relies on the same order.
enum kind { k_as, k_ls, k_rox, k_ro };

struct shifted {
    uint32_t r;
    uint32_t ccr;
};

// Works out the result and flags of n single-bit steps, carrying X from step to step, so no count
// needs special treatment in the loop, not even one larger than the width.
shifted one_bit_at_a_time(int k, bool left, int width, uint32_t d, int n, bool x_in) {
    // Shifting a 32-bit 1 by 32 is undefined in C++, hence the separate case for longs.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t r = d & mask;
    bool x = x_in, c = false, v = false;
    for (int i = 0; i < n; ++i) {
        // Both end bits are sampled before the value moves; the carry, the rotated-in bit and the
        // V test all need the old ones.
        const bool msb = (r >> (width - 1)) & 1, lsb = r & 1;
        if (left) {
            c = msb;
            uint32_t in = k == k_ro ? msb : k == k_rox ? x : 0;
            r = ((r << 1) | in) & mask;
            // V is sticky: it records a sign change at any step. ASL.B by 8 of 0xFF keeps bit 7
            // set for seven steps and loses it on the eighth, so V ends up set.
            if (k == k_as && (((r >> (width - 1)) & 1) != msb)) v = true;
        } else {
            c = lsb;
            // An arithmetic right shift feeds the old sign back in, a logical one feeds 0.
            uint32_t in = k == k_ro ? lsb : k == k_rox ? x : k == k_as ? msb : 0;
            r = (r >> 1) | (in << (width - 1));
        }
        // Plain rotates leave X alone. For ROX this line makes X an extra bit of the ring, so a
        // byte comes back to its start after 9 steps, not 8.
        if (k != k_ro) x = c;
    }
    // With a zero count nothing has left the register, so C is cleared, except that ROX copies X
    // into it. X itself keeps its value.
    if (n == 0) c = k == k_rox ? x_in : false;
    uint32_t ccr = (x ? ccr_x : 0) | (((r >> (width - 1)) & 1) ? ccr_n : 0) | (r == 0 ? ccr_z : 0) |
                   (v ? ccr_v : 0) | (c ? ccr_c : 0);
    return {r, ccr};
}

const char* kind_name[4] = {"as", "ls", "rox", "ro"};

}  // namespace

TEST(shift, register_count_0_to_63_every_size) {
    reset_cpu();
    // The values sit around the sign bit of each width, which is where V, N and the carry change.
    const uint32_t values[] = {0, 1, 0x40, 0x80, 0xC0, 0x7F, 0xFF, 0x8000, 0x7FFF, 0xFFFF, 0x4000,
                               0x80000000, 0x7FFFFFFF, 0xFFFFFFFF, 0x12345678, 0xA5A5A5A5, 0xC0000001};
    int failures = 0;
    for (int k = 0; k < 4; ++k)
        for (bool left : {false, true})
            for (int size = 0; size < 3; ++size) {
                const int width = 8 << size;
                // Shift D1,D0: count register D1 (bits 9-11 = 1), ir = 1.
                const uint16_t op = uint16_t(0xE020 | 1 << 9 | (left ? 0x100 : 0) | size << 6 | k << 3);
                // As an example, k 0, right and byte size give 0xE220, ASR.B D1,D0.
                poke16(code_base, op);
                for (int count = 0; count < 64; ++count)
                    for (uint32_t value : values)
                        for (bool x : {false, true}) {
                            // For bytes and words a marker fills the upper half of D0, so a write
                            // wider than the operand is noticed.
                            const uint32_t upper = width == 32 ? 0 : 0xDEAD0000u & ~((1u << width) - 1);
                            set_reg(d0, upper | (value & (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1)));
                            set_reg(d1, 0xFFFFFFC0u | uint32_t(count));  // only bits 0-5 count
                            // V and C go in set, so an operation that should clear them cannot
                            // pass by leaving them alone.
                            set_reg(interp_reg_sr, 0x2700 | (x ? ccr_x : 0) | ccr_v | ccr_c);
                            set_reg(pc_reg, code_base);
                            const int32_t used = interp_execute(1);
                            const shifted want = one_bit_at_a_time(k, left, width, value, count, x);
                            const uint32_t got_r = width == 32 ? reg(d0) : reg(d0) & ((1u << width) - 1);
                            const bool upper_kept = width == 32 || (reg(d0) & ~((1u << width) - 1)) == upper;
                            // Time grows by 2 per counted step even after the value is used up: a
                            // long shift by 63 takes 8 + 126 = 134 clocks.
                            const int want_clocks = (size == 2 ? 8 : 6) + 2 * count;
                            if (got_r != want.r || ccr() != want.ccr || !upper_kept || used != want_clocks) {
                                if (++failures <= 10)
                                    ADD_FAILURE() << kind_name[k] << (left ? "l" : "r") << " size " << width
                                                  << " count " << count << " value " << std::hex << value << " x "
                                                  << x << ": got " << got_r << " ccr " << ccr() << " clocks "
                                                  << std::dec << used << ", want " << std::hex << want.r << " ccr "
                                                  << want.ccr << " clocks " << std::dec << want_clocks;
                            }
                        }
            }
    EXPECT_EQ(failures, 0);
}

// A count field of 0 stands for 8, which is why 0xE000 takes 6 + 16 clocks. ASR.B #8 of 0x80 fills
// the byte with sign bits, and the last bit out is the sign too, so C and X are set.
TEST(shift, immediate_counts) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    run_cases({
        {"asr.b #8 of 0x80", {0xE000}, {{d0, 0x80}}, {}, 0, {{d0, 0xFF}}, {}, int(X | N | C), 6 + 16},
        {"lsr.b #8 of 0x80", {0xE008}, {{d0, 0x80}}, {}, 0, {{d0, 0}}, {}, int(X | Z | C), 6 + 16},
        {"asl.b #1 of 0x40", {0xE300}, {{d0, 0x40}}, {}, 0, {{d0, 0x80}}, {}, int(N | V), 8},
        {"asl.b #1 of 0xc0", {0xE300}, {{d0, 0xC0}}, {}, 0, {{d0, 0x80}}, {}, int(X | N | C), 8},
        {"asl.b #8 of 0xff", {0xE100}, {{d0, 0xFF}}, {}, 0, {{d0, 0}}, {}, int(X | Z | V | C), 22},
        {"roxr.b #1 with X of 0", {0xE210}, {{d0, 0}}, {}, X, {{d0, 0x80}}, {}, int(N), 8},
        {"lsl.l #4 keeps nothing above", {0xE988}, {{d0, 0x12345678}}, {}, 0, {{d0, 0x23456780}}, {}, int(X | C), 16},
        {"ror.w #4", {0xE858}, {{d0, 0xAAAA1234}}, {}, X, {{d0, 0xAAAA4123}}, {}, int(X), 14},
    });
}

// Memory forms move a word by one bit and cost 8 plus the address time, so abs.l takes 8 + 12 =
// 20. In the ROXR row X enters at the top and a 0 leaves at the bottom: 0x0002 becomes 0x8001 with
// X and C clear.
TEST(shift, memory_forms) {
    const uint32_t X = ccr_x, N = ccr_n, Z = ccr_z, V = ccr_v, C = ccr_c;
    run_cases({
        {"asl (a0) of 0x4000", {0xE1D0}, {{a0, 0x2000}}, {{0x2000, 2, 0x4000}}, 0, {}, {{0x2000, 2, 0x8000}},
         int(N | V), 12},
        {"roxl (a0) of 0x8000", {0xE5D0}, {{a0, 0x2000}}, {{0x2000, 2, 0x8000}}, 0, {}, {{0x2000, 2, 0}},
         int(X | Z | C), 12},
        {"asr (a0)+ keeps bit 15", {0xE0D8}, {{a0, 0x2000}}, {{0x2000, 2, 0x8001}}, 0, {{a0, 0x2002}},
         {{0x2000, 2, 0xC000}}, int(X | N | C), 12},
        {"lsr -(a7)", {0xE2E7}, {}, {{0x8FFE, 2, 0x0001}}, 0, {{a7, 0x8FFE}}, {{0x8FFE, 2, 0}}, int(X | Z | C), 14},
        {"rol d16(a0)", {0xE7E8, 0x0010}, {{a0, 0x2000}}, {{0x2010, 2, 0x8001}}, X, {}, {{0x2010, 2, 0x0003}},
         int(X | C), 16},
        {"ror abs.l", {0xE6F9, 0x0000, 0x2000}, {}, {{0x2000, 2, 0x0001}}, 0, {}, {{0x2000, 2, 0x8000}},
         int(N | C), 20},
        {"lsl abs.w", {0xE3F8, 0x2000}, {}, {{0x2000, 2, 0x8000}}, 0, {}, {{0x2000, 2, 0}}, int(X | Z | C), 16},
        {"roxr d8(a0,d0)", {0xE4F0, 0x0000}, {{a0, 0x2000}}, {{0x2000, 2, 0x0002}}, X, {}, {{0x2000, 2, 0x8001}},
         int(N), 18},
    });
}

TEST(shift, bit_field_words_and_register_memory_forms_are_illegal) {
    // The first two words have bit 11 set; the others name Dn, An, a PC-relative operand and an
    // immediate, none of which a memory shift accepts. All of them go through vector 4.
    for (uint16_t op : {0xE8C0, 0xEFC0, 0xE0C0, 0xE0C8, 0xE0FA, 0xE0FC}) {
        reset_cpu();
        load_code({op, 0, 0});
        EXPECT_EQ(interp_execute(1), 34) << std::hex << op;
        EXPECT_EQ(reg(pc_reg), 0x100000u + 4 * 0x100) << std::hex << op;
    }
}
