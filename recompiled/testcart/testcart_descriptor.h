// The test cartridge's ROM set (set "vxtest"), built from testroms/.
#pragma once
#if __has_include("runtime/game_descriptor.h")
#include "runtime/game_descriptor.h"

extern const game_descriptor testcart_descriptor;
#endif
