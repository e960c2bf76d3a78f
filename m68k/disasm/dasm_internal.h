// Shared state and helpers of the disassembler's own sources. Not for use
// outside m68k/disasm/ (the unit tests look at the tables through it).
#pragma once
#include <cstdint>

using dasm_handler = void (*)();

struct disasm_pattern {
    dasm_handler handler;
    uint16_t mask;
    uint16_t match;
    uint16_t ea_mask;  // 0: no addressing-mode test
};

// Rows of each instruction group, each list ended by a row with a null handler.
extern const disasm_pattern dasm_rows_68000[];
extern const disasm_pattern dasm_rows_68010[];
extern const disasm_pattern dasm_rows_coprocessor[];

extern dasm_handler dasm_handler_table[0x10000];
void dasm_build_table();
bool dasm_row_accepts(const disasm_pattern& row, uint32_t op);
int dasm_pattern_count();

// State of the call in progress.
extern uint32_t dasm_cpu_bit;
extern bool dasm_24bit;
extern uint32_t dasm_pc;
extern uint32_t dasm_opcode;
extern char dasm_text[160];
extern char dasm_comment[32];

// Gate masks of the later families.
constexpr uint32_t dasm_gate_010_up = 0x1E;
constexpr uint32_t dasm_gate_020_up = 0x1C;
constexpr uint32_t dasm_gate_020 = 0x04;
constexpr uint32_t dasm_gate_030_up = 0x18;
constexpr uint32_t dasm_gate_040 = 0x10;

uint32_t dasm_fetch16();
uint32_t dasm_fetch32();

// Formatted write of the whole instruction text.
void dasm_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends to the instruction text.
void dasm_append(const char* format, ...) __attribute__((format(printf, 1, 2)));

// False (with the data word written) when the CPU of the call is not in gate.
bool dasm_gate(uint32_t gate);

void dasm_illegal();
void dasm_op_line_a();
void dasm_op_line_f();
void dasm_op_move_b();
void dasm_op_move_w();
void dasm_op_move_l();

// Operand texts. Each returned text stays valid until the next call that
// writes the same buffer (the effective address keeps two).
const char* dasm_ea_text(uint32_t field, uint32_t size);
const char* dasm_signed_hex8(uint32_t v);
const char* dasm_signed_hex16(uint32_t v);
const char* dasm_signed_hex32(uint32_t v);
const char* dasm_imm_text(uint32_t size);
const char* dasm_signed_imm_text(uint32_t size);
// Register list of movem; reversed is the -(An) bit order.
const char* dasm_register_list(uint32_t mask, bool reversed);

extern const char* const dasm_cc_names[16];
extern const uint32_t dasm_quick_values[8];
extern const uint32_t dasm_bitfield_values[32];
extern const char* const dasm_fpu_cc_names[64];
extern const char* const dasm_fpu_size_suffixes[8];
extern const char* const dasm_pmmu_cc_names[16];
extern const char* const dasm_mmu_reg_names[8];

// Common operand fields of the opcode.
inline uint32_t dasm_rx() { return (dasm_opcode >> 9) & 7; }
inline uint32_t dasm_ry() { return dasm_opcode & 7; }
inline uint32_t dasm_ea_field() { return dasm_opcode & 0x3F; }
inline const char* dasm_cc() { return dasm_cc_names[(dasm_opcode >> 8) & 15]; }
