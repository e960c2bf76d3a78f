/*
 * Declares the descriptor whose ROM files the random snippet tests map.
 */
#pragma once
#include "runtime/game_descriptor.h"

extern const game_descriptor random_descriptor;
