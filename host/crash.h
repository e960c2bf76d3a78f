// Crash report: a backtrace on standard error for a fatal signal.
#pragma once

void install_crash_handler();
