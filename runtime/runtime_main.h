// The runtime's entry, called by a game module's main.
#pragma once
#include <cstdint>
#include "runtime/game_descriptor.h"
#include "runtime/options.h"

// 0 after a completed run, 1 after a start-up failure, 2 after a bad
// command line; --help ends the process with code 0.
int runtime_main(int argc, char** argv, const game_descriptor* descriptor, const entry_point* entries,
                 uint64_t entry_count);

// The options of the run in progress.
extern run_options runtime_options;
