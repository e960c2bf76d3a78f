// The window layer on a real X server (Xvfb) with SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "host/frontend.h"
#include "host/sdl_host.h"
#include "test_util.h"

namespace {

// One private X server per test, on a display number it picks itself.
class window : public ::testing::Test {
protected:
    // Stays -1 while no server runs, which TearDown relies on to skip the kill.
    pid_t xvfb = -1;

    void SetUp() override
    {
        std::string display = start_xvfb();
        if (display.empty())
            GTEST_SKIP() << "Xvfb cannot start here";
        // SDL reads these variables when it initialises, so they must be set before a test calls
        // frontend_open.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void TearDown() override
    {
        // The frontend closes first, while its X server is still alive. This also runs after a
        // skipped SetUp and after tests that closed already, so frontend_close has to accept a
        // call with nothing open.
        frontend_close();
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            // Reaps the server so that no zombie is left behind for each test.
            waitpid(xvfb, nullptr, 0);
        }
    }

    // Starts Xvfb and returns its display name, such as ":99", or an empty string on failure. With
    // -displayfd the server chooses a free display and writes its number and a newline to the
    // given descriptor, which also tells us it is ready for clients.
    std::string start_xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child keeps the write end open under the same number, since that number is what its
        // command line names.
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        int rc = posix_spawnp(&xvfb, "Xvfb", &fa, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        // With our copy closed, a server that dies early gives end of file at once instead of
        // using up the whole poll timeout.
        close(fds[1]);
        std::string number;
        if (rc == 0) {
            pollfd p = {fds[0], POLLIN, 0};
            char c;
            // Reads one byte at a time, waiting up to 10 seconds for each. A newline, end of file
            // or a timeout ends the loop; if no digit arrived, the caller skips the test.
            while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
                number += c;
        } else {
            // The pid is unspecified after a failed spawn, so it is put back to the value that
            // TearDown ignores.
            xvfb = -1;
        }
        close(fds[0]);
        return number.empty() ? "" : ":" + number;
    }

    // Finds the frontend's window by trying ids 1 to 15, as SDL numbers windows upwards from 1.
    // Returns null when none is open, which the failed start-up test checks for.
    static SDL_Window* the_window()
    {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id))
                return w;
        return nullptr;
    }

    static bool is_fullscreen()
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of them shared with plain
        // fullscreen, so the whole mask is compared and not just tested for non-zero.
        return (SDL_GetWindowFlags(the_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    // Queues a key-down event only. Pushed events do not change SDL's own table of held keys, so
    // this serves for shortcuts handled as events; held game keys are sent through the X server by
    // send_x_key instead.
    static void push_key(SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0)
    {
        SDL_Event ev = {};
        ev.type = SDL_KEYDOWN;
        ev.key.state = SDL_PRESSED;
        ev.key.repeat = repeat;
        ev.key.keysym.sym = key;
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ev.key.keysym.mod = mod;
        SDL_PushEvent(&ev);
    }

    // Presents one frame and drops the input, for tests that care only about the return value or
    // the window. Null pixels are allowed.
    static bool present(const uint32_t* pixels = nullptr)
    {
        uint8_t input[input_state_size] = {};
        return frontend_present(pixels, input);
    }
};

TEST_F(window, opens_presents_paced_and_closes)
{
    stderr_capture cap;
    // The lower bound is timed from before the open, so a slow open can only lengthen the time and
    // never break the check.
    auto before_open = std::chrono::steady_clock::now();
    ASSERT_EQ(frontend_open("Varnix window test", 2, false, nullptr, false), 0);
    SDL_Window* w = the_window();
    ASSERT_NE(w, nullptr);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww, 640);
    EXPECT_EQ(wh, 448);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Varnix window test");
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(is_fullscreen());

    std::vector<uint32_t> frame(screen_width * screen_height, 0xFF336699u);
    auto ms_since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    // This present without pixels is the first of the twelve frames and takes its turn in the
    // pacing like the others.
    EXPECT_TRUE(present());
    // The upper bound is timed from here so that the cost of creating the window does not count
    // against it. Eleven periods are about 186 ms, and a further second allows for a busy machine.
    auto after_first = std::chrono::steady_clock::now();
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(present(frame.data()));
    // The twelfth frame is due 12 periods of 16.896 ms after the open (the
    // sleeps are in whole milliseconds, so up to one early).
    EXPECT_GE(ms_since(before_open), 12 * 1000.0 / 59.185606 - 1.0);
    EXPECT_LT(ms_since(after_first), 11 * 1000.0 / 59.185606 + 1000.0);

    frontend_close();
    // With 0 as argument SDL returns the mask of all running subsystems, so 0 means that every one
    // was shut down.
    EXPECT_EQ(SDL_WasInit(0), 0u);
    std::string err = cap.finish();
    EXPECT_EQ(err, "") << err;
}

TEST_F(window, a_window_that_cannot_be_created_ends_start_up)
{
    // 100 times 320 x 224 is past the largest window SDL makes.
    stderr_capture cap;
    EXPECT_EQ(frontend_open("t", 100, false, nullptr, false), -1);
    std::string err = cap.finish();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The next line makes sure the message is a single line.
    EXPECT_EQ(err.rfind("error: SDL: cannot create the window: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(the_window(), nullptr);
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_F(window, starts_fullscreen_when_asked)
{
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, true), 0);
    EXPECT_TRUE(is_fullscreen());
}

TEST_F(window, escape_or_quit_ends_the_run_leaving_later_events_queued)
{
    // Each round opens and closes the frontend afresh, so this also covers a second open in one
    // process.
    for (bool use_quit : {false, true}) {
        ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
        EXPECT_TRUE(present());
        if (use_quit) {
            SDL_Event q = {};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        } else {
            push_key(SDLK_ESCAPE);
        }
        // Queued behind the event that ends the run. The present must stop reading there, leaving
        // this one for SDL_PeepEvents to take out; a present that drained the queue would make the
        // count 0.
        SDL_Event later = {};
        later.type = SDL_USEREVENT;
        SDL_PushEvent(&later);
        EXPECT_FALSE(present()) << use_quit;
        EXPECT_EQ(SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1) << use_quit;
        frontend_close();
    }
}

TEST_F(window, fullscreen_follows_f11_and_alt_return_once_per_press)
{
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    // Each row is one key-down followed by one present; toggles says whether the mode must flip.
    // KP_ENTER and a plain Return are there to show that only Return with Alt counts.
    struct {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool toggles;
    } cases[] = {
        {SDLK_F11, 0, 0, true},
        {SDLK_F11, 0, 1, false}, // held: the repeats do nothing
        {SDLK_F11, 0, 0, true},
        {SDLK_RETURN, 0, 0, false},
        {SDLK_RETURN, KMOD_LALT, 0, true},
        {SDLK_RETURN, KMOD_RALT, 0, true},
        {SDLK_RETURN, KMOD_LALT, 1, false},
        {SDLK_KP_ENTER, KMOD_LALT, 0, false},
        {SDLK_F10, 0, 0, false},
    };
    bool expected = false;
    for (const auto& c : cases) {
        push_key(c.key, c.mod, c.repeat);
        EXPECT_TRUE(present());
        // The exclusive-or carries the mode from row to row. The rows that toggle are the first,
        // third, fifth and sixth, so expected goes true, false, true, false and is false after the
        // table.
        expected ^= c.toggles;
        EXPECT_EQ(is_fullscreen(), expected) << SDL_GetKeyName(c.key) << " mod " << c.mod << " repeat "
                                             << int(c.repeat);
    }
    // Several repeats in one frame's queue still count as one press.
    push_key(SDLK_F11);
    push_key(SDLK_F11, 0, 1);
    push_key(SDLK_F11, 0, 1);
    EXPECT_TRUE(present());
    EXPECT_EQ(is_fullscreen(), !expected);
}

// Plugs in a virtual controller and returns its device index, or a negative number on failure. It
// has as many axes and buttons as SDL's controller layout, so the SDL_CONTROLLER_ constants can
// serve as indices when the tests press something.
int attach_pad(const char* name)
{
    SDL_VirtualJoystickDesc desc = {};
    // SDL refuses a description whose version does not match.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// Looks a pad up by name each time, because device indices shift as pads are attached and
// detached. Returns -1 if no pad has that name.
int device_index_of(const char* name)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (const char* n = SDL_JoystickNameForIndex(i); n && std::string(n) == name)
            return i;
    return -1;
}

TEST_F(window, gamepads_take_free_slots_as_they_come_and_go)
{
    stderr_capture cap;
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    // The pads arrive after the open, so the frontend learns of them from events handled in the
    // next present.
    ASSERT_GE(attach_pad("pad one"), 0) << SDL_GetError();
    ASSERT_GE(attach_pad("pad two"), 0);
    ASSERT_GE(attach_pad("pad three"), 0);
    EXPECT_TRUE(present());
    // There are two slots, filled in order of arrival. The third pad gets none and no message
    // either.
    EXPECT_EQ(cap.finish(), "gamepad: pad one is player 1\ngamepad: pad two is player 2\n");

    // Buttons and stick of each player land in that player's bytes.
    SDL_Joystick* one = SDL_JoystickOpen(device_index_of("pad one"));
    SDL_Joystick* two = SDL_JoystickOpen(device_index_of("pad two"));
    SDL_Joystick* three = SDL_JoystickOpen(device_index_of("pad three"));
    ASSERT_TRUE(one && two && three);
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_BACK, 1);
    // Far enough to count as right, unlike the 12000 used on the second pad.
    SDL_JoystickSetVirtualAxis(one, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(two, SDL_CONTROLLER_AXIS_LEFTY, -12000); // not past the dead zone
    SDL_JoystickSetVirtualButton(three, SDL_CONTROLLER_BUTTON_B, 1);    // has no slot
    uint8_t input[input_state_size] = {};
    EXPECT_TRUE(frontend_present(nullptr, input));
    // A and the stick make byte 0; the D-pad and Y make byte 1. The three ones come from Back on
    // the first pad and from Start and the left shoulder on the second. The third pad's B shows up
    // nowhere.
    const uint8_t expect[input_state_size] = {input_a | input_right, input_up | input_d, 0, 1, 0, 1, 1, 0, 0, 0};
    for (int b = 0; b < input_state_size; ++b)
        EXPECT_EQ(input[b], expect[b]) << "byte " << b;

    // Player 1 unplugged: the slot waits for the next controller that arrives.
    SDL_JoystickClose(one);
    SDL_JoystickClose(two);
    SDL_JoystickClose(three);
    stderr_capture later;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_index_of("pad one")), 0);
    // This present handles the removal before the new pad exists. Pad three is still attached but
    // is not moved into the free slot: the only message expected is the one for pad four.
    EXPECT_TRUE(present());
    ASSERT_GE(attach_pad("pad four"), 0);
    EXPECT_TRUE(present());
    EXPECT_EQ(later.finish(), "gamepad: pad four is player 1\n");
}

TEST_F(window, audio_reaches_the_device_unless_muted)
{
    std::vector<audio_frame> block(800, 0x10001000u);
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    // The one device this run opened.
    SDL_AudioDeviceID dev = 0;
    // Ids that are not open report SDL_AUDIO_STOPPED, so the first other status belongs to the
    // frontend's device.
    for (SDL_AudioDeviceID id = 1; id < 16 && !dev; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            dev = id;
    ASSERT_NE(dev, 0u);
    // The device is opened paused and starts only when sound is queued.
    EXPECT_EQ(SDL_GetAudioDeviceStatus(dev), SDL_AUDIO_PAUSED);
    frontend_mute();
    // While muted the block is dropped: nothing is queued and the device stays paused.
    audio_out(block.data(), block.size());
    EXPECT_EQ(SDL_GetQueuedAudioSize(dev), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(dev), SDL_AUDIO_PAUSED);
    frontend_close();

    // A new open starts unmuted; the mute above does not carry over.
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    dev = 0;
    for (SDL_AudioDeviceID id = 1; id < 16 && !dev; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            dev = id;
    ASSERT_NE(dev, 0u);
    // Held so that the device's thread takes nothing until we have looked.
    SDL_LockAudioDevice(dev);
    audio_out(block.data(), block.size());
    // 30 ms of silence in front of the block.
    EXPECT_EQ(SDL_GetQueuedAudioSize(dev), 6660u + 3200u);
    // Queuing the first block must also have started the device, with no separate call from the
    // test.
    SDL_UnlockAudioDevice(dev);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(dev), SDL_AUDIO_PLAYING);
}

} // namespace

namespace {

TEST_F(window, picture_is_letterboxed_unfiltered)
{
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    SDL_Window* w = the_window();
    // The new size has to travel through the X server and come back as events. The five presents
    // below give it time to take effect, and the output size is checked before any pixel is read.
    SDL_SetWindowSize(w, 1000, 500);
    // Left half red, right half blue, so a filtered scale would blend the middle.
    std::vector<uint32_t> frame(screen_width * screen_height);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            frame[y * screen_width + x] = x < screen_width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(present(frame.data()));
    SDL_Renderer* r = SDL_GetRenderer(w);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    ASSERT_EQ(ow, 1000);
    ASSERT_EQ(oh, 500);
    // Buffer size and row pitch rely on the output being exactly 1000 x 500, which is why the
    // checks above are fatal.
    std::vector<uint32_t> out(1000 * 500);
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 1000 * 4), 0)
        << SDL_GetError();
    auto at = [&](int x, int y) { return out[y * 1000 + x] & 0xFFFFFFu; };
    // A 714 x 500 picture at (143, 0); the colour edge falls at 143 + 357.
    for (int y : {0, 250, 499}) {
        EXPECT_EQ(at(0, y), 0u) << y;
        EXPECT_EQ(at(142, y), 0u) << y;
        EXPECT_EQ(at(143, y), 0xFF0000u) << y;
        EXPECT_EQ(at(499, y), 0xFF0000u) << y;
        EXPECT_EQ(at(500, y), 0x0000FFu) << y;
        EXPECT_EQ(at(856, y), 0x0000FFu) << y;
        EXPECT_EQ(at(857, y), 0u) << y;
        EXPECT_EQ(at(999, y), 0u) << y;
    }
}

} // namespace

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Sends a key event to the window through the X server, as a keyboard would.
void send_x_key(SDL_Window* w, KeySym sym, bool press)
{
    // The ASSERT macros need a function returning void and leave only this helper, not the test
    // that called it.
    SDL_SysWMinfo info;
    // SDL checks this version to know the layout of the structure, so it must be filled in before
    // the call.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(w, &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* d = info.info.x11.display;
    XEvent ev = {};
    ev.xkey.type = press ? KeyPress : KeyRelease;
    ev.xkey.display = d;
    ev.xkey.window = info.info.x11.window;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.subwindow = None;
    ev.xkey.time = CurrentTime;
    ev.xkey.same_screen = True;
    // The server's own key map turns the symbol into a key code, so SDL's translation back gives
    // the intended key.
    ev.xkey.keycode = XKeysymToKeycode(d, sym);
    ev.xkey.state = 0;
    XSendEvent(d, info.info.x11.window, True, press ? KeyPressMask : KeyReleaseMask, &ev);
    // Waits until the server has handled the event, so that the next present can see it. False
    // keeps the events already queued on this connection, which is SDL's own.
    XSync(d, False);
}

TEST_F(window, keyboard_keys_fill_the_input_while_held)
{
    ASSERT_EQ(frontend_open("t", 1, false, nullptr, false), 0);
    SDL_Window* w = the_window();
    // Lets the frontend work through the window's start-up events before the first key arrives.
    EXPECT_TRUE(present());
    struct {
        KeySym sym;
        int byte;
        uint8_t value;
    } cases[] = {
        {XK_Up, input_p1, input_up},       {XK_Right, input_p1, input_right}, {XK_z, input_p1, input_a},
        {XK_v, input_p1, input_d},         {XK_2, input_p2_start, 1},         {XK_5, input_coin1, 1},
        {XK_9, input_service, 1},          {XK_F2, input_test, 1},
    };
    // One key at a time: while it is held exactly one byte may be set, and after the release all
    // must be 0, so every row starts from a clear state.
    for (const auto& c : cases) {
        send_x_key(w, c.sym, true);
        uint8_t input[input_state_size] = {};
        EXPECT_TRUE(frontend_present(nullptr, input));
        for (int b = 0; b < input_state_size; ++b)
            EXPECT_EQ(input[b], b == c.byte ? c.value : 0) << XKeysymToString(c.sym) << " byte " << b;
        send_x_key(w, c.sym, false);
        uint8_t after[input_state_size] = {};
        EXPECT_TRUE(frontend_present(nullptr, after));
        for (int b = 0; b < input_state_size; ++b)
            EXPECT_EQ(after[b], 0) << XKeysymToString(c.sym) << " released, byte " << b;
    }
}

} // namespace
