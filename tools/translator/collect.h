// Grouping code into routines: the code each root reaches, the resume
// points in it and which routine owns each of them.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tools/translator/decode.h"

// Decoded instructions by address, each decoded once.
struct insn_cache {
    const code_image* image = nullptr;
    std::unordered_map<uint32_t, insn> by_address;
    const insn& at(uint32_t address);
};

// Which instructions the emitters can translate; the others end their code
// with an exit to their own address.
using emitter_available = bool (*)(op kind);

// How control leaves an instruction, as far as routine code is concerned.
struct flow_info {
    bool falls_through = true;
    bool native_target = false;  // a branch whose target joins this routine's code
    uint32_t target = 0;
    bool resume_next = false;  // the next instruction is where execution resumes
};

flow_info flow_of(const insn& i);
// Whether the instruction can only leave through an exit to its own address.
bool self_exit(const insn& i, emitter_available available);
// An instruction of banked-window code whose write at a constant address
// touches any byte of the bank register (0x2FFFF0-0x2FFFFF), as the bus
// sees its words: the routine ends right after it.
bool writes_bank_register(const insn& i);

struct routine_info {
    uint32_t root = 0;
    std::vector<uint32_t> entries;  // owned addresses, ascending
    std::vector<uint32_t> code;     // instruction addresses, ascending
};

struct collection {
    std::vector<routine_info> routines;  // by ascending root
    std::vector<uint32_t> dropped_roots;  // roots where no code can start
};

// The roots that can start a routine: even, translatable, system-ROM
// mirrors folded to the ROM itself; sorted and unique.
std::vector<uint32_t> usable_roots(const std::vector<uint32_t>& roots);

// The roots together with every constant JSR, BSR and JMP target in the
// code they reach (resume points included), until nothing new is found.
std::vector<uint32_t> close_roots(insn_cache& cache, const std::vector<uint32_t>& roots,
                                  emitter_available available);

// The most instructions one routine holds: code beyond it is left through
// an ordinary exit to a routine of its own, so that no routine outgrows
// what the native compiler handles in seconds (zero-filled padding decodes
// as an endless run of ORI.B #0,D0).
constexpr size_t max_routine_instructions = 2048;

// Roots must be even and unique; they are sorted here. Every address that
// code cut off by the length limit continues at becomes a root as well.
collection collect_routines(insn_cache& cache, std::vector<uint32_t> roots, emitter_available available);
