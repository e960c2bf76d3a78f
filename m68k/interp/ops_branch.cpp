// Opcode lines 5 and 6: Bcc, BRA, BSR, Scc, DBcc, ADDQ and SUBQ.
#include <utility>

#include "m68k/interp/interp_internal.h"

namespace {

// Runs the branches, the condition-driven instructions and the quick add and subtract, whose small
// operands sit inside st.opcode. Handlers start with st.pc just past the opcode, so displacements
// count from there and a word displacement still has to be fetched or skipped. Table clocks cover
// one outcome of a conditional instruction, and the handler adjusts st.remaining_clocks for the
// others. patterns_branch expands the sixteen conditions and the operand sizes into opcode rows.
inline uint32_t disp8() { return uint32_t(int32_t(int8_t(st.opcode))); }
// A field of 0 means 8: (0 - 1) & 7 is 7, plus 1. A field of 3 gives 2 + 1 = 3.
inline uint32_t quick_data() { return ((((st.opcode >> 9) & 7) - 1) & 7) + 1; }

// A branch to itself burns the rest of the slice in one step, as if it had
// run until the budget was gone.
inline void idle_check() {
    if (st.pc == st.prev_pc && st.remaining_clocks > 0) {
        // With a cost of 10, 1003 remaining clocks become 3, as if 100 more rounds had run. The
        // test for a positive cost keeps the remainder from dividing by zero.
        int32_t base = st.opcode_clocks[st.opcode];
        if (base > 0) st.remaining_clocks %= base;
    }
}

// pc = address of the displacement word + its value.
inline void branch_w() {
    // Saved in its own statement because fetch16 advances st.pc, and C++ does not fix the order of
    // the two operands of a sum.
    uint32_t base = st.pc;
    st.pc = base + uint32_t(int32_t(int16_t(fetch16())));
}

}  // namespace

void op_bra_b() {
    st.pc += disp8();
    idle_check();
}
void op_bra_w() {
    branch_w();
    idle_check();
}
void op_bsr_b() {
    // The return address is the next instruction, so it is pushed before the displacement moves
    // st.pc.
    push32(st.pc);
    st.pc += disp8();
}
void op_bsr_w() {
    uint32_t base = st.pc;
    uint32_t d = uint32_t(int32_t(int16_t(fetch16())));
    // By now st.pc is past the displacement word and is the return address, while the target still
    // counts from base.
    push32(st.pc);
    st.pc = base + d;
}

template <int cc> void op_bcc_b() {
    // The table charges the taken branch, and falling through corrects that by a constant.
    if (cond<cc>()) st.pc += disp8();
    else st.remaining_clocks -= st.extra_clock_constants[xc_bcc_b_not_taken];
}
template <int cc> void op_bcc_w() {
    if (cond<cc>()) {
        branch_w();
    } else {
        // Steps over the displacement word without reading it.
        st.pc += 2;
        st.remaining_clocks -= st.extra_clock_constants[xc_bcc_w_not_taken];
    }
}

// A true condition ends the loop with the counter untouched. Otherwise the low word of Dn counts
// down and the branch is taken until it wraps, so a start value of 3 runs a loop body placed
// before it four times.
template <int cc> void op_dbcc() {
    if (cond<cc>()) {
        st.pc += 2;
        return;
    }
    uint32_t& d = st.regs[ea_reg()];
    uint32_t low = (d - 1) & 0xFFFF;
    // The count never borrows from the upper half: 0x00050000 becomes 0x0005FFFF, and the loop
    // ends.
    d = (d & 0xFFFF0000) | low;
    if (low == 0xFFFF) {
        st.pc += 2;
        st.remaining_clocks -= st.extra_clock_constants[xc_dbcc_expired];
    } else {
        branch_w();
        st.remaining_clocks -= st.extra_clock_constants[xc_dbcc_loop];
    }
}

template <int cc, int f> void op_scc() {
    uint32_t v = cond<cc>() ? 0xFF : 0;
    if constexpr (f == f_dn) {
        set_dn<1>(ea_reg(), v);
        // Condition 0 is constantly true and its row already charges 6 clocks, so the run-time
        // extra is for conditions 2 and up.
        if (cc >= 2 && v) st.remaining_clocks -= st.extra_clock_constants[xc_scc_true_reg];
    } else {
        write_mem<1>(ea_address<1, f>(ea_reg()), v);
    }
}

template <int sz, int f> void op_addq() {
    uint32_t q = quick_data();
    // modify_ea supplies the old operand and stores what the lambda returns, while add_flags
    // yields the sum and sets the flags.
    modify_ea<sz, f>([q](uint32_t d) { return add_flags<sz>(d, q); });
}
template <int sz, int f> void op_subq() {
    uint32_t q = quick_data();
    modify_ea<sz, f>([q](uint32_t d) { return sub_flags<sz>(d, q); });
}
// Word and long alike: the whole address register, no flags.
void op_addq_an() { st.regs[8 + ea_reg()] += quick_data(); }
void op_subq_an() { st.regs[8 + ea_reg()] -= quick_data(); }

namespace {

template <int cc> void add_condition_rows() {
    const uint32_t c = uint32_t(cc) << 8;
    if constexpr (cc == 0) {
        // A zero displacement byte announces a word displacement, so the exact 0x6000 row has to
        // win over this wider one that also covers it.
        add_pattern(op_bra_b, 0xFF00, 0x6000, clk_all(10));
        add_pattern(op_bra_w, 0xFFFF, 0x6000, clk_all(10));
        add_pattern(op_bra_b, 0xFFFF, 0x60FF, clk_all(10));
    } else if constexpr (cc == 1) {
        add_pattern(op_bsr_b, 0xFF00, 0x6100, clk_all(18));
        add_pattern(op_bsr_w, 0xFFFF, 0x6100, clk_all(18));
        add_pattern(op_bsr_b, 0xFFFF, 0x61FF, clk_all(18));
    } else {
        add_pattern(op_bcc_b<cc>, 0xFF00, 0x6000 | c, clk_all(10));
        add_pattern(op_bcc_w<cc>, 0xFFFF, 0x6000 | c, clk_all(10));
        add_pattern(op_bcc_b<cc>, 0xFFFF, 0x60FF | c, clk_all(10));
    }
    // DBcc is the Scc encoding with address register mode, so the Scc rows below leave f_an out.
    add_pattern(op_dbcc<cc>, 0xFFF8, 0x50C8 | c, clk_all(12));
    const int dn = cc == 0 ? 6 : 4;
    add_ea_pattern(op_scc<cc, f_dn>, 0x50C0 | c, f_dn, false, clk_all(dn));
    add_ea_pattern(op_scc<cc, f_ind>, 0x50C0 | c, f_ind, false, clk_all(12));
    add_ea_pattern(op_scc<cc, f_pi>, 0x50C0 | c, f_pi, false, clk_all(12));
    add_ea_pattern(op_scc<cc, f_pd>, 0x50C0 | c, f_pd, false, clk_all(14));
    add_ea_pattern(op_scc<cc, f_d16>, 0x50C0 | c, f_d16, false, clk_all(16));
    add_ea_pattern(op_scc<cc, f_idx>, 0x50C0 | c, f_idx, false, clk_all(18));
    add_ea_pattern(op_scc<cc, f_absw>, 0x50C0 | c, f_absw, false, clk_all(16));
    add_ea_pattern(op_scc<cc, f_absl>, 0x50C0 | c, f_absl, false, clk_all(20));
    add_ea_pattern(op_scc<cc, f_pi7>, 0x50C0 | c, f_pi7, false, clk_all(12));
    add_ea_pattern(op_scc<cc, f_pd7>, 0x50C0 | c, f_pd7, false, clk_all(14));
}

template <int... cc> void add_all_conditions(std::integer_sequence<int, cc...>) {
    (add_condition_rows<cc>(), ...);
}

// The register cost is complete in itself. Memory forms add the address time to 8, or to 12 for a
// long.
template <int sz, int f> void add_quick_rows() {
    constexpr uint32_t size_bits = sz == 1 ? 0 : sz == 2 ? 0x40 : 0x80;
    const int clocks = f == f_dn ? (sz == 4 ? 8 : 4) : (sz == 4 ? 12 : 8) + ea_time_68000(sz, f);
    add_ea_pattern(op_addq<sz, f>, 0x5000 | size_bits, f, true, clk_all(clocks));
    add_ea_pattern(op_subq<sz, f>, 0x5100 | size_bits, f, true, clk_all(clocks));
}

template <int sz, int... fs> void add_quick_forms() { (add_quick_rows<sz, fs>(), ...); }

}  // namespace

void patterns_branch() {
    add_all_conditions(std::make_integer_sequence<int, 16>{});
    // Bytes need the separate A7 forms, since the stack pointer steps by 2 even for a byte. Words
    // and longs step A7 like the other registers.
    add_quick_forms<1, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>();
    add_quick_forms<2, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
    add_quick_forms<4, f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>();
    // Address registers have word and long rows but none for bytes.
    add_ea_pattern(op_addq_an, 0x5040, f_an, true, clk_all(8));
    add_ea_pattern(op_addq_an, 0x5080, f_an, true, clk_all(8));
    add_ea_pattern(op_subq_an, 0x5140, f_an, true, clk_all(8));
    add_ea_pattern(op_subq_an, 0x5180, f_an, true, clk_all(8));
}
