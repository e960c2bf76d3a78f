// Interpreter internals shared by the opcode-family sources.
//
// How an instruction family is added:
//  * Write its handlers in a source file of its own (ops_<family>.cpp) as
//    argument-less functions named op_<mnemonic>, one per size and operand
//    form. Templates over the size (1, 2, 4 bytes) and the operand forms
//    (ea_form below) keep that short: the form is resolved when the table is
//    built, so a handler decodes nothing but register numbers at run time.
//  * Give the file a patterns_<family>() function that calls add_pattern()
//    (or add_ea_pattern()) once per handler, and call it from
//    build_opcode_tables() in interp_core.cpp. Rows may be added in any
//    order: the builder applies them grouped by mask, fewest fixed bits
//    first (group_masks below), so a row with more fixed bits (the byte
//    (A7)+/-(A7) forms, mode-7 forms) overrides the general row of its
//    family. Two rows of the same mask must never select the same opcode;
//    the builder aborts if they do.
//  * Base clocks go in the row (five processor families); a handler
//    subtracts only extra, data-dependent clocks from remaining_clocks.
//
// Families and their files: ops_branch (Bcc, BRA, BSR, Scc, DBcc, ADDQ,
// SUBQ), ops_move (MOVE, MOVEA, MOVEQ, MOVE16), ops_immediate (ORI ... CMPI
// and the CCR/SR forms), ops_bit (BTST ... BSET, MOVEP), ops_shift, ops_single
// (NEGX ... SWAP), ops_address (LEA, PEA, MOVEM, LINK, UNLK), ops_control
// (jumps, returns, traps, STOP, RESET, SR moves), ops_arith (ADD ... CMPM),
// ops_logic (OR, AND, EOR), ops_muldiv (MUL, DIV, ABCD, SBCD, EXG).
// interp_exceptions.cpp holds exception entry, interrupts and write_sr;
// interp_core.cpp the state, register interface, builder and execute loop.
//
// Operand access order (every handler keeps to it): source address formed
// (extension words fetched, (An)+/-(An) stepped) and the source read, then
// the destination's extension words and its step, then one read and one
// write of a read-modify-write destination.
#pragma once
#include <cstdint>

#include "m68k/interp/interp.h"
#include "runtime/memory_map.h"

using opcode_handler = void (*)();

// Indices of interp_state_record::extra_clock_constants.
enum extra_clock : int {
    xc_bcc_b_not_taken, xc_bcc_w_not_taken, xc_dbcc_loop, xc_dbcc_expired, xc_scc_true_reg,
    xc_movem_word_shift, xc_movem_long_shift, xc_shift_per_bit, xc_reset_insn,
};

// The condition flags are raw result words: only X in bit 8 of flag_x, N in
// bit 7 of flag_n, Z = (flag_not_z == 0), V in bit 7 of flag_v and C in
// bit 8 of flag_c count; every other bit is garbage and must be ignored.
struct interp_state_record {
    int32_t remaining_clocks;
    uint32_t cpu_model_bit;
    uint32_t regs[16];           // D0-D7, A0-A7 (A7 the active stack pointer)
    uint32_t prev_pc;            // address of the current opcode word
    uint32_t pc;                 // next instruction-stream word; full 32 bits
    uint32_t stack_slots[7];     // [0] USP, [4] ISP, [6] MSP; active one is stale
    uint32_t vbr, sfc, dfc, cacr, caar;
    uint32_t opcode;
    uint32_t sr_t1;              // 0x8000 or 0
    uint32_t sr_t0;              // 0x4000 or 0
    uint32_t sr_s;               // 4 or 0
    uint32_t sr_m;               // 2 or 0
    uint32_t flag_x, flag_n, flag_not_z, flag_v, flag_c;
    uint32_t irq_mask;           // 0x000 to 0x700
    uint32_t irq_level;          // requested level x 256
    uint32_t stop_state;
    uint32_t address_mask;
    uint32_t sr_valid_bits;
    int32_t extra_clock_constants[9];
    uint32_t nmi_latched;
    const uint8_t* opcode_clocks;
    const uint8_t* exception_clocks;
    int32_t requested_clocks;
    uint32_t cpu_model;          // the model number, for register 31
};

extern interp_state_record interp_state;
// Short alias used by every handler.
inline interp_state_record& st = interp_state;

extern opcode_handler opcode_handler_table[65536];
extern uint8_t opcode_clock_tables[5][65536];

// ---- pattern table -------------------------------------------------------

struct clk5 {
    uint8_t c[5];
};
// The 68000 and 68010 columns, and one value for the 68020/030/040 families.
constexpr clk5 clk(int c68000, int c68010, int c68020) {
    return clk5{{uint8_t(c68000), uint8_t(c68010), uint8_t(c68020), uint8_t(c68020),
                 uint8_t(c68020)}};
}
constexpr clk5 clk_all(int c) { return clk(c, c, c); }

struct opcode_pattern {
    opcode_handler handler;
    uint32_t mask;
    uint32_t match;
    uint8_t clocks[5];
};

// The masks of the walked rows in the order their groups are applied.
inline constexpr uint32_t group_masks[6] = {0xFF00, 0xF1F8, 0xFFF0, 0xF1FF, 0xFFF8, 0xFFFF};

void add_pattern(opcode_handler handler, uint32_t mask, uint32_t match, clk5 clocks);
void build_opcode_tables();

// Family registration, called by build_opcode_tables.
void patterns_branch();
void patterns_move();
void patterns_immediate();
void patterns_bit();
void patterns_shift();
void patterns_single();
void patterns_address();
void patterns_control();
void patterns_arith();
void patterns_logic();
void patterns_muldiv();

// ---- exceptions and the status register -----------------------------------

uint32_t interp_compose_sr();
void unpack_sr_fields(uint32_t v);  // flags, mask, T, S, M; moves no stack pointer
void enter_exception(uint32_t vector, uint32_t pushed_pc);
void write_sr(uint32_t value);
void check_interrupt();
void raise_illegal_instruction();
void raise_line_f();
void raise_privilege_violation();
void raise_trap_vector(uint32_t vector);

void op_illegal();
void op_line_a();
void op_line_f();
void op_moveq();  // applied before the walk, over 0x7000/0xF100

inline uint32_t compose_ccr() {
    return ((st.flag_x >> 4) & 0x10) | ((st.flag_n >> 4) & 8) | (st.flag_not_z == 0 ? 4 : 0) |
           ((st.flag_v >> 6) & 2) | ((st.flag_c >> 8) & 1);
}
inline void unpack_ccr(uint32_t v) {
    st.flag_x = (v & 0x10) << 4;
    st.flag_n = (v & 8) << 4;
    st.flag_not_z = (v & 4) ? 0 : 1;
    st.flag_v = (v & 2) << 6;
    st.flag_c = (v & 1) << 8;
}
// Stack slot of the current mode: 0 user, 4 supervisor, 6 supervisor+M.
inline uint32_t stack_slot() { return st.sr_s | ((st.sr_s >> 1) & st.sr_m); }

// ---- memory --------------------------------------------------------------

// Instruction-stream words. Mapped pages are read in place: a call per
// word was a fifth of the interpreter's time. A null page goes to
// interp_fetch16, which knows the slow path and the verification re-run;
// each word of a long has its own lookup, as two fetch16 calls would.
inline uint32_t fetch_word(uint32_t a) {
    const uint8_t* page = read_page_table[(a >> 16) & 0xFF];
    if (page) [[likely]]
        return page_load16(page, a & 0xFFFE);
    return interp_fetch16(a);
}
inline uint32_t fetch_long(uint32_t a) {
    uint32_t offset = a & 0xFFFE;
    const uint8_t* page = read_page_table[(a >> 16) & 0xFF];
    if (page && offset <= 0xFFFC) [[likely]]
        return page_load32(page, offset);
    uint32_t high = fetch_word(a);
    return high << 16 | fetch_word(a + 2);
}
inline uint32_t fetch16() {
    uint32_t w = fetch_word(st.pc & st.address_mask);
    st.pc += 2;
    return w;
}
inline uint32_t fetch32() {
    uint32_t l = fetch_long(st.pc & st.address_mask);
    st.pc += 4;
    return l;
}
template <int sz> inline uint32_t read_mem(uint32_t a) {
    a &= st.address_mask;
    if constexpr (sz == 1) return interp_read8(a);
    else if constexpr (sz == 2) return interp_read16(a);
    else return interp_read32(a);
}
template <int sz> inline uint32_t read_pcrel(uint32_t a) {
    a &= st.address_mask;
    if constexpr (sz == 1) return interp_read8(a);
    else if constexpr (sz == 2) return interp_read16(a);
    else return interp_read32_pcrel(a);
}
template <int sz> inline void write_mem(uint32_t a, uint32_t v) {
    a &= st.address_mask;
    if constexpr (sz == 1) interp_write8(a, v & 0xFF);
    else if constexpr (sz == 2) interp_write16(a, v & 0xFFFF);
    else interp_write32(a, v);
}
inline void push32(uint32_t v) {
    st.regs[15] -= 4;
    write_mem<4>(st.regs[15], v);
}

// ---- sizes ---------------------------------------------------------------

template <int sz> constexpr uint32_t size_mask() {
    return sz == 1 ? 0xFFu : sz == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}
template <int sz> constexpr uint32_t sign_extend(uint32_t v) {
    if constexpr (sz == 1) return uint32_t(int32_t(int8_t(v)));
    else if constexpr (sz == 2) return uint32_t(int32_t(int16_t(v)));
    else return v;
}
// Writes the low sz bytes of a data register, keeping the rest.
template <int sz> inline void set_dn(uint32_t r, uint32_t v) {
    if constexpr (sz == 4) st.regs[r] = v;
    else st.regs[r] = (st.regs[r] & ~size_mask<sz>()) | (v & size_mask<sz>());
}

// ---- effective addresses ---------------------------------------------------

// Operand forms; mode 7 is split by register, and the byte (A7)+ / -(A7)
// forms (which step A7 by 2) are forms of their own.
enum ea_form : int {
    f_dn, f_an, f_ind, f_pi, f_pd, f_d16, f_idx, f_absw, f_absl, f_pcd, f_pci, f_imm,
    f_pi7, f_pd7,
};
inline constexpr int ea_form_count = 14;

// Mode and register bits of a form (register 0 where it is free).
constexpr uint32_t form_bits(int f) {
    constexpr uint32_t bits[ea_form_count] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30,
                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x1F, 0x27};
    return bits[f];
}
// True when the form fixes its register field.
constexpr bool form_fixed(int f) { return f >= f_absw; }
constexpr bool form_is_memory(int f) { return f >= f_ind && f != f_imm; }

// 68000 effective-address time of a form, for byte/word or long operands.
constexpr int ea_time_68000(int sz, int f) {
    constexpr int t[ea_form_count] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4, 4, 6};
    return t[f] + ((sz == 4 && f >= f_ind) ? 4 : 0);
}

inline uint32_t indexed(uint32_t base) {
    uint32_t ext = fetch16();
    uint32_t x = st.regs[ext >> 12];
    if (!(ext & 0x800)) x = uint32_t(int32_t(int16_t(x)));
    return base + uint32_t(int32_t(int8_t(ext))) + x;
}

// Address of a memory form on address register r (0-7), with its extension
// words fetched and its register stepped. Not masked.
template <int sz, int f> inline uint32_t ea_address(uint32_t r) {
    uint32_t& an = st.regs[8 + (form_fixed(f) ? 7 : r)];
    if constexpr (f == f_ind) return an;
    else if constexpr (f == f_pi || f == f_pi7) {
        uint32_t a = an;
        an += (f == f_pi7 && sz == 1) ? 2 : sz;
        return a;
    } else if constexpr (f == f_pd || f == f_pd7) {
        an -= (f == f_pd7 && sz == 1) ? 2 : sz;
        return an;
    } else if constexpr (f == f_d16) return an + uint32_t(int32_t(int16_t(fetch16())));
    else if constexpr (f == f_idx) return indexed(an);
    else if constexpr (f == f_absw) return uint32_t(int32_t(int16_t(fetch16())));
    else if constexpr (f == f_absl) return fetch32();
    else if constexpr (f == f_pcd) {
        uint32_t base = st.pc;
        return base + uint32_t(int32_t(int16_t(fetch16())));
    } else if constexpr (f == f_pci) return indexed(st.pc);
    else static_assert(f == f_ind, "not a memory form");
}

// Reads a source operand of any form, zero-extended from its size.
template <int sz, int f> inline uint32_t read_ea(uint32_t r) {
    if constexpr (f == f_dn) return st.regs[r] & size_mask<sz>();
    else if constexpr (f == f_an) return st.regs[8 + r] & size_mask<sz>();
    else if constexpr (f == f_imm) {
        if constexpr (sz == 1) return fetch16() & 0xFF;
        else if constexpr (sz == 2) return fetch16();
        else return fetch32();
    } else if constexpr (f == f_pcd || f == f_pci) return read_pcrel<sz>(ea_address<sz, f>(r));
    else return read_mem<sz>(ea_address<sz, f>(r));
}

// The register field of the low EA (bits 0-2).
inline uint32_t ea_reg() { return st.opcode & 7; }
// The register field in bits 9-11.
inline uint32_t hi_reg() { return (st.opcode >> 9) & 7; }

// Read-modify-write of a data-alterable destination (Dn or memory) at bits
// 0-5: op(d) returns the result, which is written back at the same place.
template <int sz, int f, typename op_t> inline void modify_ea(op_t op) {
    uint32_t r = ea_reg();
    if constexpr (f == f_dn) {
        set_dn<sz>(r, op(st.regs[r] & size_mask<sz>()));
    } else {
        uint32_t a = ea_address<sz, f>(r);
        write_mem<sz>(a, op(read_mem<sz>(a)));
    }
}

// ---- flags ---------------------------------------------------------------

// Logic, move and test: N, Z from the value; V = C = 0; X kept.
template <int sz> inline void flags_logic(uint32_t v) {
    st.flag_n = v >> (sz * 8 - 8);
    st.flag_not_z = v & size_mask<sz>();
    st.flag_v = st.flag_c = 0;
}

// r = d + s with all five flags (X too when with_x); d, s zero-extended.
template <int sz, bool with_x = true> inline uint32_t add_flags(uint32_t d, uint32_t s) {
    uint32_t r = d + s;
    if constexpr (sz == 4) {
        st.flag_n = r >> 24;
        st.flag_not_z = r;
        st.flag_v = ((s ^ r) & (d ^ r)) >> 24;
        st.flag_c = ((s & d) | (~r & (s | d))) >> 23;
    } else {
        constexpr int sh = sz == 1 ? 0 : 8;
        st.flag_n = r >> sh;
        st.flag_not_z = r & size_mask<sz>();
        st.flag_v = ((s ^ r) & (d ^ r)) >> sh;
        st.flag_c = r >> sh;
    }
    if constexpr (with_x) st.flag_x = st.flag_c;
    return r & size_mask<sz>();
}

// r = d - s with all five flags (X too when with_x); d, s zero-extended.
template <int sz, bool with_x = true> inline uint32_t sub_flags(uint32_t d, uint32_t s) {
    uint32_t r = d - s;
    if constexpr (sz == 4) {
        st.flag_n = r >> 24;
        st.flag_not_z = r;
        st.flag_v = ((s ^ d) & (r ^ d)) >> 24;
        st.flag_c = ((s & r) | (~d & (s | r))) >> 23;
    } else {
        constexpr int sh = sz == 1 ? 0 : 8;
        st.flag_n = r >> sh;
        st.flag_not_z = r & size_mask<sz>();
        st.flag_v = ((s ^ d) & (r ^ d)) >> sh;
        st.flag_c = r >> sh;
    }
    if constexpr (with_x) st.flag_x = st.flag_c;
    return r & size_mask<sz>();
}

// ---- conditions ----------------------------------------------------------

template <int cc> inline bool cond() {
    const bool c = st.flag_c & 0x100, v = st.flag_v & 0x80, n = st.flag_n & 0x80,
               z = st.flag_not_z == 0;
    if constexpr (cc == 0) return true;
    else if constexpr (cc == 1) return false;
    else if constexpr (cc == 2) return !c && !z;
    else if constexpr (cc == 3) return c || z;
    else if constexpr (cc == 4) return !c;
    else if constexpr (cc == 5) return c;
    else if constexpr (cc == 6) return !z;
    else if constexpr (cc == 7) return z;
    else if constexpr (cc == 8) return !v;
    else if constexpr (cc == 9) return v;
    else if constexpr (cc == 10) return !n;
    else if constexpr (cc == 11) return n;
    else if constexpr (cc == 12) return n == v;
    else if constexpr (cc == 13) return n != v;
    else if constexpr (cc == 14) return n == v && !z;
    else return n != v || z;
}

// ---- row helpers -----------------------------------------------------------

// One row for a handler whose operand form sits in bits 0-5 of base; bits
// 9-11 are free when hi_free (a register or quick-data field there).
inline void add_ea_pattern(opcode_handler h, uint32_t base, int form, bool hi_free, clk5 c) {
    uint32_t mask = 0xFFFF;
    if (!form_fixed(form)) mask &= ~0x0007u;
    if (hi_free) mask &= ~0x0E00u;
    add_pattern(h, mask, base | form_bits(form), c);
}
