// Emitting C++ for routines: the per-instruction context, the operand
// helpers every instruction family uses, and the table of family emitters.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/translator/collect.h"

// What a routine's map lists besides its entries.
struct routine_report {
    std::vector<uint32_t> constant_exits;
    std::vector<uint32_t> deadline_exits;  // branch targets with a deadline check
    std::vector<uint32_t> self_exits;      // instructions left to the interpreter
    std::vector<uint32_t> missing;         // of those, the ones without an emitter
    int computed_exits = 0;
};

struct emit_ctx {
    const insn* in = nullptr;
    std::string text;  // code of the current instruction
    int temps = 0;
    const std::set<uint32_t>* labels = nullptr;  // addresses that other edges enter
    const std::vector<uint32_t>* code = nullptr;  // the routine's instructions, ascending
    routine_report* report = nullptr;
    // Clocks and instructions not yet added to the globals: increments of
    // straight code are merged up to the next access, call, exit or label.
    int pending_clocks = 0;
    int pending_count = 0;

    // printf-style line of code, indented into the instruction's block.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string temp();  // a fresh local name

    // The instruction's clocks and its one instruction, before anything else.
    void charge(int clocks);
    // Puts the pending totals into the globals; every memory access, call,
    // exit and control structure is preceded by it.
    void flush();
    // Whether the routine holds the code at address.
    bool holds(uint32_t address) const;
    // Continue at target: a native jump when the routine holds its code
    // (with the deadline check when it does not lie above the instruction),
    // otherwise a constant exit.
    void jump(uint32_t target);
    void exit_constant(uint32_t target);
    void exit_computed(const std::string& value);
    // The routine's last actions: the state goes back to the globals, then
    // take_exception, or set_sr with cpu_pc at pc.
    void exit_exception(int vector, uint32_t return_pc);
    void exit_set_sr(const std::string& value, const std::string& pc);
};

// One emitter per instruction kind; null where none is written yet.
using family_emitter = void (*)(emit_ctx& c, const insn& i);
extern family_emitter emitters[size_t(op::count_)];
bool has_emitter(op kind);

// Operand helpers. A location is an operand with its address formed (and
// its register stepped) once, so a read-modify-write touches one place.
struct location {
    ea_mode mode = ea_none;
    int reg = 0;
    std::string address;  // memory operands: a local or a constant
    uint32_t value = 0;   // immediates
};

location locate(emit_ctx& c, const ea& e, int size);
std::string load(emit_ctx& c, const location& l, int size);  // a local, zero-extended
void store(emit_ctx& c, const location& l, int size, const std::string& value);
std::string read_operand(emit_ctx& c, const ea& e, int size);

// Expressions of one memory access (size 1, 2 or 4); the slow path gets the
// totals, so charge and flush come first.
std::string read_call(int size, const std::string& address);
std::string write_call(int size, const std::string& address, const std::string& value);
// A long whose low word goes first (to -(An)).
std::string write_call_low_first(const std::string& address, const std::string& value);
// A long pushed high word first, and popped (the value in a local).
void push_long(emit_ctx& c, const std::string& value);
std::string pop_long(emit_ctx& c);
// The five flags by address, for the support work that sets them.
extern const char* const flag_refs;

// Clocks of forming and reading an operand: the published
// effective-address times.
int ea_clocks(const ea& e, int size);

// C expression that is true when the condition holds.
const char* condition_expr(unsigned cond);
std::string hex(uint32_t value);  // "0x00123Au"
uint32_t size_mask(int size);
int size_bits(int size);

// Sets N and Z from a value of the size; V and C cleared when logic is set.
void flags_nz(emit_ctx& c, const std::string& value, int size, bool clear_vc);

// A privileged instruction's first code: in user mode it takes the
// privilege violation with its own address stacked, and the routine ends.
void privilege_check(emit_ctx& c, const insn& i);

// Families register themselves here.
void register_flow_emitters();
void register_move_emitters();
void register_except_emitters();
void register_arith_emitters();
void register_shift_emitters();
void register_logic_emitters();
void register_movem_emitters();

// The C++ text of one routine.
std::string emit_routine(insn_cache& cache, const routine_info& r, routine_report& report);
std::string routine_name(uint32_t root);
