// Unprefixed instructions: flags including X and Y, clocks, wz, stack, I/O.
#include <gtest/gtest.h>
#include <string>
#include "z80_machine.h"

namespace {

// Runs unprefixed Z80 instructions and compares registers, flags, memory and clock counts with
// expected values. The tables feed one parameterised fixture: each row becomes a test of its own,
// which run_case executes and compares. Behaviour that needs exhaustive loops, the port log or the
// alternate registers is covered by plain tests that build a machine with make_machine, set its
// registers and call step, which executes one instruction and returns its clocks. Machine state
// carries over between steps, so the order of the opcode bytes and of the checks between steps
// matters.
class z80_cases : public testing::TestWithParam<z80_case> {};
TEST_P(z80_cases, result) { run_case(GetParam()); }

// A row gives a name, the code bytes, the registers before, the registers expected after and the
// clocks, then optionally the number of instructions to run, memory before and memory after. P and
// V are one bit: parity for AND, OR and XOR, signed overflow for arithmetic. SBC of 0xFF with
// carry from 0x7F is 127 + 1 - 1, so A stays 0x7F without overflow while carry and half carry are
// still set. CP takes X and Y from the operand: 0x00 - 0x28 is 0xD8, whose bit 5 is clear, yet Y
// is expected.
const z80_case alu8_cases[] = {
    {"add_half_carry", {0x80}, {.a = 0x0F, .bc = 0x0100}, {.a = 0x10, .f = f_h}, 4},
    {"add_overflow", {0x80}, {.a = 0x7F, .bc = 0x0100}, {.a = 0x80, .f = f_s | f_h | f_v}, 4},
    {"add_carry_zero", {0x80}, {.a = 0xFF, .bc = 0x0100}, {.a = 0x00, .f = f_z | f_h | f_c}, 4},
    {"add_imm_yx_from_result", {0xC6, 0x28}, {.a = 0x00}, {.a = 0x28, .f = f_y | f_x}, 7},
    {"adc_carry_in", {0x88}, {.a = 0x0E, .f = f_c, .bc = 0x0100}, {.a = 0x10, .f = f_h}, 4},
    {"adc_hl_mem_overflow", {0x8E}, {.a = 0x80, .f = f_c, .hl = 0x4000},
     {.a = 0x01, .f = f_v | f_c}, 7, 1, {{0x4000, 0x80}}},
    {"sub_half_borrow", {0x90}, {.a = 0x10, .bc = 0x0100}, {.a = 0x0F, .f = f_h | f_x | f_n}, 4},
    {"sub_overflow", {0x90}, {.a = 0x80, .bc = 0x0100},
     {.a = 0x7F, .f = f_y | f_h | f_x | f_v | f_n}, 4},
    {"sub_imm_borrow", {0xD6, 0x01}, {.a = 0x00},
     {.a = 0xFF, .f = f_s | f_y | f_h | f_x | f_n | f_c}, 7},
    {"sbc_carry_in", {0x98}, {.a = 0x00, .f = f_c, .bc = 0x0000},
     {.a = 0xFF, .f = f_s | f_y | f_h | f_x | f_n | f_c}, 4},
    {"sbc_no_overflow", {0x98}, {.a = 0x7F, .f = f_c, .bc = 0xFF00},
     {.a = 0x7F, .f = f_y | f_h | f_x | f_n | f_c}, 4},
    {"cp_yx_from_operand", {0xB8}, {.a = 0x00, .bc = 0x2800},
     {.f = f_s | f_y | f_h | f_x | f_n | f_c}, 4},
    {"cp_imm_equal", {0xFE, 0x10}, {.a = 0x10}, {.f = f_z | f_n}, 7},
    {"cp_imm_equal_yx", {0xFE, 0x28}, {.a = 0x28}, {.f = f_z | f_y | f_x | f_n}, 7},
    {"and_zero", {0xA0}, {.a = 0xF0, .bc = 0x0F00}, {.a = 0x00, .f = f_z | f_h | f_p}, 4},
    {"and_imm", {0xE6, 0x28}, {.a = 0xFF}, {.a = 0x28, .f = f_y | f_h | f_x | f_p}, 7},
    {"xor_odd_parity", {0xA8}, {.a = 0xFF, .bc = 0x7F00}, {.a = 0x80, .f = f_s}, 4},
    {"xor_a", {0xAF}, {.a = 0x55, .f = 0xFF}, {.a = 0x00, .f = f_z | f_p}, 4},
    {"or_yx", {0xB0}, {.a = 0x20, .bc = 0x0800}, {.a = 0x28, .f = f_y | f_x | f_p}, 4},
    {"or_hl_mem", {0xB6}, {.a = 0x00, .hl = 0x4000}, {.a = 0x81, .f = f_s | f_p}, 7, 1, {{0x4000, 0x81}}},
    {"inc_b_overflow_keeps_c", {0x04}, {.f = f_c, .bc = 0x7F00},
     {.f = f_s | f_h | f_v | f_c, .bc = 0x8000}, 4},
    {"inc_a_wrap", {0x3C}, {.a = 0xFF}, {.a = 0x00, .f = f_z | f_h}, 4},
    {"inc_hl_mem", {0x34}, {.hl = 0x4000}, {.f = f_h}, 11, 1, {{0x4000, 0x0F}}, {{0x4000, 0x10}}},
    {"dec_b_overflow", {0x05}, {.bc = 0x8000}, {.f = f_y | f_h | f_x | f_v | f_n, .bc = 0x7F00}, 4},
    {"dec_c_zero_keeps_c", {0x0D}, {.f = f_c, .bc = 0x0001}, {.f = f_z | f_n | f_c, .bc = 0x0000}, 4},
    {"dec_hl_mem_wrap", {0x35}, {.hl = 0x4000}, {.f = f_s | f_y | f_h | f_x | f_n}, 11, 1,
     {{0x4000, 0x00}}, {{0x4000, 0xFF}}},
};
// GoogleTest needs unique test names within an instantiation, made only of letters, digits and
// underscores, so case_name must yield such a name for every row.
INSTANTIATE_TEST_SUITE_P(alu8, z80_cases, testing::ValuesIn(alu8_cases), case_name);

// The rotates, SCF and CCF leave S, Z and P/V alone, which the rows with those flags set
// beforehand pin down. SCF with F = 0xFE and A = 0 must clear X and Y, so they come from A and not
// from the old F. CCF moves the old carry into H. DAA after a subtraction takes 0x66 from 0xEE,
// giving 0x88 with H clear, because the low digit 0xE covers the 6 without a borrow.
const z80_case accumulator_cases[] = {
    {"rlca_keeps_szp", {0x07}, {.a = 0x81, .f = f_s | f_z | f_p}, {.a = 0x03, .f = f_s | f_z | f_p | f_c}, 4},
    {"rrca", {0x0F}, {.a = 0x01}, {.a = 0x80, .f = f_c}, 4},
    {"rla_carry_in_yx", {0x17}, {.a = 0x14, .f = f_c}, {.a = 0x29, .f = f_y | f_x}, 4},
    {"rra", {0x1F}, {.a = 0x01, .f = f_c}, {.a = 0x80, .f = f_c}, 4},
    {"cpl", {0x2F}, {.a = 0x5A}, {.a = 0xA5, .f = f_y | f_h | f_n}, 4},
    {"scf_yx_from_a", {0x37}, {.a = 0x28}, {.f = f_y | f_x | f_c}, 4},
    {"scf_keeps_szp", {0x37}, {.a = 0x00, .f = 0xFE}, {.f = f_s | f_z | f_p | f_c}, 4},
    {"ccf_carry_to_half", {0x3F}, {.a = 0x00, .f = f_c}, {.f = f_h}, 4},
    {"ccf_sets_carry", {0x3F}, {.a = 0x28}, {.f = f_y | f_x | f_c}, 4},
    {"daa_after_add", {0x27}, {.a = 0x3C}, {.a = 0x42, .f = f_h | f_p}, 4},
    {"daa_after_sub", {0x27}, {.a = 0xEE, .f = f_h | f_n | f_c},
     {.a = 0x88, .f = f_s | f_x | f_p | f_n | f_c}, 4},
};
INSTANTIATE_TEST_SUITE_P(accumulator, z80_cases, testing::ValuesIn(accumulator_cases), case_name);

// ADD HL leaves wz at the old HL plus one, whatever the sum: doubling 0x1400 gives HL = 0x2800 but
// wz = 0x1401. H is the carry out of bit 11, and X and Y come from the high byte of the sum, here
// 0x28. S, Z and P/V survive even a zero result, and the 16-bit INC and DEC touch no flag.
const z80_case add16_cases[] = {
    {"add_hl_bc_half", {0x09}, {.bc = 0x0001, .hl = 0x0FFF}, {.f = f_h, .hl = 0x1000, .wz = 0x1000}, 11},
    {"add_hl_de_carry_keeps_szp", {0x19}, {.f = f_s | f_z | f_p, .de = 0x0001, .hl = 0xFFFF},
     {.f = f_s | f_z | f_p | f_h | f_c, .hl = 0x0000, .wz = 0x0000}, 11},
    {"add_hl_hl_yx", {0x29}, {.hl = 0x1400}, {.f = f_y | f_x, .hl = 0x2800, .wz = 0x1401}, 11},
    {"add_hl_sp", {0x39}, {.hl = 0x0001, .sp = 0x8000}, {.f = 0, .hl = 0x8001, .wz = 0x0002}, 11},
    {"inc_bc_no_flags", {0x03}, {.f = 0xFF, .bc = 0xFFFF}, {.bc = 0x0000}, 6},
    {"dec_sp", {0x3B}, {.sp = 0x0000}, {.sp = 0xFFFF}, 6},
};
INSTANTIATE_TEST_SUITE_P(add16, z80_cases, testing::ValuesIn(add16_cases), case_name);

// Storing A through BC, DE or an address puts A in the high half of wz and the address plus one in
// the low half, without a carry: 0x40FF with A = 0x12 gives 0x1200. Loading A uses the whole
// address plus one, so 0xFFFF wraps to 0. The POP AF row moves SP up by two before PUSH AF, so the
// bytes it checks at 0x4002 were really written and not left from the input; its clocks are 10 + 6
// + 6 + 11 = 33.
const z80_case load_cases[] = {
    {"ld_bc_nn", {0x01, 0x34, 0x12}, {}, {.bc = 0x1234}, 10},
    {"ld_sp_nn", {0x31, 0x00, 0x80}, {}, {.sp = 0x8000}, 10},
    {"ld_bc_ind_a", {0x02}, {.a = 0x77, .bc = 0x4000}, {.wz = 0x7701}, 7, 1, {}, {{0x4000, 0x77}}},
    {"ld_de_ind_a_wraps_low", {0x12}, {.a = 0x12, .de = 0x40FF}, {.wz = 0x1200}, 7, 1, {}, {{0x40FF, 0x12}}},
    {"ld_a_bc_ind", {0x0A}, {.bc = 0x4000}, {.a = 0x99, .wz = 0x4001}, 7, 1, {{0x4000, 0x99}}},
    {"ld_a_de_ind_wraps", {0x1A}, {.de = 0xFFFF}, {.a = 0x42, .wz = 0x0000}, 7, 1, {{0xFFFF, 0x42}}},
    {"ld_nn_hl", {0x22, 0x00, 0x40}, {.hl = 0xBEEF}, {.wz = 0x4001}, 16, 1, {},
     {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"ld_hl_nn_ind", {0x2A, 0x00, 0x40}, {}, {.hl = 0xBEEF, .wz = 0x4001}, 16, 1,
     {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"ld_nn_a", {0x32, 0xFF, 0x40}, {.a = 0x5A}, {.wz = 0x5A00}, 13, 1, {}, {{0x40FF, 0x5A}}},
    {"ld_a_nn", {0x3A, 0x00, 0x40}, {}, {.a = 0x66, .wz = 0x4001}, 13, 1, {{0x4000, 0x66}}},
    {"ld_b_n", {0x06, 0x12}, {}, {.bc = 0x1200}, 7},
    {"ld_hl_ind_n", {0x36, 0xAA}, {.hl = 0x4000}, {}, 10, 1, {}, {{0x4000, 0xAA}}},
    {"ld_d_a", {0x57}, {.a = 0x5D}, {.de = 0x5D00}, 4},
    {"ld_hl_ind_e", {0x73}, {.de = 0x0033, .hl = 0x4000}, {}, 7, 1, {}, {{0x4000, 0x33}}},
    {"ld_l_hl_ind", {0x6E}, {.hl = 0x4000}, {.hl = 0x4044}, 7, 1, {{0x4000, 0x44}}},
    {"ex_de_hl", {0xEB}, {.de = 0x1111, .hl = 0x2222}, {.de = 0x2222, .hl = 0x1111}, 4},
    {"ex_sp_hl", {0xE3}, {.hl = 0xBEEF, .sp = 0x4000}, {.hl = 0x1234, .wz = 0x1234}, 19, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}, {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"push_bc", {0xC5}, {.bc = 0x1234, .sp = 0x4002}, {.sp = 0x4000}, 11, 1, {},
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"pop_de", {0xD1}, {.sp = 0x4000}, {.de = 0x1234, .sp = 0x4002}, 10, 1, {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"pop_af_push_af_all_flag_bits", {0xF1, 0x33, 0x33, 0xF5}, {.sp = 0x4000},
     {.a = 0x12, .f = 0xD7, .sp = 0x4002}, 33, 4, {{0x4000, 0xD7}, {0x4001, 0x12}},
     {{0x4002, 0xD7}, {0x4003, 0x12}}},
    {"ld_sp_hl", {0xF9}, {.hl = 0x8123}, {.sp = 0x8123}, 6},
};
INSTANTIATE_TEST_SUITE_P(load, z80_cases, testing::ValuesIn(load_cases), case_name);

// JR and DJNZ offsets are signed and count from the next instruction: 0x05 at address 0 reaches 2
// + 5 = 7, and 0xFE is -2, back to 0. JP and CALL load wz with their operand even when not taken,
// since the address is read either way. A conditional RET costs 5 clocks untaken and 11 taken, one
// more than plain RET. CALL pushes 3 and RST pushes 1, the address after the instruction, low byte
// at the lower address.
const z80_case branch_cases[] = {
    {"jr_forward", {0x18, 0x05}, {}, {.pc = 0x0007}, 12},
    {"jr_back_to_self", {0x18, 0xFE}, {}, {.pc = 0x0000}, 12},
    {"jr_nz_not_taken", {0x20, 0x05}, {.f = f_z}, {}, 7},
    {"jr_nz_taken", {0x20, 0x05}, {}, {.pc = 0x0007, .wz = 0x0007}, 12},
    {"jr_c_taken", {0x38, 0x03}, {.f = f_c}, {.pc = 0x0005, .wz = 0x0005}, 12},
    {"jr_nc_not_taken", {0x30, 0x03}, {.f = f_c}, {}, 7},
    {"djnz_last", {0x10, 0x05}, {.bc = 0x0100}, {.bc = 0x0000}, 8},
    {"djnz_taken", {0x10, 0x05}, {.bc = 0x0200}, {.bc = 0x0100, .pc = 0x0007, .wz = 0x0007}, 13},
    {"jp_nn", {0xC3, 0x34, 0x12}, {}, {.pc = 0x1234, .wz = 0x1234}, 10},
    {"jp_nz_not_taken_sets_wz", {0xC2, 0x34, 0x12}, {.f = f_z}, {.wz = 0x1234}, 10},
    {"jp_pe_taken", {0xEA, 0x34, 0x12}, {.f = f_p}, {.pc = 0x1234, .wz = 0x1234}, 10},
    {"jp_m_not_taken", {0xFA, 0x34, 0x12}, {}, {.wz = 0x1234}, 10},
    {"call_nn", {0xCD, 0x34, 0x12}, {.sp = 0x4000}, {.sp = 0x3FFE, .pc = 0x1234, .wz = 0x1234}, 17, 1,
     {}, {{0x3FFE, 0x03}, {0x3FFF, 0x00}}},
    {"call_nz_not_taken", {0xC4, 0x34, 0x12}, {.f = f_z, .sp = 0x4000}, {.wz = 0x1234}, 10},
    {"call_z_taken", {0xCC, 0x34, 0x12}, {.f = f_z, .sp = 0x4000},
     {.sp = 0x3FFE, .pc = 0x1234, .wz = 0x1234}, 17},
    {"ret", {0xC9}, {.sp = 0x4000}, {.sp = 0x4002, .pc = 0x1234, .wz = 0x1234}, 10, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"ret_nz_not_taken", {0xC0}, {.f = f_z, .sp = 0x4000}, {}, 5},
    {"ret_nz_taken", {0xC0}, {.sp = 0x4000}, {.sp = 0x4002, .pc = 0x1234, .wz = 0x1234}, 11, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"ret_po_taken", {0xE0}, {.sp = 0x4000}, {.sp = 0x4002, .pc = 0x1234, .wz = 0x1234}, 11, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"ret_m_not_taken", {0xF8}, {.sp = 0x4000}, {}, 5},
    {"rst_38", {0xFF}, {.sp = 0x4000}, {.sp = 0x3FFE, .pc = 0x0038, .wz = 0x0038}, 11, 1, {},
     {{0x3FFE, 0x01}, {0x3FFF, 0x00}}},
    {"rst_10", {0xD7}, {.sp = 0x4000}, {.sp = 0x3FFE, .pc = 0x0010, .wz = 0x0010}, 11},
    {"jp_hl_keeps_wz", {0xE9}, {.hl = 0x4321}, {.pc = 0x4321}, 4},
};
INSTANTIATE_TEST_SUITE_P(branch, z80_cases, testing::ValuesIn(branch_cases), case_name);

// OUT (n),A leaves A in the high half of wz and the port plus one in the low half, so A = 0x12 and
// port 0x34 give 0x1235. In the IN row the empty braces hold the place of the two memory lists,
// and the last value is what the port delivers.
const z80_case io_cases[] = {
    {"out_n_a", {0xD3, 0x34}, {.a = 0x12}, {.wz = 0x1235}, 11},
    {"in_a_n_wz_from_old_a", {0xDB, 0xFF}, {.a = 0x12}, {.a = 0x9C, .wz = 0x1200}, 11, 1, {}, {}, 0x9C},
};
INSTANTIATE_TEST_SUITE_P(io, z80_cases, testing::ValuesIn(io_cases), case_name);

TEST(z80_io, ports_see_only_the_low_byte) {
    auto m = make_machine({0xD3, 0x34, 0xDB, 0x56});
    // A is nonzero because the Z80 puts it on the upper address lines during both instructions: a
    // port number that kept them would show up as 0x1234 and 0x1256.
    m->cpu.a = 0x12;
    m->port_in_value = 0x77;
    step(*m);
    step(*m);
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter log.
    ASSERT_EQ(m->ports.size(), 2u);
    EXPECT_TRUE(m->ports[0].write);
    EXPECT_EQ(m->ports[0].port, 0x34);
    EXPECT_EQ(m->ports[0].value, 0x12);
    EXPECT_FALSE(m->ports[1].write);
    EXPECT_EQ(m->ports[1].port, 0x56);
    EXPECT_EQ(m->cpu.a, 0x77);
}

TEST(z80_exchange, ex_af_and_exx_swap_with_the_alternates) {
    // EX AF,AF', then EXX, then EX AF,AF' again. Every register starts with a different value, so
    // a mixed-up pair or a one-way copy shows.
    auto m = make_machine({0x08, 0xD9, 0x08});
    m->cpu.a = 0x11; m->cpu.f = 0x22;
    m->cpu.a_alt = 0x33; m->cpu.f_alt = 0x44;
    m->cpu.b = 1; m->cpu.c = 2; m->cpu.d = 3; m->cpu.e = 4; m->cpu.h = 5; m->cpu.l = 6;
    m->cpu.b_alt = 11; m->cpu.c_alt = 12; m->cpu.d_alt = 13; m->cpu.e_alt = 14;
    m->cpu.h_alt = 15; m->cpu.l_alt = 16;
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.a, 0x33); EXPECT_EQ(m->cpu.f, 0x44);
    EXPECT_EQ(m->cpu.a_alt, 0x11); EXPECT_EQ(m->cpu.f_alt, 0x22);
    EXPECT_EQ(step(*m), 4u);
    EXPECT_EQ(m->cpu.b, 11); EXPECT_EQ(m->cpu.c, 12); EXPECT_EQ(m->cpu.d, 13);
    EXPECT_EQ(m->cpu.e, 14); EXPECT_EQ(m->cpu.h, 15); EXPECT_EQ(m->cpu.l, 16);
    EXPECT_EQ(m->cpu.b_alt, 1); EXPECT_EQ(m->cpu.l_alt, 6);
    EXPECT_EQ(m->cpu.a, 0x33);  // EXX leaves AF alone
    // The second EX AF,AF' must bring back the first pair, which works only if the first one
    // stored it in the alternates.
    step(*m);
    EXPECT_EQ(m->cpu.a, 0x11); EXPECT_EQ(m->cpu.f, 0x22);
}

// JP cc, CALL cc, RET cc and (for the first four) JR cc under every single
// flag: NZ Z NC C PO PE P M test Z, C, P/V and S.
TEST(z80_condition, every_condition_under_every_flag) {
    // Indexed by the condition field of the opcode. Neighbours share a flag: the even one is taken
    // when it is clear, the odd one when it is set.
    const uint8_t tested[8] = {f_z, f_z, f_c, f_c, f_p, f_p, f_s, f_s};
    for (int cc = 0; cc < 8; ++cc)
        for (int bit = -1; bit < 8; ++bit) {
            // Bit -1 stands for F = 0. The other rounds set one bit each, including H, N, X and Y,
            // which no condition may react to.
            uint8_t f = bit < 0 ? 0 : uint8_t(1 << bit);
            bool flag_set = (f & tested[cc]) != 0;
            bool taken = (cc & 1) ? flag_set : !flag_set;
            SCOPED_TRACE("cc " + std::to_string(cc) + " F " + std::to_string(f));
            // The condition sits in bits 3 to 5 of the opcode, hence the step of 8: cc 5 gives
            // 0xEA, JP PE.
            auto jp = make_machine({uint8_t(0xC2 + cc * 8), 0x00, 0x20});
            jp->cpu.f = f;
            step(*jp);
            EXPECT_EQ(jp->cpu.pc, taken ? 0x2000 : 3);
            auto call = make_machine({uint8_t(0xC4 + cc * 8), 0x00, 0x20});
            call->cpu.f = f;
            call->cpu.sp = 0x8000;
            EXPECT_EQ(step(*call), taken ? 17u : 10u);
            EXPECT_EQ(call->cpu.sp, taken ? 0x7FFE : 0x8000);
            auto ret = make_machine({uint8_t(0xC0 + cc * 8)});
            ret->cpu.f = f;
            ret->cpu.sp = 0x8000;
            // Only the high byte of the return address is written. The expected 0x3000 relies on
            // the byte at 0x8000 still being zero in a new machine.
            ret->mem[0x8001] = 0x30;
            EXPECT_EQ(step(*ret), taken ? 11u : 5u);
            EXPECT_EQ(ret->cpu.pc, taken ? 0x3000 : 1);
            // JR encodes only the first four conditions; 0x20 + 4 * 8 would be 0x40, which is LD
            // B,B.
            if (cc < 4) {
                auto jr = make_machine({uint8_t(0x20 + cc * 8), 0x10});
                jr->cpu.f = f;
                EXPECT_EQ(step(*jr), taken ? 12u : 7u);
                EXPECT_EQ(jr->cpu.pc, taken ? 0x12 : 2);
            }
        }
}

// DAA over every A and every N/H/C, against the decimal-adjust rule worked
// out here digit by digit: H out of the low-digit correction, P by counting.
TEST(z80_daa, every_input_matches_the_digit_rule) {
    // Eight combinations of N, H and C times 256 values of A: 2048 inputs, each on a new machine.
    for (int n = 0; n < 2; ++n)
        for (int h = 0; h < 2; ++h)
            for (int c = 0; c < 2; ++c)
                for (int a = 0; a < 256; ++a) {
                    int low = a & 0x0F;
                    bool fix_low = h || low > 9;
                    // Compares the whole byte, not just the high digit, because the low correction
                    // can carry upwards: 0x9A needs 0x66 to become 0x00 with carry, although its
                    // high digit is a valid 9.
                    bool fix_high = c || a > 0x99;
                    int diff = (fix_low ? 0x06 : 0) + (fix_high ? 0x60 : 0);
                    int res = (n ? a - diff : a + diff) & 0xFF;
                    // After an addition H is the carry out of the low digit, after a subtraction
                    // the borrow into it. With N and H set, low digit 3 is less than 6 and sets H,
                    // while 8 leaves it clear.
                    bool half = n ? low < (diff & 0x0F) : low + (diff & 0x0F) > 0x0F;
                    int ones = 0;
                    for (int k = 0; k < 8; ++k) ones += (res >> k) & 1;
                    // Y and X are bits 5 and 3 of the result at the same positions in F, so
                    // masking copies them. Carry follows the high correction, so a carry coming in
                    // is never lost.
                    uint8_t want_f = uint8_t((res & 0x80 ? f_s : 0) | (res == 0 ? f_z : 0) | (res & 0x20) |
                                             (half ? f_h : 0) | (res & 0x08) | (ones % 2 == 0 ? f_p : 0) |
                                             (n ? f_n : 0) | (fix_high ? f_c : 0));
                    // The other flag bits going in must not matter.
                    uint8_t f_in = uint8_t((n ? f_n : 0) | (h ? f_h : 0) | (c ? f_c : 0) | f_s | f_y | f_x);
                    auto m = make_machine({0x27});
                    m->cpu.a = uint8_t(a);
                    m->cpu.f = f_in;
                    step(*m);
                    // Asserting stops at the first mismatch, and the message names the input that
                    // the loops had reached.
                    ASSERT_EQ(m->cpu.a, res) << "A=" << a << " N=" << n << " H=" << h << " C=" << c;
                    ASSERT_EQ(m->cpu.f, want_f) << "A=" << a << " N=" << n << " H=" << h << " C=" << c;
                }
}

// ADD or SUB of two BCD numbers followed by DAA gives the decimal result.
TEST(z80_daa, decimal_add_and_subtract) {
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            // Shifts bind looser than division and tighter than |, so this packs the tens above
            // the units: 47 becomes 0x47.
            uint8_t bx = uint8_t(x / 10 << 4 | x % 10), by = uint8_t(y / 10 << 4 | y % 10);
            auto m = make_machine({0x80, 0x27, 0x47, 0x7A, 0x91, 0x27});  // ADD A,B; DAA; LD B,A; LD A,D; SUB C; DAA
            m->cpu.a = bx; m->cpu.b = by;
            // D and C keep second copies of x and y, because the addition replaces A and LD B,A
            // overwrites B before the subtraction starts.
            m->cpu.d = bx; m->cpu.c = by;
            step(*m);
            step(*m);
            int sum = x + y;
            // The byte holds just the last two digits and carry stands for the hundred: 99 + 99
            // gives 0x98 with carry set.
            ASSERT_EQ(m->cpu.a, uint8_t(sum % 100 / 10 << 4 | sum % 10)) << x << "+" << y;
            ASSERT_EQ(m->cpu.f & f_c, sum >= 100 ? f_c : 0) << x << "+" << y;
            // Runs the copy to B, the reload of A from D, SUB C and the second DAA.
            for (int k = 0; k < 4; ++k) step(*m);
            // A negative difference wraps modulo 100 and is flagged by carry: 3 - 5 leaves 0xFE,
            // DAA takes off 0x66, and 0x98 remains with carry set.
            int dif = (x - y + 100) % 100;
            ASSERT_EQ(m->cpu.a, uint8_t(dif / 10 << 4 | dif % 10)) << x << "-" << y;
            ASSERT_EQ(m->cpu.f & f_c, x < y ? f_c : 0) << x << "-" << y;
        }
}

}  // namespace
