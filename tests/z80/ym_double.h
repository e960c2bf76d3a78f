// Test double of the sound chip: records what the glue asks of it, in order.
#pragma once
#include <cstdint>
#include <vector>

enum class ym_call_kind { create, reset, write, read, catch_up, take };

struct ym_call {
    ym_call_kind kind;
    int port;           // write, read
    uint8_t value;      // write
    int64_t target;     // catch_up
    int64_t generated;  // catch_up: frames the call produced
};

extern std::vector<ym_call> ym_calls;
extern uint8_t ym_read_value;          // what ym_read answers
extern uint64_t ym_frames_held;        // frames the double's ring holds
extern int32_t ym_created_count;       // the count ym_create was given
extern const uint8_t* ym_created_rom0;
void ym_double_clear();
