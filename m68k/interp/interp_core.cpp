// Interpreter state, CPU models, register interface, table builder and the
// execute loop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "m68k/interp/interp_internal.h"

// Runs 68000-family code by looking up each opcode word in a handler table and charging clocks
// from a parallel table. interp_init fills the tables and must come before interp_execute.
// Choosing a model sets address mask, status bits and clock table, while the handler table is
// common to all models. The register interface and the execute loop work on the same global state,
// so the host moves registers between runs.
interp_state_record interp_state;
opcode_handler opcode_handler_table[65536];
// The first index is the clock family of the model, the second the opcode word.
uint8_t opcode_clock_tables[5][65536];

namespace {

bool tables_built = false;

// Exception clocks by vector. Every model uses the 68000's: only the 68000
// is ever selected by the program.
uint8_t exception_clock_table[256];

void build_exception_clocks() {
    for (int v = 0; v < 256; ++v) {
        // Vectors not listed below keep 4 clocks: vector 9 costs 34, vector 64 costs 4.
        int c = 4;
        if (v == 0) c = 40;
        else if (v == 1) c = 4;
        else if (v == 2 || v == 3) c = 50;
        else if (v == 4) c = 34;
        else if (v == 5) c = 38;
        else if (v == 6) c = 40;
        else if (v >= 7 && v <= 11) c = 34;
        else if (v == 15) c = 44;
        else if (v >= 24 && v <= 31) c = 44;
        else if (v >= 32 && v <= 47) c = 34;
        exception_clock_table[v] = uint8_t(c);
    }
}

// Set just while build_opcode_tables collects rows. add_pattern writes through it, so it must not
// be called at any other time.
std::vector<opcode_pattern>* pending_rows;

// Position of the mask in group_masks, or -1 if it is not there. Rows of a higher group are
// applied later and so win.
int group_of(uint32_t mask) {
    for (int g = 0; g < 6; ++g)
        if (group_masks[g] == mask) return g;
    return -1;
}

// Calls fn(w) for every opcode word that (w & mask) == match selects.
template <typename fn_t> void for_each_selected(uint32_t mask, uint32_t match, fn_t fn) {
    // match must have no bits outside mask, or words would be repeated. The loop body runs once
    // even when no bit is free.
    uint32_t free_bits = ~mask & 0xFFFF;
    uint32_t sub = 0;
    do {
        fn(match | sub);
        // Steps to the next combination of the free bits by letting the borrow skip the fixed
        // ones. With free bits 5 the values are 0, 1, 4, 5, and then 0 ends the loop.
        sub = (sub - free_bits) & free_bits;
    } while (sub != 0);
}

void apply_row(const opcode_pattern& row) {
    for_each_selected(row.mask, row.match, [&](uint32_t w) {
        opcode_handler_table[w] = row.handler;
        for (int f = 0; f < 5; ++f) opcode_clock_tables[f][w] = row.clocks[f];
    });
}

struct model_info {
    uint32_t bit, address_mask, sr_valid_bits;
    int clock_family;
    int32_t extra[9];
};

constexpr int32_t extra_68000[9] = {-2, 2, -2, 2, 2, 2, 3, 1, 132};
constexpr int32_t extra_68010[9] = {-4, 0, 0, 6, 0, 2, 3, 1, 130};
constexpr int32_t extra_68020[9] = {-2, 0, 0, 4, 0, 2, 2, 0, 518};

const model_info* model_table(uint32_t model) {
    // Ordered by model number, starting at 1. The two status masks differ in bits 14 and 12, which
    // the 68000, the 68010 and model 10 lack.
    static const model_info models[10] = {
        {0x001, 0x00FFFFFF, 0xA71F, 0, {}}, {0x004, 0x00FFFFFF, 0xA71F, 1, {}},
        {0x008, 0x00FFFFFF, 0xF71F, 2, {}}, {0x010, 0xFFFFFFFF, 0xF71F, 2, {}},
        {0x020, 0xFFFFFFFF, 0xF71F, 3, {}}, {0x040, 0xFFFFFFFF, 0xF71F, 3, {}},
        {0x080, 0xFFFFFFFF, 0xF71F, 4, {}}, {0x100, 0xFFFFFFFF, 0xF71F, 4, {}},
        {0x200, 0xFFFFFFFF, 0xF71F, 4, {}}, {0x400, 0xFFFFFFFF, 0xA71F, 1, {}},
    };
    if (model < 1 || model > 10) return nullptr;
    return &models[model - 1];
}

// Model 10 takes the 68010 values, in line with its clock family 1.
const int32_t* model_extra(uint32_t model) {
    if (model == 1) return extra_68000;
    if (model == 2 || model == 10) return extra_68010;
    return extra_68020;
}

}  // namespace

// Stops the program on a mask outside the known groups, which would have no place in the order,
// and on match bits outside the mask, which no opcode could satisfy.
void add_pattern(opcode_handler handler, uint32_t mask, uint32_t match, clk5 clocks) {
    if (group_of(mask) < 0 || (match & ~mask) != 0) {
        std::fprintf(stderr, "interp: bad opcode pattern %04X/%04X\n", unsigned(mask),
                     unsigned(match));
        std::abort();
    }
    opcode_pattern row{handler, mask, match, {}};
    for (int f = 0; f < 5; ++f) row.clocks[f] = clocks.c[f];
    pending_rows->push_back(row);
}

void build_opcode_tables() {
    // The walked rows, as the families add them.
    std::vector<opcode_pattern> opcode_pattern_table;
    pending_rows = &opcode_pattern_table;
    patterns_branch();
    patterns_move();
    patterns_immediate();
    patterns_bit();
    patterns_shift();
    patterns_single();
    patterns_address();
    patterns_control();
    patterns_arith();
    patterns_logic();
    patterns_muldiv();
    // The list is a local of this function, so the pointer must not outlive it.
    pending_rows = nullptr;

    // Opcodes that no row selects keep op_illegal and a table clock of 0.
    for (int w = 0; w < 65536; ++w) opcode_handler_table[w] = op_illegal;
    for (auto& table : opcode_clock_tables) std::fill(std::begin(table), std::end(table), 0);

    // The rows applied before the walk: the two coprocessor lines, MOVEQ,
    // and the later models' clocks of line-1111 forms.
    const opcode_pattern special[7] = {
        {op_line_a, 0xF000, 0xA000, {4, 4, 4, 4, 4}}, {op_line_f, 0xF000, 0xF000, {4, 4, 4, 4, 4}},
        {op_moveq, 0xF100, 0x7000, {4, 4, 2, 2, 2}},  {op_line_f, 0xF180, 0xF080, {0, 0, 4, 4, 0}},
        {op_line_f, 0xF1C0, 0xF000, {0, 0, 4, 4, 0}}, {op_line_f, 0xF1C0, 0xF040, {0, 0, 4, 4, 0}},
        {op_line_f, 0xFE00, 0xF000, {0, 0, 8, 8, 8}},
    };
    // Applied in list order, later rows overwriting earlier ones: $F000 in family 2 goes from 4 to
    // 4 to 8 clocks. Rows of the walk may overwrite these in turn.
    for (const auto& row : special) apply_row(row);

    // Must precede the duplicate check, which compares just with the last group that claimed an
    // opcode.
    std::stable_sort(opcode_pattern_table.begin(), opcode_pattern_table.end(),
                     [](const opcode_pattern& a, const opcode_pattern& b) {
        return group_of(a.mask) < group_of(b.mask);
    });
    // Within a group no two rows may select the same opcode: only the order
    // of the groups decides which row wins.
    std::vector<int8_t> claimed(65536, -1);
    for (const auto& row : opcode_pattern_table) {
        int g = group_of(row.mask);
        for_each_selected(row.mask, row.match, [&](uint32_t w) {
            // g is never -1 here, as add_pattern refused unknown masks, so an unclaimed opcode
            // cannot match. An overlap with a lower group is allowed and overwrites it.
            if (claimed[w] == g) {
                std::fprintf(stderr, "interp: opcode %04X selected twice by mask %04X\n",
                             unsigned(w), unsigned(row.mask));
                std::abort();
            }
            claimed[w] = int8_t(g);
        });
        apply_row(row);
    }
}

// A model chosen before this call is kept, since the default is set only while the clock pointer
// is null.
void interp_init() {
    if (tables_built) return;
    build_exception_clocks();
    build_opcode_tables();
    tables_built = true;
    // Never leave the clock pointers null: the 68000 until a model is chosen.
    if (!st.opcode_clocks) interp_set_cpu_type(interp_cpu_68000);
}

// Stores pointers to static tables, so it also works before they are filled. Register contents
// stay as they are; the new status mask applies to the next write of register 17.
void interp_set_cpu_type(uint32_t cpu_model) {
    const model_info* m = model_table(cpu_model);
    if (!m) return;
    st.cpu_model = cpu_model;
    st.cpu_model_bit = m->bit;
    st.address_mask = m->address_mask;
    st.sr_valid_bits = m->sr_valid_bits;
    const int32_t* extra = model_extra(cpu_model);
    for (int i = 0; i < 9; ++i) st.extra_clock_constants[i] = extra[i];
    st.opcode_clocks = opcode_clock_tables[m->clock_family];
    st.exception_clocks = exception_clock_table;
}

uint32_t interp_get_reg(int reg) {
    if (reg >= 0 && reg < 15) return st.regs[reg];
    switch (reg) {
    case 15:
    case 18: return st.regs[15];
    case 16: return st.pc;
    case 17: return interp_compose_sr();
    // The active stack pointer lives in regs[15] and the inactive ones in stack_slots: 0 user, 4
    // interrupt, 6 master. In user mode register 19 therefore reads regs[15], in supervisor mode
    // slot 0.
    case 19: return st.sr_s ? st.stack_slots[0] : st.regs[15];
    case 20: return (st.sr_s && !st.sr_m) ? st.regs[15] : st.stack_slots[4];
    case 21: return (st.sr_s && st.sr_m) ? st.regs[15] : st.stack_slots[6];
    case 22: return st.sfc;
    case 23: return st.dfc;
    case 24: return st.vbr;
    case 25: return st.cacr;
    case 26: return st.caar;
    case 29: return st.prev_pc;
    case 30: return st.opcode;
    case 31: return st.cpu_model;
    default: return 0;
    }
}

// The size is taken from the state array because the parameter is a pointer, whose sizeof would be
// that of an address.
void interp_get_regs(uint32_t regs[16]) { std::memcpy(regs, st.regs, sizeof st.regs); }
void interp_set_regs(const uint32_t regs[16]) { std::memcpy(st.regs, regs, sizeof st.regs); }

void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 15) {
        st.regs[reg] = value;
        return;
    }
    switch (reg) {
    case 15:
    case 18: st.regs[15] = value; break;
    case 16: st.pc = value; break;
    case 17: unpack_sr_fields(value & st.sr_valid_bits); break;
    // The current mode bits decide where registers 19 to 21 go, the same way as in interp_get_reg;
    // with an outdated SR the value would land in the wrong place.
    case 19: (st.sr_s ? st.stack_slots[0] : st.regs[15]) = value; break;
    case 20: ((st.sr_s && !st.sr_m) ? st.regs[15] : st.stack_slots[4]) = value; break;
    case 21: ((st.sr_s && st.sr_m) ? st.regs[15] : st.stack_slots[6]) = value; break;
    case 22: st.sfc = value & 7; break;
    case 23: st.dfc = value & 7; break;
    case 24: st.vbr = value; break;
    case 25: st.cacr = value; break;
    case 26: st.caar = value; break;
    case 29: st.prev_pc = value; break;
    case 30: st.opcode = value & 0xFFFF; break;
    case 31: interp_set_cpu_type(value); break;
    default: break;
    }
}

int interp_set_irq(int level) {
    uint32_t previous = st.irq_level;
    // Levels are kept shifted to bits 10-8, so 7 is $700. Out-of-range input is clamped: 9 becomes
    // 7 and -1 becomes 0.
    uint32_t v = uint32_t(std::clamp(level, 0, 7)) << 8;
    // Latches on the rise only; setting level 7 again while it is held adds no second interrupt.
    if (v == 0x700 && previous != 0x700) st.nmi_latched = 1;
    st.irq_level = v;
    return int(previous >> 8);
}

int32_t interp_is_stopped() { return st.stop_state ? 1 : 0; }
void interp_set_stopped() { st.stop_state = 1; }
void interp_clear_stopped() { st.stop_state = 0; }

void interp_end_slice() {
    // Takes the unused clocks off the request so that interp_execute still returns what was used.
    // With budget 100 and 40 left the request becomes 60; if the current instruction then charges
    // 8, the result is 68.
    st.requested_clocks -= st.remaining_clocks;
    st.remaining_clocks = 0;
}

int32_t interp_execute(int32_t budget) {
    st.remaining_clocks = st.requested_clocks = budget;
    // Done before the stop test, so that a change it makes to the stop state counts in this call.
    check_interrupt();
    if (st.stop_state) {
        // While stopped, the whole budget is reported as used although no instruction ran.
        st.remaining_clocks = 0;
        return st.requested_clocks;
    }
    // Read once per call, so a model change made during the loop affects the clock table from the
    // next call on.
    const uint8_t* clocks = st.opcode_clocks;
    do {
        st.prev_pc = st.pc;
        // Just the fetch address is masked; pc itself keeps its full value.
        st.opcode = fetch_word(st.pc & st.address_mask);
        st.pc += 2;
        opcode_handler_table[st.opcode]();
        st.remaining_clocks -= clocks[st.opcode];
    } while (st.remaining_clocks > 0);
    // The last instruction may overdraw the budget: with 10 clocks and instructions of 4 and 8,
    // remaining ends at -2 and 12 is returned.
    return st.requested_clocks - st.remaining_clocks;
}
