// Crash report: the exception code, the faulting address and a backtrace
// on standard error when the process meets a fault nothing handles.
#pragma once

void install_crash_handler();
