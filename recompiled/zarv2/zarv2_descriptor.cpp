#include "recompiled/zarv2/zarv2_descriptor.h"

// Both program ROMs store each word low byte first. The second one is
// the 4 MB banked area behind the first megabyte.
const game_descriptor zarv2_descriptor = {
    "zarv2",
    "Zarvenhold",
    0x500000,
    {
        {"w731-prog1.rom", 0, 0, 0x100000, 1},
        {"w731-prog2.rom", 0, 0x100000, 0x400000, 1},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    },
    0x3000000,
    {
        {"w731-obj1.rom", "w731-obj2.rom"},
        {"w731-obj3.rom", "w731-obj4.rom"},
        {"w731-obj5.rom", "w731-obj6.rom"},
        {nullptr, nullptr},
        {nullptr, nullptr},
        {nullptr, nullptr},
        {nullptr, nullptr},
        {nullptr, nullptr},
        {"w731-text.rom", "w731-sound.rom"},
        {"w731-pcm1.rom", "w731-pcm2.rom"},
        {"w731-pcm3.rom", "w731-pcm4.rom"},
        {nullptr, nullptr},
        {nullptr, nullptr},
    },
};
