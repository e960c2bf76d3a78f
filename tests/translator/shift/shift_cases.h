// Where shift_cases.s puts each case: groups of one-instruction routines,
// 16 bytes apart, in the order of the assembly's loops.
#pragma once
#include <cstdint>

enum shift_op { op_asl, op_asr, op_lsl, op_lsr, op_rol, op_ror, op_roxl, op_roxr, shift_op_count };
enum bit_op { op_btst, op_bchg, op_bclr, op_bset, bit_op_count };
enum size_index { size_b, size_w, size_l, size_count };

constexpr uint32_t case_at(uint32_t base, int k) { return base + 16u * uint32_t(k); }

// OP.size D1,D0
constexpr uint32_t register_count_case(shift_op o, size_index s) { return case_at(0x1000, s * 8 + o); }
// OP.size #count,D0 with the counts 1, 3 and 8
constexpr int immediate_counts[3] = {1, 3, 8};
constexpr uint32_t immediate_count_case(shift_op o, size_index s, int count_index) {
    return case_at(0x1200, (s * 8 + o) * 3 + count_index);
}
// OP.W (A0) and OP.W -(A5); then LSR.W (A0)+, ROXR.W 4(A0), ASL.W 2(A0,D2.W),
// ROL.W (0x3C0010).L and ROR.W (0x7FF0).W
constexpr uint32_t memory_case(shift_op o, bool predecrement) { return case_at(0x1800, o * 2 + predecrement); }
constexpr uint32_t memory_mode_cases = case_at(0x1800, 16);
constexpr int memory_mode_count = 5;
// For each operation: D1,D0  #37,D0  D1,(A0)  #11,(A0)+  D1,-(A7)  #6,4(A0)
// D1,2(A0,D2.W)  #2,(0x108010).L; then BTST D1,#0x5A, BTST #3,d16(PC),
// BTST D1,d8(PC,D2.W), BCLR D0,D0 and BSET D1,(A3)+.
enum bit_form { on_dreg_dynamic, on_dreg_static, on_ind, on_postinc, on_predec_a7, on_disp, on_index, on_absl,
                bit_form_count };
constexpr uint32_t bit_case(bit_op o, bit_form f) { return case_at(0x1C00, o * 8 + f); }
constexpr uint32_t btst_immediate_case = case_at(0x1C00, 32);
constexpr uint32_t btst_pc_case = case_at(0x1C00, 33);
constexpr uint32_t btst_pc_index_case = case_at(0x1C00, 34);
constexpr uint32_t bclr_d0_d0_case = case_at(0x1C00, 35);
constexpr uint32_t bset_postinc_a3_case = case_at(0x1C00, 36);
// Scc D0 for conditions 0 to 15; then SNE (A2), SGE (A7), SEQ (A0)+,
// ST -(A7), SF 4(A0), SHI 2(A0,D2.W), SLS (0x108010).L, SLT (A7)+
constexpr uint32_t scc_register_case(int cond) { return case_at(0x1F00, cond); }
constexpr uint32_t scc_memory_cases = case_at(0x1F00, 16);
constexpr int scc_memory_count = 8;
// TAS (A0)+, TAS (A0), TAS -(A7), TAS 4(A0,D2.W), TAS D0; then MOVEP.W
// 2(A0),D0, MOVEP.L -4(A0),D0, MOVEP.W D0,1(A0), MOVEP.L D0,0(A0)
constexpr uint32_t tas_case(int k) { return case_at(0x2100, k); }
constexpr uint32_t movep_case(int k) { return case_at(0x2100, 5 + k); }
// Several of them in one routine.
constexpr uint32_t chain_case = 0x2200;
// ASR.W D0,D0 and ROL.L D0,D0
constexpr uint32_t same_register_cases = 0x2300;
