// A fault in code that the crash report has no name for: local to this file
// (absent from the dynamic symbol table) and compiled without debug
// information (see CMakeLists.txt).
#include "crash_without_symbol.h"

namespace {

__attribute__((noinline, no_sanitize("address,undefined"))) void store_to_null()
{
    volatile int* volatile p = nullptr;
    *p = 7;
}

} // namespace

void crash_without_symbol()
{
    store_to_null();
    asm volatile(""); // keeps the call from becoming a jump
}
