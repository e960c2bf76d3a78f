// MOVE, MOVEA, MOVEQ and MOVE16.
#include "m68k/interp/interp_internal.h"

// Copies a value from a source to a destination form and sets the flags from it, except for MOVEA
// and MOVE16, which leave them alone. The source is read completely, with its extension words and
// register steps, before the destination is addressed; that order decides the result when both use
// one address register. patterns_move generates a handler for each permitted pair of forms and
// packs both into the opcode.
template <int sz, int sf, int df> void op_move() {
    uint32_t v = read_ea<sz, sf>(ea_reg());
    uint32_t r = hi_reg();
    if constexpr (df == f_dn) {
        set_dn<sz>(r, v);
    } else if constexpr (sz == 4 && df == f_pd) {
        // A long pushed through -(An) goes out low word first.
        uint32_t& an = st.regs[8 + r];
        // Stepped once by 4, then both halves are placed: with An = 0x1008 and v = 0x11223344,
        // 0x3344 goes to 0x1006 and then 0x1122 to 0x1004.
        an -= 4;
        write_mem<2>(an + 2, v);
        write_mem<2>(an, v >> 16);
    } else {
        write_mem<sz>(ea_address<sz, df>(r), v);
    }
    flags_logic<sz>(v);
}

template <int sz, int sf> void op_movea() {
    uint32_t v = read_ea<sz, sf>(ea_reg());
    // A word fills the whole register by sign extension: 0x8000 becomes 0xFFFF8000.
    st.regs[8 + hi_reg()] = sign_extend<sz>(v);
}

void op_moveq() {
    // The low opcode byte is signed, so 0x70FF loads 0xFFFFFFFF into D0 and sets N.
    uint32_t v = uint32_t(int32_t(int8_t(st.opcode)));
    st.regs[hi_reg()] = v;
    flags_logic<4>(v);
}

void op_move16() {
    // Other models take the line F exception before the extension word is fetched or a register
    // moves.
    if (!(st.cpu_model_bit & (0x080 | 0x100 | 0x200))) {
        raise_line_f();
        return;
    }
    uint32_t ext = fetch16();
    uint32_t& ax = st.regs[8 + ea_reg()];
    uint32_t& ay = st.regs[8 + ((ext >> 12) & 7)];
    // Both registers hold their start values during the copy, so k alone moves the address across
    // the 16 bytes.
    for (uint32_t k = 0; k < 16; k += 4) write_mem<4>(ay + k, read_mem<4>(ax + k));
    ax += 16;
    ay += 16;
}

namespace {

template <int... fs> struct forms {};

constexpr int src_time_68020(int sz, int f) {
    constexpr int t[ea_form_count] = {0, 0, 4, 4, 5, 5, 7, 4, 4, 5, 7, 2, 4, 5};
    // A long immediate costs 4, twice the table's value for the shorter ones.
    return f == f_imm && sz == 4 ? 4 : t[f];
}
constexpr int dst_time_68020(int f) {
    constexpr int t[ea_form_count] = {0, 0, 2, 2, 3, 3, 5, 2, 4, 0, 0, 0, 2, 3};
    return t[f];
}
constexpr int dst_time_68000(int sz, int f) {
    // Predecrement is priced as plain (An) when it is the destination.
    return ea_time_68000(sz, (f == f_pd || f == f_pd7) ? f_ind : f);
}

// MOVE has its own size codes, 1 for byte, 3 for word and 2 for long, so the codes of the other
// instructions do not fit.
constexpr uint32_t size_code(int sz) { return sz == 1 ? 0x1000 : sz == 2 ? 0x3000 : 0x2000; }

// Adds the row of one handler with its source in bits 0-5 and its
// destination (register above mode) in bits 6-11.
void add_move_row(opcode_handler h, int sz, int sf, int df, clk5 c) {
    uint32_t db = form_bits(df);
    // The destination has its register above its mode, the reverse of the source. Absolute long, 7
    // and 1, becomes 1 << 9 | 7 << 6 = 0x3C0.
    uint32_t match = size_code(sz) | ((db & 7) << 9) | ((db >> 3) << 6) | form_bits(sf);
    uint32_t mask = 0xFFFF;
    // Register bits are left open unless the form fixes them, as the A7 and absolute forms do.
    if (!form_fixed(sf)) mask &= ~0x0007u;
    if (!form_fixed(df)) mask &= ~0x0E00u;
    add_pattern(h, mask, match, c);
}

template <int sz, int sf, int df> void add_move() {
    int c68000 = 4 + ea_time_68000(sz, sf) + dst_time_68000(sz, df);
    int c68010 = c68000 + ((sz == 4 && df == f_pd) ? 2 : 0);
    int c68020 = 2 + src_time_68020(sz, sf) + dst_time_68020(df);
    add_move_row(op_move<sz, sf, df>, sz, sf, df, clk(c68000, c68010, c68020));
}

template <int sz, int sf, int... dfs> void add_move_dests(forms<dfs...>) {
    (add_move<sz, sf, dfs>(), ...);
}
// Two form lists expand one inside the other, giving a row for each source with each destination.
template <int sz, int... sfs, typename dests_t> void add_moves(forms<sfs...>, dests_t dests) {
    (add_move_dests<sz, sfs>(dests), ...);
}

// MOVEA is the MOVE encoding with an address register as destination, so the MOVE destination
// lists omit f_an.
template <int sz, int... sfs> void add_moveas(forms<sfs...>) {
    (add_move_row(op_movea<sz, sfs>, sz, sfs, f_an,
                  clk(4 + ea_time_68000(sz, sfs), 4 + ea_time_68000(sz, sfs),
                      2 + src_time_68020(sz, sfs))),
     ...);
}

using byte_sources = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci,
                           f_imm, f_pi7, f_pd7>;
using sources = forms<f_dn, f_an, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci,
                      f_imm>;
using byte_dests = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pi7, f_pd7>;
using dests = forms<f_dn, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl>;

}  // namespace

void patterns_move() {
    // Byte sources omit f_an, as address registers have no byte access.
    add_moves<1>(byte_sources{}, byte_dests{});
    add_moves<2>(sources{}, dests{});
    add_moves<4>(sources{}, dests{});
    add_moveas<2>(sources{});
    add_moveas<4>(sources{});
    add_pattern(op_move16, 0xFFF8, 0xF620, clk5{{0, 0, 0, 0, 4}});
}
