// Crash report: the exception code, the faulting address and a backtrace
// on standard error when the process meets a fault nothing handles.
#pragma once
#include <cstddef>

void install_crash_handler();

// Demangles the common shapes of C++ function names into out (size bytes
// with the terminating zero) without allocating or locking, so that the
// crash handler can use it. False, with out empty, for anything else.
bool crash_demangle(const char* mangled, char* out, size_t size);
