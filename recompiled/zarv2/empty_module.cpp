// The module when no ROM set was translated: no routine, so the whole game
// runs in the interpreter. The one record only keeps the array non-empty.
#include "runtime/game_descriptor.h"

const entry_point entry_point_table[1] = {{0, nullptr}};
const uint64_t entry_count = 0;
