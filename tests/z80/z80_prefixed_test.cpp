// CB, ED, DD/FD and DDCB/FDCB instructions: flags, clocks, wz, R counting,
// block instructions with their repeats, and the unknown-ED line.
#include <gtest/gtest.h>
#include <string>
#include "z80_machine.h"

namespace {

// One fixture serves the three tables below, each instantiated under a prefix of its own.
class z80_prefixed_cases : public testing::TestWithParam<z80_case> {};
TEST_P(z80_prefixed_cases, result) { run_case(GetParam()); }

// A register left out of the expectation must keep its input, so a case without an expected f also
// proves that the flags stay put. In rlc_b, 0x80 rotates to 0x01 and its top bit lands in carry;
// parity is odd, so P is clear, and R is 2 for prefix and opcode. sra_l_keeps_sign turns 0x81 into
// 0xC0, and sll_hl_ind shifts a 1 into bit 0, giving 0x01 from 0x80. In bit_0_hl_ind_yx_from_wz
// the byte 0x28 has bits 5 and 3 set, yet Y and X stay clear because wz is 0 after the reset.
const z80_case cb_cases[] = {
    {"rlc_b", {0xCB, 0x00}, {.bc = 0x8000}, {.f = f_c, .bc = 0x0100, .r = 2}, 8},
    {"rrc_c", {0xCB, 0x09}, {.bc = 0x0001}, {.f = f_s | f_c, .bc = 0x0080}, 8},
    {"rl_d_carry_in", {0xCB, 0x12}, {.f = f_c, .de = 0x8000}, {.f = f_c, .de = 0x0100}, 8},
    {"rr_e_to_zero", {0xCB, 0x1B}, {.de = 0x0001}, {.f = f_z | f_p | f_c, .de = 0x0000}, 8},
    {"sla_h", {0xCB, 0x24}, {.hl = 0x4000}, {.f = f_s, .hl = 0x8000}, 8},
    {"sra_l_keeps_sign", {0xCB, 0x2D}, {.hl = 0x0081}, {.f = f_s | f_p | f_c, .hl = 0x00C0}, 8},
    {"sll_hl_ind", {0xCB, 0x36}, {.hl = 0x4000}, {.f = f_c}, 15, 1, {{0x4000, 0x80}}, {{0x4000, 0x01}}},
    {"srl_a", {0xCB, 0x3F}, {.a = 0x01}, {.a = 0x00, .f = f_z | f_p | f_c}, 8},
    {"rlc_hl_ind", {0xCB, 0x06}, {.hl = 0x4000}, {.f = f_p}, 15, 1, {{0x4000, 0x28}}, {{0x4000, 0x50}}},
    {"bit_0_b_yx_from_b", {0xCB, 0x40}, {.f = f_c, .bc = 0x2800},
     {.f = f_z | f_y | f_h | f_x | f_p | f_c}, 8},
    {"bit_7_a_sign", {0xCB, 0x7F}, {.a = 0x80}, {.f = f_s | f_h}, 8},
    {"bit_3_c_set", {0xCB, 0x59}, {.bc = 0x0008}, {.f = f_h | f_x}, 8},
    {"bit_0_hl_ind_yx_from_wz", {0xCB, 0x46}, {.hl = 0x4000}, {.f = f_z | f_h | f_p}, 12, 1,
     {{0x4000, 0x28}}},
    // LD A,(0x27FF) leaves wz 0x2800, whose high byte gives BIT's X and Y.
    {"bit_0_hl_ind_after_wz_set", {0x3A, 0xFF, 0x27, 0xCB, 0x46}, {.hl = 0x4000},
     {.a = 0x00, .f = f_y | f_h | f_x, .wz = 0x2800}, 25, 2, {{0x4000, 0xFF}}},
    {"res_7_hl_ind", {0xCB, 0xBE}, {.f = 0xD7, .hl = 0x4000}, {}, 15, 1, {{0x4000, 0xFF}}, {{0x4000, 0x7F}}},
    {"set_0_b", {0xCB, 0xC0}, {}, {.bc = 0x0100}, 8},
};
// The prefix is part of the full test name, so a case name has to be unique only within its table,
// after case_name has replaced punctuation.
INSTANTIATE_TEST_SUITE_P(cb, z80_prefixed_cases, testing::ValuesIn(cb_cases), case_name);

// Several flags come from intermediate values. In cpi, 0x10 - 0x01 gives 0x0F with a half borrow;
// taking off that borrow leaves 0x0E, whose bit 3 gives X and bit 1 gives Y. ldi does the same
// with A plus the byte, 0x0A, and P says that BC is not yet 0. The 16-bit sums expect wz to be the
// old HL plus 1. INI and OUTI expect wz one above the BC they leave, IND and OUTD two below: outd
// leaves 0x0208 and 0x0206. rrd moves nibbles: A 0x12 and memory 0x34 become 0x14 and 0x23.
const z80_case ed_cases[] = {
    {"in_b_c_keeps_cyx", {0xED, 0x40}, {.f = f_y | f_x | f_c | f_h | f_n, .bc = 0x1208},
     {.f = f_s | f_y | f_x | f_c, .bc = 0x8008, .r = 2}, 12, 1, {}, {}, 0x80},
    {"in_a_c_wz", {0xED, 0x78}, {.a = 0x33, .bc = 0x1208}, {.a = 0x00, .f = f_z | f_p, .wz = 0x1209}, 12},
    {"in_c_flags_only", {0xED, 0x70}, {.bc = 0x1208}, {.f = f_s | f_p}, 12, 1, {}, {}, 0x81},
    {"out_c_a_wz", {0xED, 0x79}, {.bc = 0x12FF}, {.wz = 0x1300}, 12},
    {"sbc_hl_bc", {0xED, 0x42}, {.bc = 0x0001, .hl = 0x0000},
     {.f = f_s | f_y | f_h | f_x | f_n | f_c, .hl = 0xFFFF, .wz = 0x0001}, 15},
    {"sbc_hl_de_overflow", {0xED, 0x52}, {.de = 0x0001, .hl = 0x8000},
     {.f = f_y | f_h | f_x | f_v | f_n, .hl = 0x7FFF, .wz = 0x8001}, 15},
    {"sbc_hl_hl_zero", {0xED, 0x62}, {.hl = 0x1234}, {.f = f_z | f_n, .hl = 0x0000, .wz = 0x1235}, 15},
    {"adc_hl_bc_overflow", {0xED, 0x4A}, {.f = f_c, .hl = 0x7FFF},
     {.f = f_s | f_h | f_v, .hl = 0x8000, .wz = 0x8000}, 15},
    {"adc_hl_sp_zero", {0xED, 0x7A}, {.hl = 0xFFFF, .sp = 0x0001},
     {.f = f_z | f_h | f_c, .hl = 0x0000, .wz = 0x0000}, 15},
    {"adc_hl_de_yx", {0xED, 0x5A}, {.de = 0x2000, .hl = 0x0800},
     {.f = f_y | f_x, .hl = 0x2800, .wz = 0x0801}, 15},
    {"ld_nn_bc", {0xED, 0x43, 0x00, 0x40}, {.bc = 0x1234}, {.wz = 0x4001}, 20, 1, {},
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"ld_sp_nn_ind", {0xED, 0x7B, 0x00, 0x40}, {}, {.sp = 0x8000, .wz = 0x4001}, 20, 1,
     {{0x4000, 0x00}, {0x4001, 0x80}}},
    {"ld_nn_hl_ed_wraps", {0xED, 0x63, 0xFF, 0xFF}, {.hl = 0x1234}, {.wz = 0x0000}, 20, 1, {},
     {{0xFFFF, 0x34}, {0x0000, 0x12}}},
    {"ld_hl_nn_ind_ed", {0xED, 0x6B, 0x00, 0x40}, {}, {.hl = 0x1234, .wz = 0x4001}, 20, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"neg_one", {0xED, 0x44}, {.a = 0x01}, {.a = 0xFF, .f = f_s | f_y | f_h | f_x | f_n | f_c}, 8},
    {"neg_80", {0xED, 0x44}, {.a = 0x80}, {.a = 0x80, .f = f_s | f_v | f_n | f_c}, 8},
    {"neg_zero", {0xED, 0x44}, {.a = 0x00, .f = f_c}, {.a = 0x00, .f = f_z | f_n}, 8},
    {"neg_mirror_7c", {0xED, 0x7C}, {.a = 0x10}, {.a = 0xF0, .f = f_s | f_y | f_n | f_c}, 8},
    {"rrd", {0xED, 0x67}, {.a = 0x12, .hl = 0x4000}, {.a = 0x14, .f = f_p, .wz = 0x4001}, 18, 1,
     {{0x4000, 0x34}}, {{0x4000, 0x23}}},
    {"rld_keeps_c", {0xED, 0x6F}, {.a = 0x12, .f = f_c, .hl = 0x4000}, {.a = 0x13, .f = f_c, .wz = 0x4001},
     18, 1, {{0x4000, 0x34}}, {{0x4000, 0x42}}},
    {"ldi", {0xED, 0xA0}, {.a = 0x00, .f = f_s | f_z | f_c | f_h | f_n, .bc = 2, .de = 0x5000, .hl = 0x4000},
     {.f = f_s | f_z | f_y | f_x | f_p | f_c, .bc = 1, .de = 0x5001, .hl = 0x4001}, 16, 1,
     {{0x4000, 0x0A}}, {{0x5000, 0x0A}}},
    {"ldi_last_x_only", {0xED, 0xA0}, {.a = 0x00, .bc = 1, .de = 0x5000, .hl = 0x4000},
     {.f = f_x, .bc = 0, .de = 0x5001, .hl = 0x4001}, 16, 1, {{0x4000, 0x08}}, {{0x5000, 0x08}}},
    {"ldd_y_from_bit_1", {0xED, 0xA8}, {.a = 0x00, .bc = 1, .de = 0x5000, .hl = 0x4000},
     {.f = f_y, .bc = 0, .de = 0x4FFF, .hl = 0x3FFF}, 16, 1, {{0x4000, 0x02}}, {{0x5000, 0x02}}},
    {"cpi", {0xED, 0xA1}, {.a = 0x10, .bc = 2, .hl = 0x4000},
     {.f = f_y | f_h | f_x | f_p | f_n, .bc = 1, .hl = 0x4001, .wz = 0x0001}, 16, 1, {{0x4000, 0x01}}},
    {"cpd_match_keeps_c", {0xED, 0xA9}, {.a = 0x01, .f = f_c, .bc = 1, .hl = 0x4000},
     {.f = f_z | f_n | f_c, .bc = 0, .hl = 0x3FFF, .wz = 0xFFFF}, 16, 1, {{0x4000, 0x01}}},
    {"ini", {0xED, 0xA2}, {.bc = 0x0208, .hl = 0x4000}, {.f = f_n, .bc = 0x0108, .hl = 0x4001, .wz = 0x0109},
     16, 1, {}, {{0x4000, 0x55}}, 0x55},
    {"ini_keeps_other_flags", {0xED, 0xA2}, {.f = 0xFF, .bc = 0x0208, .hl = 0x4000},
     {.f = 0xFF & ~f_z, .bc = 0x0108, .hl = 0x4001, .wz = 0x0109}, 16, 1, {}, {{0x4000, 0x55}}, 0x55},
    {"ind_to_zero", {0xED, 0xAA}, {.bc = 0x0108, .hl = 0x4000},
     {.f = f_z | f_n, .bc = 0x0008, .hl = 0x3FFF, .wz = 0x0006}, 16, 1, {}, {{0x4000, 0x66}}, 0x66},
    {"outi", {0xED, 0xA3}, {.bc = 0x0108, .hl = 0x4000}, {.f = f_z | f_n, .bc = 0x0008, .hl = 0x4001, .wz = 0x0009},
     16, 1, {{0x4000, 0x66}}},
    {"outd", {0xED, 0xAB}, {.bc = 0x0308, .hl = 0x4000}, {.f = f_n, .bc = 0x0208, .hl = 0x3FFF, .wz = 0x0206},
     16, 1, {{0x4000, 0x66}}},
    {"im_1", {0xED, 0x56}, {}, {}, 8},
};
INSTANTIATE_TEST_SUITE_P(ed, z80_prefixed_cases, testing::ValuesIn(ed_cases), case_name);

// Displacements are signed: 0xF0 is -16, so IX 0x4010 addresses 0x4000. With a displacement
// operand, H and L mean the real registers; without one they mean the index halves.
// cp_iy_d_yx_from_operand tells operand from result: 0x00 - 0x28 is 0xD8, which has bit 5 clear,
// yet Y is expected because 0x28 has it set. In the DDCB forms the displacement precedes the
// opcode and R counts only 2 for the four bytes. Opcode 0x06 changes memory alone, while 0x00 also
// copies the result to B.
const z80_case index_cases[] = {
    {"dd_nop_counts_two_in_r", {0xDD, 0x00}, {}, {.r = 2}, 8},
    {"ld_ix_nn", {0xDD, 0x21, 0x34, 0x12}, {}, {.ix = 0x1234, .r = 2}, 14},
    {"ld_iy_nn", {0xFD, 0x21, 0x34, 0x12}, {}, {.iy = 0x1234}, 14},
    {"ld_nn_ix", {0xDD, 0x22, 0x00, 0x40}, {.ix = 0xBEEF}, {}, 20, 1, {}, {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"ld_iy_nn_ind", {0xFD, 0x2A, 0x00, 0x40}, {}, {.iy = 0xBEEF}, 20, 1, {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"inc_ix", {0xDD, 0x23}, {.f = 0xFF, .ix = 0xFFFF}, {.ix = 0x0000}, 10},
    {"dec_iy", {0xFD, 0x2B}, {.iy = 0x0000}, {.iy = 0xFFFF}, 10},
    {"add_ix_bc", {0xDD, 0x09}, {.bc = 0x0001, .ix = 0x0FFF}, {.f = f_h, .ix = 0x1000, .wz = 0x1000}, 15},
    {"add_ix_ix", {0xDD, 0x29}, {.hl = 0x7777, .ix = 0x1400}, {.f = f_y | f_x, .ix = 0x2800, .wz = 0x1401}, 15},
    {"add_iy_sp", {0xFD, 0x39}, {.iy = 0xFFFF, .sp = 0x0001}, {.f = f_h | f_c, .iy = 0x0000, .wz = 0x0000}, 15},
    {"inc_ixh", {0xDD, 0x24}, {.ix = 0x7F00}, {.f = f_s | f_h | f_v, .ix = 0x8000}, 8},
    {"dec_ixl", {0xDD, 0x2D}, {.ix = 0x0001}, {.f = f_z | f_n, .ix = 0x0000}, 8},
    {"ld_ixh_n", {0xDD, 0x26, 0x56}, {.ix = 0x1234}, {.ix = 0x5634}, 11},
    {"ld_iyl_n", {0xFD, 0x2E, 0x56}, {.iy = 0x1234}, {.iy = 0x1256}, 11},
    {"inc_ix_d_negative", {0xDD, 0x34, 0xF0}, {.ix = 0x4010}, {.f = f_s | f_h | f_v, .wz = 0x4000}, 23, 1,
     {{0x4000, 0x7F}}, {{0x4000, 0x80}}},
    {"dec_iy_d", {0xFD, 0x35, 0x05}, {.iy = 0x4000}, {.f = f_z | f_n, .wz = 0x4005}, 23, 1,
     {{0x4005, 0x01}}, {{0x4005, 0x00}}},
    {"ld_ix_d_n", {0xDD, 0x36, 0x02, 0x99}, {.ix = 0x4000}, {.wz = 0x4002}, 19, 1, {}, {{0x4002, 0x99}}},
    {"ld_b_ixh", {0xDD, 0x44}, {.ix = 0x1234}, {.bc = 0x1200}, 8},
    {"ld_a_iyl", {0xFD, 0x7D}, {.iy = 0x1234}, {.a = 0x34}, 8},
    {"ld_ixh_b", {0xDD, 0x60}, {.bc = 0x5600, .ix = 0x1234}, {.ix = 0x5634}, 8},
    {"ld_ixl_a", {0xDD, 0x6F}, {.a = 0x99, .ix = 0x1234}, {.ix = 0x1299}, 8},
    {"ld_ixh_ixl", {0xDD, 0x65}, {.ix = 0x1234}, {.ix = 0x3434}, 8},
    {"ld_h_ix_d_loads_h_itself", {0xDD, 0x66, 0x01}, {.hl = 0x1122, .ix = 0x4000},
     {.hl = 0x7722, .wz = 0x4001}, 19, 1, {{0x4001, 0x77}}},
    {"ld_ix_d_h_stores_h_itself", {0xDD, 0x74, 0x03}, {.hl = 0xAB00, .ix = 0x4000}, {.wz = 0x4003}, 19, 1,
     {}, {{0x4003, 0xAB}}},
    {"ld_a_iy_d_negative", {0xFD, 0x7E, 0xFB}, {.iy = 0x4005}, {.a = 0x42, .wz = 0x4000}, 19, 1,
     {{0x4000, 0x42}}},
    {"ld_ix_d_a", {0xDD, 0x77, 0x7F}, {.a = 0x5A, .ix = 0x4000}, {.wz = 0x407F}, 19, 1, {}, {{0x407F, 0x5A}}},
    {"add_a_ixh", {0xDD, 0x84}, {.a = 0xFF, .ix = 0x0100}, {.a = 0x00, .f = f_z | f_h | f_c}, 8},
    {"add_a_ix_d", {0xDD, 0x86, 0x01}, {.a = 0x0F, .ix = 0x4000}, {.a = 0x10, .f = f_h, .wz = 0x4001}, 19,
     1, {{0x4001, 0x01}}},
    {"cp_iy_d_yx_from_operand", {0xFD, 0xBE, 0x00}, {.a = 0x00, .iy = 0x4000},
     {.f = f_s | f_y | f_h | f_x | f_n | f_c, .wz = 0x4000}, 19, 1, {{0x4000, 0x28}}},
    {"xor_ixl", {0xDD, 0xAD}, {.a = 0xFF, .ix = 0x00FF}, {.a = 0x00, .f = f_z | f_p}, 8},
    {"pop_ix", {0xDD, 0xE1}, {.sp = 0x4000}, {.ix = 0x1234, .sp = 0x4002}, 14, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"push_iy", {0xFD, 0xE5}, {.iy = 0x1234, .sp = 0x4002}, {.sp = 0x4000}, 15, 1, {},
     {{0x4000, 0x34}, {0x4001, 0x12}}},
    {"ex_sp_ix", {0xDD, 0xE3}, {.ix = 0xBEEF, .sp = 0x4000}, {.ix = 0x1234, .wz = 0x1234}, 23, 1,
     {{0x4000, 0x34}, {0x4001, 0x12}}, {{0x4000, 0xEF}, {0x4001, 0xBE}}},
    {"jp_ix", {0xDD, 0xE9}, {.ix = 0x4321}, {.pc = 0x4321, .wz = 0x4321}, 8},
    {"ld_sp_iy", {0xFD, 0xF9}, {.iy = 0x8123}, {.sp = 0x8123}, 10},
    {"dd_ex_de_hl_runs_on_hl", {0xDD, 0xEB}, {.de = 0x1111, .hl = 0x2222, .ix = 0x3333},
     {.de = 0x2222, .hl = 0x1111}, 8},
    {"dd_ld_b_n_runs_unprefixed", {0xDD, 0x06, 0x12}, {}, {.bc = 0x1200, .r = 2}, 11},
    {"dd_ed_neg", {0xDD, 0xED, 0x44}, {.a = 0x01}, {.a = 0xFF, .f = f_s | f_y | f_h | f_x | f_n | f_c, .r = 3},
     12},
    // A dropped prefix is a 4-clock step of its own.
    {"dd_dd_last_prefix_counts", {0xDD, 0xDD, 0x21, 0x34, 0x12}, {}, {.ix = 0x1234, .r = 3}, 18, 2},
    {"fd_dd_uses_ix", {0xFD, 0xDD, 0x21, 0x34, 0x12}, {}, {.ix = 0x1234, .r = 3}, 18, 2},
    {"ddcb_rlc", {0xDD, 0xCB, 0x03, 0x06}, {.ix = 0x4000}, {.f = f_c, .wz = 0x4003, .r = 2}, 23, 1,
     {{0x4003, 0x80}}, {{0x4003, 0x01}}},
    {"ddcb_rlc_copies_to_b", {0xDD, 0xCB, 0x03, 0x00}, {.ix = 0x4000}, {.f = f_c, .bc = 0x0100, .wz = 0x4003},
     23, 1, {{0x4003, 0x80}}, {{0x4003, 0x01}}},
    {"ddcb_bit_yx_from_address", {0xDD, 0xCB, 0x00, 0x46}, {.ix = 0x2800},
     {.f = f_z | f_y | f_h | f_x | f_p, .wz = 0x2800}, 20, 1, {{0x2800, 0x00}}},
    {"fdcb_set_7", {0xFD, 0xCB, 0xFF, 0xFE}, {.iy = 0x4001}, {.wz = 0x4000}, 23, 1, {}, {{0x4000, 0x80}}},
    {"fdcb_res_0_copies_to_a", {0xFD, 0xCB, 0x00, 0x87}, {.iy = 0x4000}, {.a = 0xFE, .wz = 0x4000}, 23, 1,
     {{0x4000, 0xFF}}, {{0x4000, 0xFE}}},
    {"ddcb_srl_copies_to_h_itself", {0xDD, 0xCB, 0x01, 0x3C}, {.hl = 0x0000, .ix = 0x4000},
     {.f = f_c, .hl = 0x4000, .wz = 0x4001}, 23, 1, {{0x4001, 0x81}}, {{0x4001, 0x40}}},
};
INSTANTIATE_TEST_SUITE_P(index, z80_prefixed_cases, testing::ValuesIn(index_cases), case_name);

// What must hold after one step. DE is not part of it, so tests that care read it from the machine
// run_block hands back.
struct block_step {
    uint32_t clocks;
    uint16_t pc, bc, hl, wz;
};

// Each step of a repeating block instruction: its clocks and where it leaves
// pc, BC, HL and wz.
void run_block(const std::vector<uint8_t>& code, uint8_t a, uint16_t bc, uint16_t hl,
               const std::vector<block_step>& steps, z80_machine* out = nullptr) {
    // Away from address 0, the wz of a repeating LDIR, 0x0101, cannot be mistaken for a count up
    // from 0, which would be 0x0001.
    auto m = make_machine(code, 0x0100);
    // make_machine only places the code; pc is still 0 after the reset.
    m->cpu.pc = 0x0100;
    m->cpu.a = a;
    m->cpu.b = uint8_t(bc >> 8); m->cpu.c = uint8_t(bc);
    m->cpu.h = uint8_t(hl >> 8); m->cpu.l = uint8_t(hl);
    // DE is the destination for LDIR and LDDR; the other block instructions run here do not use
    // it.
    m->cpu.d = 0x50; m->cpu.e = 0x00;
    // Eight distinct bytes, 0x11 at 0x4000 up to 0x88 at 0x4007, so a value found elsewhere tells
    // which address it came from.
    for (uint8_t k = 0; k < 8; ++k) m->mem[0x4000 + k] = uint8_t(0x11 * (k + 1));
    m->port_in_value = 0xA5;
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_EQ(step(*m), steps[k].clocks);
        EXPECT_EQ(m->cpu.pc, steps[k].pc);
        EXPECT_EQ(m->cpu.b << 8 | m->cpu.c, steps[k].bc);
        EXPECT_EQ(m->cpu.h << 8 | m->cpu.l, steps[k].hl);
        EXPECT_EQ(m->cpu.wz, steps[k].wz);
    }
    // The copy's cpu.user still points at the local machine, which is freed on return. Callers may
    // inspect the copy but must not step it.
    if (out) *out = *m;
}

// A pass that repeats takes 21 clocks and puts pc back on the ED byte; the last takes 16 and moves
// on to 0x0102. The last pass leaves wz at 0x0101, since a plain LDI does not touch it.
TEST(z80_block, ldir_repeats_until_bc_is_zero) {
    // On the heap, because the machine contains a 64 KB array.
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB0}, 0, 3, 0x4000,
              {{21, 0x0100, 2, 0x4001, 0x0101}, {21, 0x0100, 1, 0x4002, 0x0101}, {16, 0x0102, 0, 0x4003, 0x0101}},
              m.get());
    EXPECT_EQ(m->cpu.f & f_p, 0);
    EXPECT_EQ(m->cpu.d << 8 | m->cpu.e, 0x5003);
    EXPECT_EQ(m->mem[0x5000], 0x11);
    EXPECT_EQ(m->mem[0x5001], 0x22);
    EXPECT_EQ(m->mem[0x5002], 0x33);
    // Still 0, so no fourth byte was copied.
    EXPECT_EQ(m->mem[0x5003], 0x00);
}

// Both pointers fall: 0x22 from 0x4001 goes to 0x5000, then 0x11 from 0x4000 goes to 0x4FFF,
// leaving DE at 0x4FFE.
TEST(z80_block, lddr_runs_downwards) {
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB8}, 0, 2, 0x4001, {{21, 0x0100, 1, 0x4000, 0x0101}, {16, 0x0102, 0, 0x3FFF, 0x0101}},
              m.get());
    EXPECT_EQ(m->cpu.d << 8 | m->cpu.e, 0x4FFE);
    EXPECT_EQ(m->mem[0x5000], 0x22);
    EXPECT_EQ(m->mem[0x4FFF], 0x11);
}

// A = 0x33 matches the third byte, at 0x4002, so BC stops at 2 and HL is already one past the
// match. The matching pass expects wz to rise by two, from 0x0101 to 0x0103.
TEST(z80_block, cpir_stops_early_on_a_match) {
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB1}, 0x33, 5, 0x4000,
              {{21, 0x0100, 4, 0x4001, 0x0101}, {21, 0x0100, 3, 0x4002, 0x0101}, {16, 0x0102, 2, 0x4003, 0x0103}},
              m.get());
    EXPECT_NE(m->cpu.f & f_z, 0);
    EXPECT_NE(m->cpu.f & f_p, 0);  // BC not yet 0
}

// Neither 0x11 nor 0x22 equals 0x99, so BC ends the run. Z and P both clear is how a program tells
// this from a match.
TEST(z80_block, cpir_runs_out_without_a_match) {
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB1}, 0x99, 2, 0x4000, {{21, 0x0100, 1, 0x4001, 0x0101}, {16, 0x0102, 0, 0x4002, 0x0103}},
              m.get());
    EXPECT_EQ(m->cpu.f & (f_z | f_p), 0);
}

// The first pass takes wz from 0 to 0xFFFF. The second matches 0x11 at 0x4000 and ends the run;
// one down and one up leaves 0xFFFF again.
TEST(z80_block, cpdr_wz_counts_down_then_one_up) {
    run_block({0xED, 0xB9}, 0x11, 3, 0x4001, {{21, 0x0100, 2, 0x4000, 0xFFFF}, {16, 0x0102, 1, 0x3FFF, 0xFFFF}});
}

// Here B alone is the counter and C = 0x10 is the port, so BC goes 0x0210, 0x0110, 0x0010 and two
// bytes are moved. Unlike LDIR, a repeating pass leaves a wz derived from BC, not from pc.
TEST(z80_block, inir_and_otdr_repeat_on_b) {
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB2}, 0, 0x0210, 0x4000,
              {{21, 0x0100, 0x0110, 0x4001, 0x0111}, {16, 0x0102, 0x0010, 0x4002, 0x0011}}, m.get());
    EXPECT_EQ(m->mem[0x4000], 0xA5);
    EXPECT_EQ(m->mem[0x4001], 0xA5);
    EXPECT_NE(m->cpu.f & f_z, 0);
    ASSERT_EQ(m->ports.size(), 2u);
    EXPECT_EQ(m->ports[0].port, 0x10);

    // run_block overwrites the whole machine, port log included, so the two events counted next
    // are OTDR's own. Memory holds the fresh pattern again, not the 0xA5 bytes INIR stored.
    run_block({0xED, 0xBB}, 0, 0x0210, 0x4001,
              {{21, 0x0100, 0x0110, 0x4000, 0x010E}, {16, 0x0102, 0x0010, 0x3FFF, 0x000E}}, m.get());
    ASSERT_EQ(m->ports.size(), 2u);
    EXPECT_TRUE(m->ports[0].write);
    EXPECT_EQ(m->ports[0].port, 0x10);
    // OTDR starts at 0x4001 and works down, so 0x22 goes out before 0x11.
    EXPECT_EQ(m->ports[0].value, 0x22);
    EXPECT_EQ(m->ports[1].value, 0x11);
}

// The upward counterpart of OTDR: the same two bytes leave in the opposite order, and wz ends one
// above BC.
TEST(z80_block, otir_outputs_each_byte) {
    auto m = std::make_unique<z80_machine>();
    run_block({0xED, 0xB3}, 0, 0x0207, 0x4000,
              {{21, 0x0100, 0x0107, 0x4001, 0x0108}, {16, 0x0102, 0x0007, 0x4002, 0x0008}}, m.get());
    ASSERT_EQ(m->ports.size(), 2u);
    EXPECT_EQ(m->ports[0].value, 0x11);
    EXPECT_EQ(m->ports[1].value, 0x22);
}

TEST(z80_block, interrupt_is_taken_between_repetitions) {
    // IM 1, interrupts on: the first LDIR pass ends back on the ED byte, and
    // the interrupt pushes that address.
    auto m = make_machine({0xED, 0xB0}, 0x0100);
    m->cpu.pc = 0x0100;
    m->cpu.sp = 0x8000;
    m->cpu.b = 0; m->cpu.c = 3;
    m->cpu.h = 0x40; m->cpu.l = 0x00; m->cpu.d = 0x50; m->cpu.e = 0x00;
    m->cpu.im = 1;
    m->cpu.iff1 = m->cpu.iff2 = 1;
    m->cpu.int_line = 1;
    // One step covers both the LDIR pass and the interrupt accepted at its end, hence the sum.
    EXPECT_EQ(step(*m), 21u + 13u);
    EXPECT_EQ(m->cpu.pc, 0x0038);
    EXPECT_EQ(m->mem[0x7FFE], 0x00);
    EXPECT_EQ(m->mem[0x7FFF], 0x01);
    // One of three bytes is done. Returning to the pushed 0x0100 would fetch LDIR again and go on
    // with the remaining two.
    EXPECT_EQ(m->cpu.c, 2);
}

TEST(z80_ed, ld_i_a_and_ld_a_i_with_iff2_in_pv) {
    auto m = make_machine({0xED, 0x47, 0xAF, 0xED, 0x57, 0xED, 0x57});
    m->cpu.a = 0x80;
    m->cpu.iff2 = 1;
    EXPECT_EQ(step(*m), 9u);
    EXPECT_EQ(m->cpu.i, 0x80);
    step(*m);  // XOR A
    // Set by hand to show which flags survive: C, Y and X stay, H and N are cleared. Y and X
    // cannot come from the loaded value, as 0x80 has bits 5 and 3 clear.
    m->cpu.f = f_c | f_y | f_x | f_h | f_n;
    EXPECT_EQ(step(*m), 9u);
    EXPECT_EQ(m->cpu.a, 0x80);
    EXPECT_EQ(m->cpu.f, f_s | f_p | f_c | f_y | f_x);
    m->cpu.iff2 = 0;
    m->cpu.i = 0;
    step(*m);
    EXPECT_EQ(m->cpu.f, f_z | f_c | f_y | f_x);
}

TEST(z80_ed, r_keeps_bit_7_and_counts_two_per_prefixed_instruction) {
    // LD R,A with A = 0x80, then LD A,R: both of its counts are seen.
    auto m = make_machine({0xED, 0x4F, 0xED, 0x5F});
    m->cpu.a = 0x80;
    step(*m);
    // The load must come after the instruction's own two R counts; the other way round R would
    // read 0x82.
    EXPECT_EQ(m->cpu.r, 0x80);
    EXPECT_EQ(step(*m), 9u);
    EXPECT_EQ(m->cpu.a, 0x82);

    // The low seven bits wrap from 0x7F to 0 and bit 7 stays.
    auto w = make_machine({0xED, 0x4F, 0x00, 0x00});
    w->cpu.a = 0xFF;
    step(*w);
    EXPECT_EQ(w->cpu.r, 0xFF);
    step(*w);
    EXPECT_EQ(w->cpu.r, 0x80);
    step(*w);
    EXPECT_EQ(w->cpu.r, 0x81);
}

// The first instruction also replaces B, 0x12 becoming 0x3C, and the port stays 0x08 for the
// second, so B plays no part in it.
TEST(z80_ed, in_b_c_passes_only_c_as_port) {
    auto m = make_machine({0xED, 0x40, 0xED, 0x71});
    m->cpu.b = 0x12;
    m->cpu.c = 0x08;
    m->port_in_value = 0x3C;
    step(*m);
    step(*m);
    ASSERT_EQ(m->ports.size(), 2u);
    EXPECT_FALSE(m->ports[0].write);
    EXPECT_EQ(m->ports[0].port, 0x08);
    EXPECT_EQ(m->cpu.b, 0x3C);
    EXPECT_TRUE(m->ports[1].write);  // OUT (C),0
    EXPECT_EQ(m->ports[1].port, 0x08);
    EXPECT_EQ(m->ports[1].value, 0x00);
}

// The ED opcodes that no instruction uses, listed here from the opcode map.
bool ed_opcode_is_unused(int op) {
    // Between 0xA0 and 0xBF only the block instructions, with low digits 0 to 3 and 8 to B, are in
    // use. Mirrors of real instructions are not listed: 0x7C, for one, runs as NEG.
    return op < 0x40 || op == 0x4E || op == 0x6E || op == 0x77 || op == 0x7F || (op >= 0x80 && op <= 0x9F) ||
           (op >= 0xA4 && op <= 0xA7) || (op >= 0xAC && op <= 0xAF) || (op >= 0xB4 && op <= 0xB7) || op >= 0xBC;
}

// Goes through all 256 second bytes. For those in use it checks only that nothing is printed; what
// they do is left to the other tests.
TEST(z80_ed, unknown_opcodes_print_a_line_and_change_nothing_else) {
    for (int op = 0; op < 256; ++op) {
        auto m = make_machine({0xED, uint8_t(op)});
        m->cpu.a = 0x12; m->cpu.f = 0x34; m->cpu.b = 0x56; m->cpu.c = 0x78;
        m->cpu.h = 0x40; m->cpu.l = 0x00; m->cpu.sp = 0x8000;
        // Taken from the same machine, so the callbacks and user match and same_state can compare
        // the whole record.
        z80_cpu before = m->cpu;
        testing::internal::CaptureStderr();
        uint32_t clocks = step(*m);
        // Ends the capture as well as returning the text. It has to run on every pass, before the
        // continue, because gtest allows one stderr capture at a time.
        std::string err = testing::internal::GetCapturedStderr();
        char want[40];
        // Two upper-case digits with a leading zero: op 5 must print as 05.
        std::snprintf(want, sizeof want, "unknown ED opcode: %02X\n", op);
        if (!ed_opcode_is_unused(op)) {
            EXPECT_EQ(err, "") << std::hex << op;
            continue;
        }
        SCOPED_TRACE(want);
        EXPECT_EQ(err, want);
        EXPECT_EQ(clocks, 8u);
        EXPECT_EQ(m->cpu.r, 2);
        EXPECT_EQ(m->cpu.pc, 2);
        // The expected state is the old one with just three changes: pc past both bytes, R counted
        // twice, and 8 clocks on a counter that the reset left at 0. Any other register or flag
        // that moved fails the comparison.
        z80_cpu expect = before;
        expect.pc = 2;
        expect.r = 2;
        expect.cycles = 8;
        EXPECT_TRUE(same_state(expect, m->cpu));
        EXPECT_TRUE(m->ports.empty());
    }
}

// The eight opcodes lie 8 apart from 0x45 to 0x7D, with RETI at 0x4D, and all have to behave
// alike.
TEST(z80_ed, reti_and_retn_copy_iff2_into_iff1) {
    for (uint8_t op : {0x45, 0x4D, 0x55, 0x5D, 0x65, 0x6D, 0x75, 0x7D}) {
        for (uint8_t iff2 : {0, 1}) {
            auto m = make_machine({0xED, op});
            m->cpu.sp = 0x4000;
            // The return address is stored low byte first, so these two bytes make 0x1234.
            m->mem[0x4000] = 0x34;
            m->mem[0x4001] = 0x12;
            // Starting iff1 as the opposite of iff2 makes a missing copy show up for both values.
            m->cpu.iff1 = uint8_t(!iff2);
            m->cpu.iff2 = iff2;
            EXPECT_EQ(step(*m), 14u);
            EXPECT_EQ(m->cpu.pc, 0x1234);
            EXPECT_EQ(m->cpu.wz, 0x1234);
            EXPECT_EQ(m->cpu.sp, 0x4002);
            EXPECT_EQ(m->cpu.iff1, iff2) << std::hex << int(op);
            EXPECT_EQ(m->cpu.iff2, iff2);
        }
    }
}

}  // namespace
