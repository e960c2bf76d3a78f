/*
 * Runs the SDL window, sound and controllers for one run at a time, with the handles in file-scope
 * variables. host_init makes them; then each host_poll_and_present call handles events, fills the
 * input bytes, draws and waits for the frame's due time, while host_queue_audio feeds the sound
 * device separately. host_shutdown releases whatever exists and serves failed start-ups as well.
 * Only the video part is required: without sound or controllers the run goes on.
 */
#include "host/sdl_host.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr double host_frame_rate = 59.185606;
constexpr int32_t host_audio_rate = 55555;
// The device takes 55555 frames of 4 bytes, 222220 bytes a second, from which both times follow.
constexpr uint32_t host_audio_drop_above = 26640; // 0.12 s queued
constexpr uint32_t host_audio_target = 6660;      // 30 ms
// About 37 % of the axis range of 32767.
constexpr int16_t host_stick_threshold = 12000;
constexpr uint32_t host_fullscreen_flags = SDL_WINDOW_FULLSCREEN_DESKTOP;

int32_t host_fullscreen;
SDL_Window* host_window;
SDL_Renderer* host_renderer;
SDL_Texture* host_texture;
uint64_t host_frame_due;
SDL_AudioDeviceID host_audio_device;
// The index is the player: slot 0 feeds player 1. Null marks a free slot.
SDL_GameController* host_gamepads[2];

// Must hold at least host_audio_target bytes: an empty queue asks for all 6660 of them at once.
const uint8_t audio_silence[8192] = {};

void host_toggle_fullscreen()
{
    host_fullscreen = !host_fullscreen;
    SDL_SetWindowFullscreen(host_window, host_fullscreen ? host_fullscreen_flags : 0);
}

void host_gamepad_added(int device_index)
{
    // The lowest free slot is taken, so a pad plugged in after player 1's was pulled becomes
    // player 1, while player 2 keeps its slot. A third controller is not opened.
    int slot = !host_gamepads[0] ? 0 : !host_gamepads[1] ? 1 : -1;
    if (slot < 0)
        return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad)
        return;
    host_gamepads[slot] = pad;
    const char* name = SDL_GameControllerName(pad);
    std::fprintf(stderr, "gamepad: %s is player %d\n", name ? name : "", slot + 1);
}

void host_gamepad_removed(SDL_JoystickID id)
{
    for (SDL_GameController*& pad : host_gamepads) {
        // Removal events carry the joystick instance id, not the device index that added events
        // carry.
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
}

} // namespace

// Player 2 has only start and coin here; its directions and buttons come from the second
// controller.
const host_key_binding host_key_map[] = {
    {SDL_SCANCODE_UP, input_p1, input_up},
    {SDL_SCANCODE_DOWN, input_p1, input_down},
    {SDL_SCANCODE_LEFT, input_p1, input_left},
    {SDL_SCANCODE_RIGHT, input_p1, input_right},
    {SDL_SCANCODE_Z, input_p1, input_a},
    {SDL_SCANCODE_X, input_p1, input_b},
    {SDL_SCANCODE_C, input_p1, input_c},
    {SDL_SCANCODE_V, input_p1, input_d},
    {SDL_SCANCODE_1, input_p1_start, 0},
    {SDL_SCANCODE_2, input_p2_start, 0},
    {SDL_SCANCODE_3, input_p1_select, 0},
    {SDL_SCANCODE_5, input_coin1, 0},
    {SDL_SCANCODE_6, input_coin2, 0},
    {SDL_SCANCODE_9, input_service, 0},
    {SDL_SCANCODE_F2, input_test, 0},
};
// Counted here because the header declares the array without a size.
const int host_key_map_size = sizeof host_key_map / sizeof host_key_map[0];

void host_read_keyboard(const uint8_t* keys, uint8_t* input)
{
    // Bindings with a mask only set bits, so the caller must clear input[input_p1] before each
    // frame or released keys stay down. Bindings without one overwrite their byte with 0 or 1.
    for (const host_key_binding& k : host_key_map) {
        uint8_t down = keys[k.scancode] ? 1 : 0;
        if (k.mask)
            input[k.byte] |= down ? k.mask : 0;
        else
            input[k.byte] = down;
    }
}

SDL_Rect host_letterbox(int w, int h)
{
    // The smaller scale wins: 1280x1024 gives 4 and 4.57, so the picture is 1280x896 with y 64.
    float sx = static_cast<float>(w) / screen_width;
    float sy = static_cast<float>(h) / screen_height;
    float s = sx < sy ? sx : sy;
    SDL_Rect r;
    r.w = static_cast<int>(screen_width * s + 0.5f);
    r.h = static_cast<int>(screen_height * s + 0.5f);
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

int64_t host_pace(uint64_t* due, uint64_t freq, uint64_t now)
{
    *due += static_cast<uint64_t>(static_cast<double>(freq) / host_frame_rate);
    // With 10000000 ticks a second a frame is 168960 ticks, and a call 100000 ticks early returns
    // 10. Comparing first also keeps the unsigned subtractions from wrapping.
    if (now < *due)
        return static_cast<int64_t>((*due - now) * 1000 / freq);
    // A shorter delay leaves *due alone, so the next frames come sooner and catch up.
    if (now - *due > freq / 10)
        *due = now;
    return -1;
}

int32_t host_audio_plan(uint32_t queued)
{
    if (queued > host_audio_drop_above)
        return -1;
    // Tops the queue up to 6660 bytes, rounded down to whole 4-byte frames so that the channels
    // stay in step: 4999 queued leaves 1661, cut to 1660.
    if (queued < host_audio_target)
        return static_cast<int32_t>((host_audio_target - queued) & ~3u);
    return 0;
}

namespace {

bool host_driver_shows_nothing(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Ends a start-up that got past SDL_Init: one line, and nothing left open.
int host_init_failed(const char* what, const char* why)
{
    // Printed before the shutdown, because why is SDL's own error text and later SDL calls may
    // replace it.
    std::fprintf(stderr, "error: SDL: %s: %s\n", what, why);
    host_shutdown();
    return -1;
}

} // namespace

int host_init(const char* title, int32_t scale, int32_t fullscreen)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "error: SDL_Init: %s\n", SDL_GetError());
        return -1;
    }
    // SDL falls back to these when no display answers (DISPLAY naming a
    // server that is not there); the run would go on with no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (host_driver_shows_nothing(driver)) {
        std::fprintf(stderr, "error: SDL: no display to show a window on (video driver %s); --headless runs without one\n",
                     driver);
        host_shutdown();
        return -1;
    }
    host_fullscreen = fullscreen ? 1 : 0;
    uint32_t flags = SDL_WINDOW_RESIZABLE | (host_fullscreen ? host_fullscreen_flags : 0);
    host_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   screen_width * scale, screen_height * scale, flags);
    if (!host_window)
        return host_init_failed("cannot create the window", SDL_GetError());
    host_renderer = SDL_CreateRenderer(host_window, -1, SDL_RENDERER_ACCELERATED);
    if (!host_renderer)
        return host_init_failed("cannot create the renderer", SDL_GetError());
    host_texture = SDL_CreateTexture(host_renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
    if (!host_texture)
        return host_init_failed("cannot create the texture", SDL_GetError());
    SDL_SetTextureScaleMode(host_texture, SDL_ScaleModeNearest);
    host_frame_due = SDL_GetPerformanceCounter();

    host_audio_device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want = {};
        want.freq = host_audio_rate;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        // With no obtained spec and no allowed changes, SDL converts from the format asked for, so
        // 4 bytes a frame hold on any hardware. The device starts paused.
        host_audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (!host_audio_device)
        std::fprintf(stderr, "warning: no sound: %s\n", SDL_GetError());

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "warning: no gamepads: %s\n", SDL_GetError());
    return 0;
}

void host_read_gamepad(SDL_GameController* pad, uint8_t* buttons, uint8_t* start, uint8_t* coin,
                       uint8_t* select)
{
    auto button = [pad](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(pad, b) ? 1 : 0;
    };
    // SDL's vertical axis grows downwards, so up is the negative side.
    int16_t x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    int16_t y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    uint8_t b = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -host_stick_threshold)
        b |= input_up;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > host_stick_threshold)
        b |= input_down;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -host_stick_threshold)
        b |= input_left;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > host_stick_threshold)
        b |= input_right;
    if (button(SDL_CONTROLLER_BUTTON_A))
        b |= input_a;
    if (button(SDL_CONTROLLER_BUTTON_B))
        b |= input_b;
    if (button(SDL_CONTROLLER_BUTTON_X))
        b |= input_c;
    if (button(SDL_CONTROLLER_BUTTON_Y))
        b |= input_d;
    *buttons |= b;
    *start |= button(SDL_CONTROLLER_BUTTON_START);
    *coin |= button(SDL_CONTROLLER_BUTTON_BACK);
    *select |= button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
}

bool host_poll_and_present(const uint32_t* pixels, uint8_t* input)
{
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            // Leaves at once, with the input unfilled and nothing drawn.
            return false;
        case SDL_KEYDOWN: {
            SDL_Keycode key = ev.key.keysym.sym;
            if (key == SDLK_ESCAPE)
                return false;
            // A held key repeats its key-down; the toggle follows presses only.
            if (ev.key.repeat)
                break;
            if (key == SDLK_F11 || (key == SDLK_RETURN && (ev.key.keysym.mod & KMOD_ALT)))
                host_toggle_fullscreen();
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            host_gamepad_added(ev.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            host_gamepad_removed(ev.cdevice.which);
            break;
        default:
            break;
        }
    }

    // The keyboard goes first: it overwrites the start and coin bytes and player 1's select, and
    // would wipe what the controllers OR in. The polling above has brought the key states up to
    // date.
    host_read_keyboard(SDL_GetKeyboardState(nullptr), input);
    if (host_gamepads[0])
        host_read_gamepad(host_gamepads[0], &input[input_p1], &input[input_p1_start],
                          &input[input_coin1], &input[input_p1_select]);
    // No key is bound to input_p2 or input_p2_select, so nothing here clears them; that is up to
    // the caller.
    if (host_gamepads[1])
        host_read_gamepad(host_gamepads[1], &input[input_p2], &input[input_p2_start],
                          &input[input_coin2], &input[input_p2_select]);

    // Without a picture the call still paces the frame.
    if (pixels) {
        SDL_UpdateTexture(host_texture, nullptr, pixels, screen_width * 4);
        // Paints the bars that the letterboxed picture leaves uncovered.
        SDL_RenderClear(host_renderer);
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(host_renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
            w = screen_width;
            h = screen_height;
        }
        SDL_Rect dst = host_letterbox(w, h);
        SDL_RenderCopy(host_renderer, host_texture, nullptr, &dst);
        SDL_RenderPresent(host_renderer);
    }

    uint64_t f = SDL_GetPerformanceFrequency();
    int64_t ms = host_pace(&host_frame_due, f, SDL_GetPerformanceCounter());
    if (ms >= 0)
        SDL_Delay(static_cast<Uint32>(ms));
    return true;
}

void host_queue_audio(const audio_frame* frames, int32_t count)
{
    if (!host_audio_device || count < 0)
        return;
    int32_t silence = host_audio_plan(SDL_GetQueuedAudioSize(host_audio_device));
    if (silence < 0)
        return;
    // Silence goes in front of the block, rebuilding the 30 ms lead after the queue ran low.
    if (silence > 0)
        SDL_QueueAudio(host_audio_device, audio_silence, static_cast<Uint32>(silence));
    SDL_QueueAudio(host_audio_device, frames, static_cast<Uint32>(count) * 4);
    // Starts the device once the first block is queued; later calls change nothing.
    SDL_PauseAudioDevice(host_audio_device, 0);
}

void host_shutdown()
{
    for (SDL_GameController*& pad : host_gamepads) {
        if (pad)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    if (host_audio_device)
        SDL_CloseAudioDevice(host_audio_device);
    host_audio_device = 0;
    // The texture goes before its renderer, since destroying the renderer frees its textures too.
    // Nulling the handles makes a second call harmless.
    if (host_texture)
        SDL_DestroyTexture(host_texture);
    if (host_renderer)
        SDL_DestroyRenderer(host_renderer);
    if (host_window)
        SDL_DestroyWindow(host_window);
    host_texture = nullptr;
    host_renderer = nullptr;
    host_window = nullptr;
    SDL_Quit();
}
