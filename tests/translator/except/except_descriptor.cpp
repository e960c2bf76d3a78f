/*
 * Builds the descriptor that the exception tests pass to case_map_open.
 */
#include "except_descriptor.h"

#include "tests/translator/case_descriptor.h"

const game_descriptor except_descriptor = case_descriptor("excepttest", "Exception cases", "except.bin");
