#include "runtime/game_descriptor.h"

// The benchmark's synthetic program: one megabyte of low program region.
extern const game_descriptor synthetic_descriptor;
const game_descriptor synthetic_descriptor = {
    "synthetic",
    "Translator benchmark",
    0x100000,
    {{"synthetic.bin", 0, 0, 0x100000, 0}},
    0,
    {},
};
