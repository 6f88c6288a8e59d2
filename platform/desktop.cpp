// The desktop machine: keys and a gamepad stand in for the console's
// controls, and the console's small screen is shown enlarged.
//
// The build links the game with --wrap for the calls sdl_calls.def gives the
// desktop (SDL_PollEvent, SDL_GetTicks, SDL_SetVideoMode, SDL_Flip, SDL_Quit),
// so the game's own calls pass through here while SDL's internal ones do not:
// - a key press or a gamepad event is handed to the game as the
//   joystick-button-down event of the control it stands for;
// - the game draws into a 320x240 picture of its own, and each flip scales it
//   by a whole number into the real window (or a black fullscreen);
// - the tick counter read before SDL starts gives the time of day, as the
//   console's did.
#include "desktop_input.h"
#include "desktop_view.h"
#include "gfx.h"
#include "gp2x.h"
#include "pictures.h"
#include "sdl_contract.h"
#include "sound_thread.h"

#include <SDL.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int GAME_BPP = 16;
constexpr int OUTPUT_BPP = 32;  // the scaler writes 32-bit pixels; SDL converts if the display differs

bool deinit_done = false;
SDL_Surface* picture = nullptr;  // the game's screen: what it draws into
SDL_Surface* output = nullptr;   // the real window or fullscreen
SDL_Surface* icon = nullptr;     // kept until SDL_Quit, as SDL may read it late
uint32_t palette[65536];         // RGB565 -> output pixel, rebuilt on every mode change
Placement placement{1, 0, 0};
bool fullscreen = false;
int desk_w = 0;  // the desktop's size before our window changed anything; 0 when unknown
int desk_h = 0;

void set_icon_and_title()
{
    SDL_WM_SetCaption("pelk", "pelk");
    icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(gfx_icon, static_cast<int>(gfx_icon_size)), 1);
    if (icon != nullptr) {
        // White is the icon's background, as for the figure.
        SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, KEY_WHITE.red, KEY_WHITE.green, KEY_WHITE.blue));
        SDL_WM_SetIcon(icon, nullptr);
    }
}

bool open_output(bool full)
{
    SDL_Surface* out = nullptr;
    if (full) {
        // With the desktop's size unknown, 0 x 0 asks SDL for it.
        out = __real_SDL_SetVideoMode(desk_w, desk_h, OUTPUT_BPP, SDL_SWSURFACE | SDL_FULLSCREEN);
    } else {
        const int scale = window_scale(picture->w, picture->h, desk_w, desk_h);
        out = __real_SDL_SetVideoMode(picture->w * scale, picture->h * scale, OUTPUT_BPP, SDL_SWSURFACE);
    }
    if (out == nullptr) {
        return false;
    }
    const Placement at = fullscreen_placement(picture->w, picture->h, out->w, out->h);
    if (at.scale == 0) {
        return false;
    }
    output = out;
    fullscreen = full;
    placement = at;
    build_palette(palette, output->format);
    SDL_FillRect(output, nullptr, SDL_MapRGB(output->format, 0, 0, 0));
    SDL_UpdateRect(output, 0, 0, 0, 0);
    return true;
}

void present()
{
    if (output == nullptr || picture == nullptr) {
        return;
    }
    if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) < 0) {
        return;
    }
    scale_picture(picture, output, palette, placement);
    if (SDL_MUSTLOCK(output)) {
        SDL_UnlockSurface(output);
    }
    SDL_UpdateRect(output, placement.x, placement.y, static_cast<Uint32>(picture->w * placement.scale),
                   static_cast<Uint32>(picture->h * placement.scale));
}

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

void toggle_fullscreen()
{
    if (picture == nullptr) {
        return;
    }
    // Back to the window when fullscreen cannot be had, and keep going either way.
    if (!open_output(!fullscreen) && !open_output(false)) {
        output = nullptr;
        return;
    }
    present();
}

}  // namespace

int __wrap_SDL_PollEvent(SDL_Event* event)
{
    if (event == nullptr) {
        return __real_SDL_PollEvent(event);
    }
    while (__real_SDL_PollEvent(event)) {
        switch (input_translate(event)) {
        case INPUT_PASS:
            return 1;
        case INPUT_TOGGLE_FULLSCREEN:
            toggle_fullscreen();
            forget_held_keys();
            break;
        case INPUT_DROP:
            break;
        }
    }
    return 0;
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

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    if (bpp != GAME_BPP || picture != nullptr) {
        return __real_SDL_SetVideoMode(width, height, bpp, flags);
    }
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr) {
        desk_w = info->current_w;
        desk_h = info->current_h;
    }
    set_icon_and_title();
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, GAME_BPP, 0xF800, 0x07E0, 0x001F, 0);
    if (picture == nullptr) {
        return nullptr;
    }
    if (!open_output((flags & SDL_FULLSCREEN) != 0)) {
        SDL_FreeSurface(picture);
        picture = nullptr;
        return nullptr;
    }
    return picture;
}

int __wrap_SDL_Flip(SDL_Surface* surface)
{
    // A press the frame's screen did not read is not held in the next one's.
    pad_latch_clear();
    if (surface != nullptr && surface == picture) {
        present();
        return 0;
    }
    return __real_SDL_Flip(surface);
}

void __wrap_SDL_Quit(void)
{
    SDL_FreeSurface(picture);
    picture = nullptr;
    output = nullptr;
    __real_SDL_Quit();
    SDL_FreeSurface(icon);
    icon = nullptr;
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
