#include "random_descriptor.h"

// The snippets fill half a megabyte of the low program region; the banked
// window has two banks of 64 KB that differ.
const game_descriptor random_descriptor = {"randomtest",
                                           "Random snippets",
                                           0x300000,
                                           {{"snippets.bin", 0, 0, 0x80000, 0},
                                            {"banked.bin", 0, 0x100000, 0x10000, 0},
                                            {"banked.bin", 0x10000, 0x200000, 0x10000, 0}},
                                           0,
                                           {}};
