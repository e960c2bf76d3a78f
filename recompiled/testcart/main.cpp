#include "recompiled/testcart/testcart_descriptor.h"
#include "runtime/runtime_main.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, &testcart_descriptor, entry_point_table, entry_count);
}
