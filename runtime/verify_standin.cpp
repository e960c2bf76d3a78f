// STAND-IN until verification against the interpreter is built: the routine
// runs unchecked and no block is counted as checked, so the report shows
// that nothing was verified. The issue that builds verification deletes it.
#include "runtime/verify.h"

void verified_call(recompiled_routine* routine) { routine(); }
