/*
 * Drives the video chip through 16-bit register accesses, as a program would, and checks what
 * becomes visible: VRAM words, the timer's next event, the pending interrupt bits and the
 * scheduler or interrupt calls recorded by the doubles. The chip, the clock and the interrupt bits
 * are global state, so the fixture resets them before every test, and table-driven tests set up or
 * reset again what their next case depends on. Time passes only when a test assigns cpu_clock, and
 * vblank and timer expiry happen only when a test calls them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "board/video/video.h"
#include "board/video/video_state.h"
#include "doubles.h"
#include "runtime/cpu_state.h"
#include "runtime/frame_loop.h"
#include "runtime/scheduler.h"

namespace {

constexpr uint32_t reg_address = 0x3C0000;
constexpr uint32_t reg_data = 0x3C0002;
constexpr uint32_t reg_modulo = 0x3C0004;
constexpr uint32_t reg_mode = 0x3C0006;
constexpr uint32_t reg_reload_high = 0x3C0008;
constexpr uint32_t reg_reload_low = 0x3C000A;
constexpr uint32_t reg_ack = 0x3C000C;

class VideoChip : public ::testing::Test {
protected:
    // Tests rely on this leaving the interrupt bits at zero: the vblank test expects pending_irq
    // to be exactly 1 without setting it first.
    void SetUp() override {
        doubles::reset();
        video_regs_reset();
    }
    // The high word must go first. With mode bit 0x20 set, the low-word write arms the timer from
    // both halves, so the opposite order would arm with the previous high word. For example,
    // 0x12345 is sent as 0x0001, then 0x2345.
    static void set_reload(uint32_t reload) {
        video_reg_write16(reg_reload_high, static_cast<uint16_t>(reload >> 16));
        video_reg_write16(reg_reload_low, static_cast<uint16_t>(reload));
    }
};

TEST_F(VideoChip, ResetClearsVramAndRegisters) {
    video_reg_write16(reg_modulo, 5);
    video_reg_write16(reg_address, 0x1234);
    video_reg_write16(reg_data, 0xBEEF);
    video_reg_write16(reg_mode, 0x20);
    set_reload(10);
    // Proves the timer was running, so that the later INT64_MAX shows the reset stopped it.
    ASSERT_NE(video_timer_next_event(), INT64_MAX);
    vram[0x8123] = 0x5555;

    video_regs_reset();
    EXPECT_EQ(vram[0x1234], 0);
    EXPECT_EQ(vram[0x8123], 0);
    EXPECT_EQ(video_reg_read16(reg_modulo), 1);
    EXPECT_EQ(video_timer_next_event(), INT64_MAX);
    // The address went back to 0 and the modulo to 1.
    video_reg_write16(reg_data, 0x1111);
    // Landing in word 1 shows that the step is back to 1; with the old modulo of 5 this write
    // would go to word 5.
    video_reg_write16(reg_data, 0x2222);
    EXPECT_EQ(vram[0], 0x1111);
    EXPECT_EQ(vram[1], 0x2222);
    // Timer control and reload are cleared: arming is off until a mode write.
    doubles::lowered_targets.clear();
    video_reg_write16(reg_reload_low, 7);
    EXPECT_TRUE(doubles::lowered_targets.empty());
}

// Address bit 15 selects the area and stays fixed while the low 15 bits step. From 0x8000 with
// modulo 0xFFFF the low bits become 0x7FFF, giving 0xFFFF. The upper area holds 0x800 words and
// repeats, so that address lands in word 0x87FF.
TEST_F(VideoChip, DataWritesStepByModuloWithinTheirArea) {
    struct step_case {
        uint16_t address, modulo, next;
        uint32_t word, next_word;  // VRAM words the two writes land in
    };
    const step_case cases[] = {
        {0x0000, 1, 0x0001, 0x0000, 0x0001},
        {0x1000, 0x20, 0x1020, 0x1000, 0x1020},
        {0x7FFF, 1, 0x0000, 0x7FFF, 0x0000},        // lower area wraps to 0
        {0x7FF0, 0x8020, 0x0010, 0x7FF0, 0x0010},   // modulo bit 15 never leaks into the area bit
        {0x8000, 1, 0x8001, 0x8000, 0x8001},
        {0x87FF, 1, 0x8800, 0x87FF, 0x8000},        // 0x8800 mirrors word 0x8000
        {0xFFFF, 1, 0x8000, 0x87FF, 0x8000},        // upper area wraps within itself
        {0x8200, 0xFFFF, 0x81FF, 0x8200, 0x81FF},   // a negative step
        {0x8000, 0xFFFF, 0xFFFF, 0x8000, 0x87FF},   // stepping back below the upper area's start
        {0x0100, 0, 0x0100, 0x0100, 0x0100},        // modulo 0 keeps the address
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << c.address << " modulo 0x" << c.modulo);
        video_regs_reset();
        // Checks the mirroring by itself, so a failure here can be told apart from a wrong step.
        // The stepped address can't be read back, as reading the address register returns VRAM
        // data.
        EXPECT_EQ(vram_index(c.next), c.next_word);
        video_reg_write16(reg_address, c.address);
        video_reg_write16(reg_modulo, c.modulo);
        EXPECT_EQ(video_reg_read16(reg_modulo), c.modulo);
        video_reg_write16(reg_data, 0xA001);
        // Must be checked before the second write, because with modulo 0 that write replaces the
        // same word.
        EXPECT_EQ(vram[c.word], 0xA001);
        video_reg_write16(reg_data, 0xA002);
        EXPECT_EQ(vram[c.next_word], 0xA002);
    }
}

TEST_F(VideoChip, ReadsReturnTheSelectedWordWithoutStepping) {
    vram[0x0042] = 0x1234;
    vram[0x8042] = 0x5678;
    video_reg_write16(reg_address, 0x0042);
    EXPECT_EQ(video_reg_read16(reg_address), 0x1234);
    EXPECT_EQ(video_reg_read16(reg_data), 0x1234);
    EXPECT_EQ(video_reg_read16(reg_address + 8), 0x1234);  // 0x8-0xE read as 0x0-0x6
    // The modulo is 1 after reset, so a read that stepped would have moved on to word 0x0043,
    // which holds 0.
    EXPECT_EQ(video_reg_read16(reg_data), 0x1234);
    // Bit 15 picks the upper area and the low 11 bits of 0xF842 are 0x042, which gives word
    // 0x8042.
    video_reg_write16(reg_address, 0xF842);  // a mirror of word 0x8042
    EXPECT_EQ(video_reg_read16(reg_data), 0x5678);
    video_reg_write16(reg_modulo, 0x0123);
    EXPECT_EQ(video_reg_read16(reg_modulo + 8), 0x0123);
    // The register block repeats every 16 bytes over the whole area.
    video_reg_write16(0x3DFFF0, 0x0042);
    // The last hex digit picks the register: the write to 0x3DFFF0 set the address, and this reads
    // the data register.
    EXPECT_EQ(video_reg_read16(0x3D1232), 0x1234);
}

TEST_F(VideoChip, ReloadOnWriteArmsFromTheCurrentClock) {
    video_reg_write16(reg_mode, 0x20);
    cpu_clock = 1000;
    video_reg_write16(reg_reload_high, 0x0001);
    EXPECT_EQ(video_timer_next_event(), INT64_MAX);  // the high word alone never arms
    EXPECT_TRUE(doubles::lowered_targets.empty());
    video_reg_write16(reg_reload_low, 0x0002);
    // A reload r expires 2r + 2 clocks after arming. Here r is 0x10002, or 65538, so the timer is
    // due at 1000 + 131076 + 2 = 132078.
    const int64_t due = 1000 + 2 * 0x10002 + 2;
    EXPECT_EQ(video_timer_next_event(), due);
    ASSERT_EQ(doubles::lowered_targets.size(), 1u);
    EXPECT_EQ(doubles::lowered_targets[0], due);

    // Without reload-on-write a low-word write only stores.
    video_reg_write16(reg_mode, 0x00);
    cpu_clock = 5000;
    video_reg_write16(reg_reload_low, 0x0000);
    // The stored reload is now 0x10000, but the running period keeps its old due clock.
    EXPECT_EQ(video_timer_next_event(), due);
    EXPECT_EQ(doubles::lowered_targets.size(), 1u);
}

TEST_F(VideoChip, ArmingCases) {
    struct arm_case {
        uint32_t reload;
        int64_t clock, due;
    };
    const arm_case cases[] = {
        {0, 100, 102},  // reload 0 expires two clocks after arming
        {1, 100, 104},
        {0x7FFFFFFF, 0, 2 * int64_t{0x7FFFFFFF} + 2},
        {0xFFFFFFFE, 1 << 20, (1 << 20) + 2 * int64_t{0xFFFFFFFE} + 2},  // 64-bit arithmetic
        {0xFFFFFFFF, 100, INT64_MAX},  // all ones stops the timer
    };
    for (const arm_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reload " << c.reload);
        doubles::lowered_targets.clear();
        video_reg_write16(reg_mode, 0x20);
        // Start from a running timer so the stop case shows.
        cpu_clock = 0;
        set_reload(50);
        ASSERT_EQ(video_timer_next_event(), 102);
        // Drops the entry made by arming with 50, so that what follows counts only the case's own
        // reload.
        doubles::lowered_targets.clear();
        cpu_clock = c.clock;
        set_reload(c.reload);
        EXPECT_EQ(video_timer_next_event(), c.due);
        if (c.due == INT64_MAX) {
            EXPECT_TRUE(doubles::lowered_targets.empty());
        } else {
            ASSERT_EQ(doubles::lowered_targets.size(), 1u);
            EXPECT_EQ(doubles::lowered_targets[0], c.due);
        }
    }
}

// Mode bit 0x10 makes expiry raise interrupt bit 2, and bit 0x80 makes it repeat. Bit 0x20 is set
// in every case because set_reload needs it to arm.
TEST_F(VideoChip, ExpiryRaisesAndRepeatsFromTheDueClock) {
    struct expire_case {
        uint16_t mode;
        uint32_t reload;
        uint8_t pending_after;
        int64_t next_after;
    };
    // Armed at clock 1000 with reload r: due at 1000 + 2r + 2; noticed late at 1500.
    const expire_case cases[] = {
        {0x20, 10, 0, INT64_MAX},                           // no interrupt, no repeat
        {0x30, 10, 2, INT64_MAX},                           // interrupt only
        {0xA0, 10, 0, 1022 + 22},                           // repeat from the due clock
        {0xB0, 0, 2, 1002 + 2},                             // repeat never lands on the old expiry
        {0xB0, 0x12345, 2, 1000 + 2 * (2 * 0x12345 + 2)},
    };
    for (const expire_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "mode 0x" << c.mode << " reload 0x" << c.reload);
        doubles::reset();
        video_regs_reset();
        // An unrelated interrupt already pending must survive, so expiry has to add its bit and
        // not overwrite the value.
        pending_irq = 4;
        video_reg_write16(reg_mode, c.mode);
        cpu_clock = 1000;
        set_reload(c.reload);
        const int64_t due = video_timer_next_event();
        doubles::lowered_targets.clear();
        cpu_clock = 1500;
        // The next period counts from the due clock, not from cpu_clock. With reload 10 the timer
        // was due at 1022 and repeats at 1044, although the clock already reads 1500. This keeps
        // late handling from making the period drift.
        video_timer_expire();
        EXPECT_EQ(pending_irq, 4 | c.pending_after);
        EXPECT_EQ(video_timer_next_event(), c.next_after);
        if (c.next_after == INT64_MAX) {
            EXPECT_TRUE(doubles::lowered_targets.empty());
        } else {
            EXPECT_GT(c.next_after, due);
            ASSERT_EQ(doubles::lowered_targets.size(), 1u);
            EXPECT_EQ(doubles::lowered_targets[0], c.next_after);
        }
    }
}

TEST_F(VideoChip, RepeatUsesTheReloadAtExpiryAndStopsOnAllOnes) {
    video_reg_write16(reg_mode, 0xA0);
    cpu_clock = 0;
    set_reload(10);  // due at 22
    // A high-word write changes the next period without arming.
    video_reg_write16(reg_reload_high, 0x0001);
    EXPECT_EQ(video_timer_next_event(), 22);
    video_timer_expire();
    // The repeat combines the new high word with the old low word: 22 + 2 * 65546 + 2 = 131116.
    EXPECT_EQ(video_timer_next_event(), 22 + 2 * 0x1000A + 2);

    video_reg_write16(reg_mode, 0x80);  // no reload-on-write: the writes only store
    set_reload(0xFFFFFFFF);
    doubles::lowered_targets.clear();
    video_timer_expire();
    EXPECT_EQ(video_timer_next_event(), INT64_MAX);
    EXPECT_TRUE(doubles::lowered_targets.empty());
}

TEST_F(VideoChip, ModeWriteNeverTouchesARunningTimer) {
    video_reg_write16(reg_mode, 0x20);
    cpu_clock = 0;
    set_reload(100);
    video_reg_write16(reg_mode, 0x00);
    EXPECT_EQ(video_timer_next_event(), 202);
    // Sets all four timer bits, including reload-on-write and repeat, yet the due clock stays at 2
    // * 100 + 2 = 202, since the mode write itself doesn't arm.
    video_reg_write16(reg_mode, 0xF0);
    EXPECT_EQ(video_timer_next_event(), 202);
}

TEST_F(VideoChip, VblankRaisesLevelOneAndReloadsWhenAsked) {
    video_vblank();
    EXPECT_EQ(pending_irq, 1);
    EXPECT_EQ(video_timer_next_event(), INT64_MAX);

    pending_irq = 0;
    set_reload(0x10);  // stored only
    // Replaces only the upper half, so the stored reload becomes 0x20010.
    video_reg_write16(reg_reload_high, 0x0002);
    video_reg_write16(reg_mode, 0x40);
    cpu_clock = 184894;
    // Mode bit 0x40 makes vblank arm the timer from the current clock, without any reload write.
    video_vblank();
    EXPECT_EQ(pending_irq, 1);
    const int64_t due = 184894 + 2 * 0x20010 + 2;
    EXPECT_EQ(video_timer_next_event(), due);
    ASSERT_EQ(doubles::lowered_targets.size(), 1u);
    EXPECT_EQ(doubles::lowered_targets[0], due);
}

TEST_F(VideoChip, AnimationCounterStepsEverySpeedPlusOneVblanks) {
    // Masks to the low three bits because the rest of this register carries the line counter.
    auto counter = [] { return video_reg_read16(reg_mode) & 7; };
    video_reg_write16(reg_mode, 0x0200);  // speed 2
    int seen[9];
    for (int& s : seen) {
        video_vblank();
        s = counter();
    }
    // The high byte of the mode is the speed. The first vblank after reset steps at once, then
    // each value lasts speed + 1 = 3 vblanks.
    const int expected[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(seen[i], expected[i]) << "vblank " << i;

    // A byte write (both halves alike) sets speed, disable and timer bits at once.
    video_reg_write16(reg_mode, 0x2828);  // speed 0x28, disabled, reload-on-write
    // Bit 0x08 freezes the counter. Fifty vblanks exceed the 41 of one step at speed 0x28, so a
    // counter still running would have moved from 3.
    for (int i = 0; i < 50; ++i) video_vblank();
    EXPECT_EQ(counter(), 3);
    video_reg_write16(reg_reload_low, 0);
    EXPECT_NE(video_timer_next_event(), INT64_MAX);

    video_reg_write16(reg_mode, 0x0000);  // speed 0: every vblank, wrapping past 7
    // All six must step, the first included: 3 goes to 4, 5, 6, 7, 0, 1.
    for (int i = 0; i < 6; ++i) video_vblank();
    EXPECT_EQ(counter(), 1);
}

// The acknowledge bits run opposite to the pending bits: value bit 0 clears pending 4, bit 1
// clears 2 and bit 2 clears 1. So 0x0303 acts as 3 and leaves 1 of 7, as bits above the low three
// are ignored. The refresh happens even when nothing is cleared.
TEST_F(VideoChip, AcknowledgeClearsBitsAndRefreshes) {
    struct ack_case {
        uint8_t before;
        uint16_t value;
        uint8_t after;
    };
    const ack_case cases[] = {
        {7, 0x0000, 7}, {7, 0x0001, 3}, {7, 0x0002, 5}, {7, 0x0004, 6},
        {7, 0x0007, 0}, {2, 0x0005, 2}, {7, 0xFFF8, 7}, {7, 0x0303, 1},
    };
    for (const ack_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ack " << c.value);
        doubles::refreshed_irqs.clear();
        pending_irq = c.before;
        video_reg_write16(reg_ack, c.value);
        EXPECT_EQ(pending_irq, c.after);
        // Refreshed once, after the bits were cleared.
        ASSERT_EQ(doubles::refreshed_irqs.size(), 1u);
        EXPECT_EQ(doubles::refreshed_irqs[0], c.after);
    }
    // Offset 0xE is no register.
    doubles::refreshed_irqs.clear();
    pending_irq = 7;
    video_reg_write16(0x3C000E, 0xFFFF);
    EXPECT_EQ(pending_irq, 7);
    EXPECT_TRUE(doubles::refreshed_irqs.empty());
}

TEST_F(VideoChip, LineCounterFollowsTheClock) {
    struct line_case {
        int64_t since_frame_start;
        uint16_t counter;
    };
    const line_case cases[] = {
        {0, 0x8000},
        {767, 0x8000},
        {768, 0x8080},
        {16 * 768 + 5, 0x8800},
        {255 * 768, 0xFF80},
        {256 * 768, 0x7C00},
        {263 * 768, 0x7F80},
        {263 * 768 + 767, 0x7F80},
        {-1, 0x8000},      // truncation toward zero
        {-767, 0x8000},
        {-768, 0x7F80},
    };
    // Three whole frames of 264 * 768 clocks, so the negative offsets still give a positive clock
    // and the result must depend on the difference alone.
    frame_start_clock = 3 * 202752;
    for (const line_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clock - frame start = " << c.since_frame_start);
        cpu_clock = frame_start_clock + c.since_frame_start;
        EXPECT_EQ(video_reg_read16(reg_mode), c.counter);
        EXPECT_EQ(video_reg_read16(reg_mode + 8), c.counter);
    }
    // The low bits carry the animation counter.
    for (int i = 0; i < 13; ++i) video_vblank();
    cpu_clock = frame_start_clock + 256 * 768;
    EXPECT_EQ(video_reg_read16(reg_mode), 0x7C00 | 5);
}

}  // namespace
