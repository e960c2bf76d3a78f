/*
 * Describes the arithmetic cases as a set with one program file.
 */
#include "arith_descriptor.h"

#include "tests/translator/case_descriptor.h"

const game_descriptor arith_descriptor = case_descriptor("arithtest", "Arithmetic cases", "arith.bin");
