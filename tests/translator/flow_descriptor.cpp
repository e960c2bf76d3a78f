/*
 * Builds the descriptor that the flow and logic tests open their case map with.
 */
#include "flow_descriptor.h"

#include "tests/translator/case_descriptor.h"

const game_descriptor flow_descriptor = case_descriptor("flowtest", "Translator cases", "flow.bin");
