// STAND-IN until the crash report exists: installs nothing.
#include "host/crash.h"

void install_crash_handler() {}
