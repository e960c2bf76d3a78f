// The layout every case module shares: one megabyte of program region with
// the assembled cases, from one file, in its first 64 KB; no sprite, text,
// Z80 or sample ROMs (the translator reads none).
#pragma once
#include "runtime/game_descriptor.h"

constexpr game_descriptor case_descriptor(const char* set_name, const char* title, const char* file) {
    return {set_name, title, 0x100000, {{file, 0, 0, 0x10000, 0}}, 0, {}};
}
