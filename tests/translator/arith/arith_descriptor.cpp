#include "arith_descriptor.h"

// One megabyte of program region with the assembled cases in its first
// 64 KB; no sprite, text, Z80 or sample ROMs (the translator reads none).
const game_descriptor arith_descriptor = {
    "arithtest",
    "Arithmetic cases",
    0x100000,
    {
        {"arith.bin", 0, 0, 0x10000, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    },
    0,
    {},
};
