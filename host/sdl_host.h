// SDL side of the front end: window, texture, audio queue, keyboard,
// game controllers and frame pacing. Only the front-end glue calls it, and
// only when the run has a window.
#pragma once
#include <cstdint>
#include <SDL.h>
#include "runtime/board_types.h"

// 0, or -1 after its "error: SDL..." line: SDL does not start, the window,
// renderer or texture cannot be made, or the video driver shows nothing.
int host_init(const char* title, int32_t scale, int32_t fullscreen);
bool host_poll_and_present(const uint32_t* pixels, uint8_t* input);
void host_read_gamepad(SDL_GameController* pad, uint8_t* buttons, uint8_t* start, uint8_t* coin,
                       uint8_t* select);
void host_queue_audio(const audio_frame* frames, int32_t count);
void host_shutdown();

// The decisions above, free of SDL calls so that they can be checked alone.

// Where the picture goes in a w x h output: the largest 320:224 rectangle, centred.
SDL_Rect host_letterbox(int w, int h);

// Advances *due by one frame period and returns how many milliseconds to
// sleep, or -1 for no sleep (a stall of over a tenth of a second also moves
// *due up to now).
int64_t host_pace(uint64_t* due, uint64_t freq, uint64_t now);

// Bytes of silence to queue before a block when `queued` bytes are waiting,
// or -1 when the block is to be dropped.
int32_t host_audio_plan(uint32_t queued);

// One keyboard binding: mask 0 means the byte takes the key's state,
// anything else is OR-ed in while the key is down.
struct host_key_binding {
    SDL_Scancode scancode;
    uint8_t byte;
    uint8_t mask;
};
extern const host_key_binding host_key_map[];
extern const int host_key_map_size;

// Applies the key map to an SDL keyboard state array.
void host_read_keyboard(const uint8_t* keys, uint8_t* input);
