// Types shared by the runtime core, the devices and the host front end.
#pragma once
#include <cstdint>

// One stereo sample: signed 16-bit left in the low half, right in the high half.
using audio_frame = uint32_t;

constexpr int screen_width = 320;
constexpr int screen_height = 224;
constexpr int frame_buffer_bytes = screen_width * screen_height * 4;

// The ten bytes of one frame's input, in this order; non-zero means pressed.
enum input_byte : int {
    input_p1 = 0,        // direction and buttons, bits below
    input_p2 = 1,
    input_p1_start = 2,
    input_p2_start = 3,
    input_p1_select = 4,
    input_p2_select = 5,
    input_coin1 = 6,
    input_coin2 = 7,
    input_service = 8,
    input_test = 9,
};
constexpr int input_state_size = 10;

enum input_bits : uint8_t {
    input_up = 0x01, input_down = 0x02, input_left = 0x04, input_right = 0x08,
    input_a = 0x10, input_b = 0x20, input_c = 0x40, input_d = 0x80,
};
