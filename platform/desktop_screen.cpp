// The window or fullscreen: see desktop_screen.h.
#include "desktop_screen.h"

#include "desktop_sdl2.h"
#include "desktop_show.h"
#include "desktop_view.h"
#include "desktop_x11.h"
#include "gfx.h"
#include "pictures.h"
#include "sdl_contract.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int OUTPUT_BPP = 32;  // the scaler writes 32-bit pixels; SDL converts if the display differs

// Everything about the window; changed by the functions of desktop_screen.h only.
struct Screen {
    bool compat = false;      // the compatibility layer over SDL2; set as SDL starts
    SDL_Surface* picture = nullptr;  // the game's picture (desktop_draw.h); null before the video mode
    SDL_Surface* output = nullptr;   // SDL's window or fullscreen surface; null when none could be had
    SDL_Surface* icon = nullptr;     // kept until SDL_Quit, as SDL may read it late
    bool fullscreen = false;
    bool windowless = false;  // no window system (a frame buffer, KMS): full screen only
    int desk_w = 0;           // the desktop's size before our window changed anything; 0 when unknown
    int desk_h = 0;
    int window_w = 0;         // the window's area while windowed; the user may resize it
    int window_h = 0;
    int window_x = 0;         // where the window's frame stood before fullscreen
    int window_y = 0;
    bool window_origin_known = false;
};
Screen sc;

void set_icon_and_title()
{
    SDL_WM_SetCaption("pelk", "pelk");
    sc.icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(gfx_icon, static_cast<int>(gfx_icon_size)), 1);
    if (sc.icon != nullptr) {
        // White is the icon's background, as for the figure.
        SDL_SetColorKey(sc.icon, SDL_SRCCOLORKEY,
                        SDL_MapRGB(sc.icon->format, KEY_WHITE.red, KEY_WHITE.green, KEY_WHITE.blue));
        SDL_WM_SetIcon(sc.icon, nullptr);
    }
}

// X11's extras around a new mode: without a window manager SDL2 neither
// moves nor sizes a fullscreen window; and window managers and SDL2 put a
// window back from fullscreen at the top left, or in the middle: it belongs
// where it was.
void place_window(bool full)
{
    if (full && sc.compat && sc.desk_w > 0) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (window_frame(&x, &y, &w, &h) && (x != 0 || y != 0 || w != sc.desk_w || h != sc.desk_h)) {
            window_place(0, 0, sc.desk_w, sc.desk_h);
        }
    } else if (!full && sc.window_origin_known) {
        if (!(sc.compat && compat_place_window(sc.window_x, sc.window_y))) {
            window_place(sc.window_x, sc.window_y, 0, 0);
        }
        sc.window_origin_known = false;
    }
}

// Where the enlarged picture goes: SDL's surface, or below the
// compatibility layer on X11 the canvas, past the layer's own drawing,
// which costs about a whole frame at 4x.
bool target_output()
{
    SDL_Surface* canvas = sc.compat && x11_window() ? canvas_open() : nullptr;
    if (canvas != nullptr && show_target(canvas, true)) {
        return true;
    }
    canvas_close();
    return show_target(sc.output, false);
}

// One video mode: the window at its size, or the whole screen.
bool open_output(bool full)
{
    const int w = full ? sc.desk_w : sc.window_w;
    const int h = full ? sc.desk_h : sc.window_h;
    const Uint32 flags = SDL_SWSURFACE | (full ? SDL_FULLSCREEN : SDL_RESIZABLE);
    if (full && !sc.fullscreen && sc.compat) {
        // The layer's window grows where it stands: put it in the corner
        // first, so that it never shows grown past the screen's edge.
        compat_place_window(0, 0);
    }
    canvas_close();
    sc.output = __real_SDL_SetVideoMode(w, h, OUTPUT_BPP, flags);
    if (sc.output == nullptr) {
        show_no_target();
        return false;
    }
    sc.fullscreen = full;
    place_window(full);
    if (!target_output()) {
        sc.output = nullptr;
        show_no_target();
        return false;
    }
    // SDL sets no least size for a resizable window.
    if (!full && !(sc.compat && compat_minimum_size(sc.picture->w, sc.picture->h))) {
        window_set_minimum(sc.picture->w, sc.picture->h);
    }
    return true;
}

}  // namespace

void screen_starting()
{
    sc.compat = sdl_is_compat();
    if (sc.compat) {
        // Read by SDL2 as it starts: the layer draws its window through
        // software rather than OpenGL, which a headless or remote display
        // may not have; on X11 it goes through shared memory as ours does.
        setenv("SDL_RENDER_DRIVER", "software", 0);
    }
}

bool screen_compat()
{
    return sc.compat;
}

bool screen_open(SDL_Surface* picture, Uint32 flags)
{
    sc.picture = picture;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info != nullptr) {
        sc.desk_w = info->current_w;
        sc.desk_h = info->current_h;
    }
    set_icon_and_title();
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    sc.windowless = !driver_has_windows(driver);
    const int scale = window_scale(picture->w, picture->h, sc.desk_w, sc.desk_h);
    sc.window_w = picture->w * scale;
    sc.window_h = picture->h * scale;
    const bool full =
        (flags & SDL_FULLSCREEN) != 0 || starts_fullscreen(driver, picture->w, picture->h, sc.desk_w, sc.desk_h);
    if (!open_output(full)) {
        sc.picture = nullptr;
        return false;
    }
    return true;
}

void screen_toggle_fullscreen()
{
    if (sc.picture == nullptr || sc.windowless) {
        return;
    }
    if (!sc.fullscreen) {
        int w = 0;
        int h = 0;
        sc.window_origin_known = sc.compat ? compat_window_position(&sc.window_x, &sc.window_y)
                                           : window_frame(&sc.window_x, &sc.window_y, &w, &h);
    }
    // Back to the window when fullscreen cannot be had, and keep going either way.
    if (!open_output(!sc.fullscreen) && !open_output(false)) {
        return;
    }
    show_now();
}

void screen_resized(int w, int h)
{
    if (sc.picture == nullptr || sc.output == nullptr || sc.fullscreen) {
        return;
    }
    // Never below the picture: a smaller window is made 1x again.
    const int want_w = std::max(w, sc.picture->w);
    const int want_h = std::max(h, sc.picture->h);
    if (want_w != sc.output->w || want_h != sc.output->h || want_w != w || want_h != h) {
        sc.window_w = want_w;
        sc.window_h = want_h;
        open_output(false);
    } else if (show_target_w() != w || show_target_h() != h) {
        // The canvas was made before the window manager gave the window its size.
        target_output();
    }
}

void screen_exposed()
{
    show_all_again();
    if (sc.output != nullptr && sc.compat && x11_window() && !canvas_fits()) {
        target_output();
    }
}

void screen_close()
{
    show_no_target();
    show_picture(nullptr, nullptr);
    canvas_close();
    sc.output = nullptr;
    sc.picture = nullptr;
}

void screen_free_icon()
{
    SDL_FreeSurface(sc.icon);
    sc.icon = nullptr;
}
