// Layout of the test cartridge's files as testroms/CMakeLists.txt builds
// them; tests/testroms checks this file against the built set.
#include "recompiled/testcart/testcart_descriptor.h"
#if __has_include("runtime/game_descriptor.h")

const game_descriptor testcart_descriptor = {
    .set_name = "vxtest",
    .title = "Varnix Test Cartridge",
    .program_size = 0x300000,
    .pieces = {
        { .file = "vxt-prog1.rom", .src_offset = 0, .dst_offset = 0, .length = 0x100000, .byteswap = 1 },
        { .file = "vxt-prog2.rom", .src_offset = 0, .dst_offset = 0x100000, .length = 0x200000, .byteswap = 1 },
    },
    .sprite_size = 0x40000,
    .pairs = {
        { .even = "vxt-obj1.rom", .odd = "vxt-obj2.rom" },
        { .even = "vxt-obj3.rom", .odd = "vxt-obj4.rom" },
        {}, {}, {}, {}, {}, {},
        { .even = "vxt-text.rom", .odd = "vxt-sound.rom" },
        { .even = "vxt-pcm1.rom", .odd = "vxt-pcm2.rom" },
    },
};

#endif
