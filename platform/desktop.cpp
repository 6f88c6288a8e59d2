// The desktop machine: keys stand in for the console's controls.
//
// The build links the game with --wrap for SDL_PollEvent and SDL_GetTicks,
// so the game's own calls pass through here while SDL's internal ones do not:
// a key press is handed to the game as the joystick-button-down event of the
// control it stands for, and the tick counter read before SDL starts gives
// the time of day, as the console's did.
#include "gp2x.h"
#include "sound_thread.h"

#include <SDL.h>
#include <sys/time.h>

#include <cstdlib>

extern "C" {
int __real_SDL_PollEvent(SDL_Event* event);
Uint32 __real_SDL_GetTicks(void);
int __wrap_SDL_PollEvent(SDL_Event* event);
Uint32 __wrap_SDL_GetTicks(void);
}

namespace {

struct KeyControl {
    SDLKey key;
    int bit;  // pad bit and joystick button number
};

// The keypad's 7, 9, 1 and 3 are the diagonals (bits 1, 7, 3, 5).
constexpr KeyControl KEY_CONTROLS[] = {
    {SDLK_UP, 0},       {SDLK_LEFT, 2},     {SDLK_DOWN, 4},     {SDLK_RIGHT, 6},
    {SDLK_KP8, 0},      {SDLK_KP4, 2},      {SDLK_KP2, 4},      {SDLK_KP6, 6},
    {SDLK_KP7, 1},      {SDLK_KP1, 3},      {SDLK_KP3, 5},      {SDLK_KP9, 7},
    {SDLK_RETURN, 8},   {SDLK_KP_ENTER, 8}, {SDLK_ESCAPE, 9},   {SDLK_SPACE, 13},
};

int control_of_key(SDLKey key)
{
    for (const auto& kc : KEY_CONTROLS) {
        if (kc.key == key) {
            return kc.bit;
        }
    }
    return -1;
}

bool deinit_done = false;

}  // namespace

int __wrap_SDL_PollEvent(SDL_Event* event)
{
    int got = __real_SDL_PollEvent(event);
    if (got && event->type == SDL_KEYDOWN) {
        const int control = control_of_key(event->key.keysym.sym);
        if (control >= 0) {
            SDL_Event press{};
            press.jbutton.type = SDL_JOYBUTTONDOWN;
            press.jbutton.which = 0;
            press.jbutton.button = static_cast<Uint8>(control);
            press.jbutton.state = SDL_PRESSED;
            *event = press;
        }
    }
    return got;
}

Uint32 __wrap_SDL_GetTicks(void)
{
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        // Before start-up the console counted from the epoch: the time of day in ms.
        timeval now{};
        gettimeofday(&now, nullptr);
        return static_cast<Uint32>(static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                                   static_cast<unsigned long long>(now.tv_usec) / 1000ULL);
    }
    return __real_SDL_GetTicks();
}

void gp2x_init(int ticks_per_second, int bpp, int rate, int bits, int stereo,
               int frames_per_second, int solid_font)
{
    // The library's own timer, video layer and text printer have no desktop use.
    (void)ticks_per_second;
    (void)bpp;
    (void)solid_font;
    sound_thread_start(rate, bits, stereo, frames_per_second);
}

uint32_t gp2x_joystick_read()
{
    uint32_t mask = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return mask;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    for (const auto& kc : KEY_CONTROLS) {
        if (kc.key < count && keys[kc.key]) {
            mask |= 1u << kc.bit;
        }
    }
    return pad_fold_diagonal(mask);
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
