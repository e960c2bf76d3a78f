// Entry, instruction-stream fetch and the opcode table built from the rows.
#include "m68k/disasm/disasm.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "m68k/disasm/dasm_internal.h"
#include "runtime/memory_map.h"

// Turns the instruction at an address into text by way of a 65536-entry table of handlers, one per
// opcode word. disassemble sets the shared call state, fetches the opcode and calls its handler,
// which writes dasm_text. Each fetch moves dasm_pc, and the distance it moved is the returned
// length. The table is the same for all CPU types; dasm_gate tests the type during a call.
dasm_handler dasm_handler_table[0x10000];
uint32_t dasm_cpu_bit;
bool dasm_24bit;
uint32_t dasm_pc;
uint32_t dasm_opcode;
char dasm_text[160];
char dasm_comment[32];

static bool table_built;

namespace {
// Types of one family share a bit, which the gate masks test; 68EC020 and 68020 differ just in the
// width of the fetch address.
struct cpu_type_info {
    uint32_t family_bit;
    bool fetch_24bit;
};
// Indexed by CPU type - 1.
constexpr cpu_type_info cpu_types[9] = {
    {1, true},    // 68000
    {2, true},    // 68010
    {4, true},    // 68EC020
    {4, false},   // 68020
    {8, false},   // 68EC030
    {8, false},   // 68030
    {16, false},  // 68EC040
    {16, false},  // 68LC040
    {16, false},  // 68040
};
}  // namespace

// Only the address handed to the reader is masked. dasm_pc keeps counting past $FFFFFF, so the
// length stays correct when fetching wraps.
static uint32_t stream_address(uint32_t address) { return dasm_24bit ? address & 0xFFFFFF : address; }

uint32_t dasm_fetch16() {
    uint32_t word = disasm_read16(stream_address(dasm_pc)) & 0xFFFF;
    dasm_pc += 2;
    return word;
}

uint32_t dasm_fetch32() {
    uint32_t value = disasm_read32(stream_address(dasm_pc));
    dasm_pc += 4;
    return value;
}

void dasm_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(dasm_text, sizeof dasm_text, format, args);
    va_end(args);
}

// The scan stops at the last byte, so appending to a full text adds nothing.
void dasm_append(const char* format, ...) {
    size_t used = 0;
    while (used < sizeof dasm_text - 1 && dasm_text[used]) used++;
    va_list args;
    va_start(args, format);
    vsnprintf(dasm_text + used, sizeof dasm_text - used, format, args);
    va_end(args);
}

void dasm_illegal() { dasm_print("dc.w $%04x; ILLEGAL", dasm_opcode); }
void dasm_op_line_a() { dasm_print("dc.w    $%04x; opcode 1010", dasm_opcode); }
void dasm_op_line_f() { dasm_print("dc.w    $%04x; opcode 1111", dasm_opcode); }

// On false the text is already written and the caller should just return. Test the gate before
// fetching extension words, as fetched words count in the length.
bool dasm_gate(uint32_t gate) {
    if (dasm_cpu_bit & gate) return true;
    if ((dasm_opcode & 0xF000) == 0xF000)
        dasm_op_line_f();
    else
        dasm_illegal();
    return false;
}

static bool is_move_row(const disasm_pattern& row) {
    return row.handler == dasm_op_move_b || row.handler == dasm_op_move_w || row.handler == dasm_op_move_l;
}

// Modes 0 to 6 map to $800 down to $020; the mode 7 forms have a bit each. Fields 61 to 63 give 0
// and so fail any row that has a mask.
static uint32_t ea_mask_bit(uint32_t field) {
    if (field < 56) return 0x800u >> (field >> 3);
    switch (field) {
        case 56: return 0x010;
        case 57: return 0x008;
        case 58: return 0x002;
        case 59: return 0x001;
        case 60: return 0x004;
        default: return 0;
    }
}

bool dasm_row_accepts(const disasm_pattern& row, uint32_t op) {
    if ((op & row.mask) != row.match) return false;
    if (is_move_row(row)) {
        // Move holds its destination with register above mode, so the halves are swapped into the
        // usual order: $1280 gives 17, (A1). Address registers and fields above 57 are refused.
        uint32_t d = ((op >> 3) & 0x38) | ((op >> 9) & 7);
        if (!(d <= 7 || (d >= 16 && d <= 57))) return false;
    }
    if (row.ea_mask == 0) return true;
    return (row.ea_mask & ea_mask_bit(op & 0x3F)) != 0;
}

static std::vector<disasm_pattern> all_rows() {
    std::vector<disasm_pattern> rows;
    for (const disasm_pattern* list : {dasm_rows_68000, dasm_rows_68010, dasm_rows_coprocessor})
        for (const disasm_pattern* row = list; row->handler; row++) rows.push_back(*row);
    return rows;
}

int dasm_pattern_count() { return static_cast<int>(all_rows().size()); }

static bool dasm_compare_specificity(const disasm_pattern& a, const disasm_pattern& b) {
    return std::popcount(a.mask) > std::popcount(b.mask);
}

void dasm_build_table() {
    std::vector<disasm_pattern> rows = all_rows();
    // Rows with more fixed bits come first, as the first accepting row wins. The stable sort keeps
    // list order among equals.
    std::stable_sort(rows.begin(), rows.end(), dasm_compare_specificity);
    for (uint32_t op = 0; op < 0x10000; op++) {
        dasm_handler_table[op] = dasm_illegal;
        for (const disasm_pattern& row : rows) {
            if (dasm_row_accepts(row, op)) {
                dasm_handler_table[op] = row.handler;
                break;
            }
        }
    }
}

uint32_t disassemble(char* buffer, size_t capacity, uint32_t address, uint32_t cpu_type) {
    if (!table_built) {
        dasm_build_table();
        table_built = true;
    }
    // Unsigned arithmetic turns type 0 into a huge number, so this one test also rejects it.
    if (cpu_type - 1 > 8) return 0;
    dasm_cpu_bit = cpu_types[cpu_type - 1].family_bit;
    dasm_24bit = cpu_types[cpu_type - 1].fetch_24bit;
    dasm_pc = address;
    // Cleared for each call because not every operand writes a comment; an old one would otherwise
    // be printed again.
    dasm_comment[0] = 0;
    dasm_text[0] = 0;
    dasm_opcode = dasm_fetch16();
    dasm_handler_table[dasm_opcode]();
    if (capacity > 0) snprintf(buffer, capacity, "%s%s", dasm_text, dasm_comment);
    return dasm_pc - address;
}
