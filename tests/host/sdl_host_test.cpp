// The window layer's decisions that need no window: placement, pacing,
// audio queue levels and the keyboard map.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl_host.h"

namespace {

// Checks the window layer's arithmetic and key map by calling host functions directly, mostly from
// tables of inputs and expected results. Picture fitting, pacing and audio take plain numbers; the
// pacing call also rewrites the due time it is given by pointer. The keyboard tests fill an array
// indexed by scancode and inspect a zeroed input array afterwards. No state passes from one test
// to another.
TEST(host_letterbox, largest_centred_picture)
{
    // The picture keeps the ratio 320:224. At 1000x500 the height is the limit: 500 * 320 / 224 =
    // 714.3 gives 714, and (1000 - 714) / 2 = 143 is the left margin. An odd remainder rounds the
    // margin down: 1920 - 1543 = 377 gives 188.
    struct {
        int w, h, x, y, pw, ph;
    } cases[] = {
        {1000, 500, 143, 0, 714, 500},
        {320, 224, 0, 0, 320, 224},
        {640, 448, 0, 0, 640, 448},
        {800, 1000, 0, 220, 800, 560},
        {1920, 1080, 188, 0, 1543, 1080},
        {321, 225, 0, 0, 321, 225}, // rounds to the nearest pixel
        {641, 448, 0, 0, 640, 448},
    };
    for (const auto& c : cases) {
        SDL_Rect r = host_letterbox(c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.ph) << c.w << "x" << c.h;
    }
}

TEST(host_pace, sleeps_until_due_and_forgives_long_stalls)
{
    // One frame is 16.896 ms. The due time moves on by a frame and the result is the whole
    // milliseconds left until then: 16896 ticks at 1 MHz give 16. Zero means less than a
    // millisecond remains, -1 that none does. Up to 100000 ticks late the schedule is kept, so
    // later frames can catch up; one tick more restarts it from now.
    struct {
        uint64_t freq, due, now;
        int64_t sleep_ms;
        uint64_t due_after;
    } cases[] = {
        {1000000, 1000000, 1000000, 16, 1016896},          // a whole frame ahead
        {1000000, 1000000, 1016000, 0, 1016896},           // under a millisecond
        {1000000, 1000000, 1016896, -1, 1016896},          // exactly due
        {1000000, 1000000, 1116896, -1, 1016896},          // a tenth of a second behind
        {1000000, 1000000, 1116897, -1, 1116897},          // more: start over from now
        {1000000000, 0, 8448000, 8, 16896000},
        {1000000000, 5000000000, 1000, 5016, 5016896000},  // far ahead after a clock jump
    };
    for (const auto& c : cases) {
        // host_pace writes the new due time through the pointer, so it gets a copy and the row
        // stays intact for the messages.
        uint64_t due = c.due;
        EXPECT_EQ(host_pace(&due, c.freq, c.now), c.sleep_ms) << c.freq << " " << c.due << " " << c.now;
        EXPECT_EQ(due, c.due_after) << c.freq << " " << c.due << " " << c.now;
    }
}

TEST(host_audio_plan, keeps_the_queue_between_30_and_120_ms)
{
    // Below 6660 the result is the shortfall rounded down to a multiple of 4: 6655 lacks 5 and
    // gets 4, 6657 lacks 3 and gets 0. From 6660 to 26640 nothing is added, and above that the
    // result is -1.
    struct {
        uint32_t queued;
        int32_t silence;
    } cases[] = {
        {0, 6660},    {1000, 5660}, {6655, 4},  {6656, 4},     {6657, 0},     {6659, 0},
        {6660, 0},    {20000, 0},   {26640, 0}, {26641, -1},   {1000000, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_audio_plan(c.queued), c.silence) << c.queued;
}

struct key_case {
    SDL_Scancode key;
    int byte;
    uint8_t value;
};

TEST(host_keyboard, each_key_reaches_its_byte)
{
    const key_case cases[] = {
        {SDL_SCANCODE_UP, input_p1, 0x01},    {SDL_SCANCODE_DOWN, input_p1, 0x02},
        {SDL_SCANCODE_LEFT, input_p1, 0x04},  {SDL_SCANCODE_RIGHT, input_p1, 0x08},
        {SDL_SCANCODE_Z, input_p1, 0x10},     {SDL_SCANCODE_X, input_p1, 0x20},
        {SDL_SCANCODE_C, input_p1, 0x40},     {SDL_SCANCODE_V, input_p1, 0x80},
        {SDL_SCANCODE_1, input_p1_start, 1},  {SDL_SCANCODE_2, input_p2_start, 1},
        {SDL_SCANCODE_3, input_p1_select, 1}, {SDL_SCANCODE_5, input_coin1, 1},
        {SDL_SCANCODE_6, input_coin2, 1},     {SDL_SCANCODE_9, input_service, 1},
        {SDL_SCANCODE_F2, input_test, 1},
    };
    for (const key_case& c : cases) {
        // Fresh arrays for each key keep an earlier key from hiding a missing one.
        std::vector<uint8_t> keys(SDL_NUM_SCANCODES, 0);
        keys[c.key] = 1;
        uint8_t input[input_state_size] = {};
        host_read_keyboard(keys.data(), input);
        // Looking at all bytes, not just the mapped one, also catches a key that sets a second
        // byte.
        for (int b = 0; b < input_state_size; ++b)
            EXPECT_EQ(input[b], b == c.byte ? c.value : 0) << SDL_GetScancodeName(c.key) << " byte " << b;
    }
    // Keys outside the map do nothing.
    std::vector<uint8_t> keys(SDL_NUM_SCANCODES, 0);
    // The 4 key lies between the mapped 3 and 5, so a map that treated the digits as one run would
    // fail here.
    keys[SDL_SCANCODE_A] = keys[SDL_SCANCODE_4] = keys[SDL_SCANCODE_RETURN] = 1;
    uint8_t input[input_state_size] = {};
    host_read_keyboard(keys.data(), input);
    for (int b = 0; b < input_state_size; ++b)
        EXPECT_EQ(input[b], 0) << b;
}

TEST(host_keyboard, all_keys_down_leave_player_2_bytes_to_the_controller)
{
    std::vector<uint8_t> keys(SDL_NUM_SCANCODES, 1);
    uint8_t input[input_state_size] = {};
    host_read_keyboard(keys.data(), input);
    // The eight player 1 keys combine to 0xFF. Bytes 1 and 5 have no key and stay 0, while the
    // player 2 start byte is still set by the 2 key.
    const uint8_t expect[input_state_size] = {0xFF, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    for (int b = 0; b < input_state_size; ++b)
        EXPECT_EQ(input[b], expect[b]) << b;
}

} // namespace
