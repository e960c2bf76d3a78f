/*
 * Checks the stack pointer that a Z80 reset sets.
 */
#include <gtest/gtest.h>
#include "board/sound/z80.h"
TEST(z80_smoke, builds) { z80_cpu c; z80_reset(&c); EXPECT_EQ(c.sp, 0xFFFF); }
