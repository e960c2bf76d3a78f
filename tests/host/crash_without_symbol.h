#pragma once
// Faults in a function that has no symbol.
void crash_without_symbol();
