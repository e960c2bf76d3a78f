/*
 * Sets up the platform, which may change argc and argv, then starts the runtime with this
 * program's tables.
 */
#include "recompiled/testcart/testcart_descriptor.h"
#include "runtime/platform.h"
#include "runtime/runtime_main.h"

int main(int argc, char** argv) {
    platform_init_process(&argc, &argv);
    return runtime_main(argc, argv, &testcart_descriptor, entry_point_table, entry_count);
}
