// The desktop machine: keys and a gamepad stand in for the console's
// controls, and the console's small screen is shown enlarged, on any
// display SDL can open.
//
// The build links the game with --wrap for the calls sdl_calls.def gives the
// desktop, so the game's own calls pass through the functions below while
// SDL's internal ones do not. Each says what it changes about the call and
// why; the work is done by the machine's jobs, one a file, each keeping its
// state in one place:
//   desktop_start   which display SDL starts on
//   desktop_screen  the window or fullscreen, the video mode (X11's extras
//                   through desktop_x11, SDL2's through desktop_sdl2)
//   desktop_draw    the game's drawing, noted and done only where it changed
//                   (the frame record, frame_record.h)
//   desktop_show    showing the picture enlarged, during the game's waits
//   desktop_clock   our clock, and the game's clock over it
//   desktop_input   keys and gamepad as the console's controls
//   desktop_view    the whole-number scaling, the changed rows
#include "desktop_clock.h"
#include "desktop_draw.h"
#include "desktop_input.h"
#include "desktop_screen.h"
#include "desktop_show.h"
#include "desktop_start.h"
#include "gp2x.h"
#include "sdl_contract.h"
#include "sound_thread.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int GAME_BPP = 16;

Drawing drawing;           // the game's picture and its frames' calls; set by the video mode
bool deinit_done = false;  // gp2x_deinit has ended the program once

// Releases of keys held while the display changes can be lost, and SDL would
// then ignore their next press (a stale Alt also turns Return into the
// fullscreen key). SDL's key state array is its own and writable: clear it,
// and let it learn again from the keys' next events.
void forget_held_keys()
{
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    if (keys != nullptr && count > 0) {
        std::memset(keys, 0, static_cast<size_t>(count));
    }
    SDL_SetModState(KMOD_NONE);
}

// Standing still (no focus, or minimised): the picture stays shown and the
// poll sleeps until SDL has an event, rather than running frames. SDL's own
// wait looks a hundred times a second; this often is soon enough.
constexpr Uint32 STILL_LOOK_MS = 50;

int wait_standing_still(SDL_Event* event)
{
    show_now();
    while (!__real_SDL_PollEvent(event)) {
        sleep_until_tick(ticks_now() + STILL_LOOK_MS);
    }
    return 1;
}

}  // namespace

// Starts on a real display only: SDL_VIDEODRIVER's driver, or else the
// first display that opens (desktop_start.h), never SDL's text-terminal or
// offscreen drivers; on failure SDL's error names the displays missing.
// Showing is hooked into the clock's waits, and the game's drawing passes
// to SDL until it has its picture.
int __wrap_SDL_Init(Uint32 flags)
{
    clock_show_while_waiting(WaitShowing{show_wait_begins, show_due, show_now});
    drawing_start(drawing, nullptr, __real_SDL_UpperBlit, __real_SDL_FillRect);
    screen_starting();
    const StartCalls calls{__real_SDL_Init, __real_SDL_Quit, start_pause};
    return start_sdl(flags, screen_compat() ? SDL2_DRIVERS : CLASSIC_DRIVERS, screen_compat(), calls);
}

// The game's picture is a 320x240 surface of its own, not the display: the
// window, of any size, or the whole screen shows it enlarged
// (desktop_screen.h). Other modes pass to SDL.
SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    if (bpp != GAME_BPP || drawing.picture != nullptr) {
        return __real_SDL_SetVideoMode(width, height, bpp, flags);
    }
    // A player's own keys and pad (PELK_KEYS, PELK_PAD) once SDL knows the key names.
    input_start(SDL_NumJoysticks(), SDL_NumJoysticks() > 0 ? SDL_JoystickName(0) : nullptr);
    if (width * height > MAX_PICTURE_PIXELS || height > MAX_PICTURE_ROWS) {
        SDL_SetError("the picture, %dx%d, is larger than the console's screen", width, height);
        return nullptr;
    }
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, GAME_BPP, 0xF800, 0x07E0, 0x001F, 0);
    if (picture == nullptr) {
        return nullptr;
    }
    drawing_start(drawing, picture, __real_SDL_UpperBlit, __real_SDL_FillRect);
    show_picture(picture, drawing.row_drawn);
    if (!screen_open(picture, flags)) {
        drawing_start(drawing, nullptr, __real_SDL_UpperBlit, __real_SDL_FillRect);
        show_picture(nullptr, nullptr);
        SDL_FreeSurface(picture);
        return nullptr;
    }
    return picture;
}

// Before the game's events: the frame's wait, as the clock asks; the
// window's own events (resized, exposed) are seen to; keys and the gamepad
// become the console's button events, the fullscreen keys toggle.
int __wrap_SDL_PollEvent(SDL_Event* event)
{
    if (event == nullptr) {
        return __real_SDL_PollEvent(event);
    }
    wait_for_frame();
    // Without focus, or minimised, the game stands still: the poll keeps
    // the window shown and waits for the event that brings it back, or a quit.
    while (clock_standing_still() ? wait_standing_still(event) : __real_SDL_PollEvent(event)) {
        if (event->type == SDL_ACTIVEEVENT || event->type == SDL_QUIT) {
            clock_window_event(*event);
        }
        if (event->type == SDL_VIDEORESIZE) {
            screen_resized(event->resize.w, event->resize.h);
        } else if (event->type == SDL_VIDEOEXPOSE) {
            screen_exposed();
        }
        switch (input_translate(event)) {
        case INPUT_PASS:
            if (clock_standing_still()) {
                break;  // a gamepad's press while the game stands still
            }
            return 1;
        case INPUT_TOGGLE_FULLSCREEN:
            screen_toggle_fullscreen();
            forget_held_keys();
            break;
        case INPUT_DROP:
            break;
        }
    }
    return 0;
}

// The game's clock (desktop_clock.h): its waits sleep at the next poll.
Uint32 __wrap_SDL_GetTicks(void)
{
    return clock_game_ticks();
}

// Moves the game's clock on at once instead of sleeping a millisecond at a time.
void __wrap_SDL_Delay(Uint32 ms)
{
    clock_delay(ms);
}

// A flip of the game's picture draws the frame's calls where they changed
// and marks it to be shown as the next wait begins; it shows nothing itself.
int __wrap_SDL_Flip(SDL_Surface* surface)
{
    // A press the frame's screen did not read is not held in the next one's.
    pad_latch_clear();
    if (surface != nullptr && surface == drawing.picture) {
        SDL_Rect drawn[MAX_DAMAGE];
        drawing_flip(drawing, drawn);
        show_flipped();
        return 0;
    }
    return __real_SDL_Flip(surface);
}

// Blits and fills into the game's picture are noted, and drawn at the flip
// only where they differ from the last frame's (desktop_draw.h).
int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    return drawing_blit(drawing, src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    return drawing_fill(drawing, dst, dstrect, color);
}

// The game's picture and the window's surfaces are let go before SDL frees
// what they point into.
void __wrap_SDL_Quit(void)
{
    SDL_Surface* picture = drawing.picture;
    drawing_start(drawing, nullptr, __real_SDL_UpperBlit, __real_SDL_FillRect);
    screen_close();
    SDL_FreeSurface(picture);
    __real_SDL_Quit();
    screen_free_icon();
}

uint32_t gp2x_joystick_read()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return 0;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    return input_mask(keys, count, SDL_GetModState());
}

void gp2x_deinit()
{
    sound_thread_stop();
    // No console menu to hand over to on the desktop: the program ends here.
    if (!deinit_done) {
        deinit_done = true;
        std::exit(0);
    }
}
