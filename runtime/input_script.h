// Scripted input: buttons pressed over chosen frame ranges.
#pragma once
#include <cstdint>
#include "runtime/board_types.h"

struct input_script_entry {
    int32_t first_frame;
    int32_t last_frame;
    uint8_t input[input_state_size];
    uint16_t zero;
};

// The script's lines that name a frame, in file order.
extern input_script_entry* input_script;
extern int32_t input_script_count;

// Reads the whole script, replacing any earlier one. Returns 0, or 1
// after printing why the run cannot go on.
int read_input_script(const char* path);

// ORs the buttons of every entry whose range holds the frame into the
// frame's ten input bytes.
void input_script_apply(int32_t frame, uint8_t* input);
