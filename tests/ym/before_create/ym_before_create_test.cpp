// Before ym_create the wrapper has no chip: reads give 0, writes vanish,
// generated frames are silent and the ring stays empty.
#include <gtest/gtest.h>

#include <vector>

#include "board/sound/ym_wrapper.h"

int64_t audio_sample_count = 0;

namespace {

TEST(ym_before_create, reads_writes_and_generation_do_nothing) {
    ASSERT_EQ(ym_instance, nullptr);
    ym_write(0, 0x07);
    ym_write(1, 0x38);
    ym_reset();
    for (int port = 0; port < 4; port++) EXPECT_EQ(ym_read(port), 0) << port;

    std::vector<audio_frame> frames(100, 0xDEADBEEF);
    ym_generate(frames.data(), 99);
    for (size_t i = 0; i < 99; i++) EXPECT_EQ(frames[i], 0u) << i;
    EXPECT_EQ(frames[99], 0xDEADBEEFu);  // n frames, no more
    ym_generate(frames.data() + 99, 0);
    EXPECT_EQ(frames[99], 0xDEADBEEFu);

    audio_catch_up(500);
    EXPECT_EQ(audio_sample_count, 0);
    EXPECT_EQ(audio_frames_held, 0u);
    EXPECT_EQ(audio_ring_take(frames.data(), 100), 0u);
    EXPECT_EQ(ym_instance, nullptr);
}

}  // namespace
