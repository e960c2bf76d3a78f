// Zarvenhold's ROM set.
#pragma once
#include "runtime/game_descriptor.h"

extern const game_descriptor zarv2_descriptor;
