// Neighbours of the recompiled routines for these tests: devices that log
// the word writes they get, and an interpreter that must never run.
#pragma once
#include <cstdint>
#include <vector>

struct device_write {
    uint32_t address;
    uint32_t value;
    int64_t clock;
    uint64_t instructions;  // native_instr_count at the write
};

extern std::vector<device_write> video_writes;
extern bool video_write_lowers_target;  // each write lowers run_target_clock to cpu_clock
extern int interp_runs;
