// Verification of recompiled blocks against the interpreter.
#pragma once
#include "runtime/scheduler.h"

// Runs the routine and checks its block against the interpreter.
void verified_call(recompiled_routine* routine);
