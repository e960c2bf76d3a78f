// The 68000 clock the sound board reads; the tests move it by hand.
#include "runtime/cpu_state.h"

cpu_state_record cpu_state;
