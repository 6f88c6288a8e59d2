// Showing the game's picture: see desktop_show.h.
#include "desktop_show.h"

#include "desktop_clock.h"
#include "desktop_draw.h"
#include "desktop_stats.h"
#include "desktop_view.h"
#include "desktop_x11.h"
#include "sdl_contract.h"

std::atomic<unsigned long> frames_flipped{0};
std::atomic<unsigned long> frames_shown{0};

namespace {

constexpr Sint32 PRESENT_INTERVAL_MS = 16;  // a display shows about 60 pictures a second

// Everything showing knows; changed by the functions of desktop_show.h only.
struct Showing {
    SDL_Surface* picture = nullptr;  // the game's picture; null before the video mode
    bool* row_drawn = nullptr;       // per row of it: drawn since last looked at
    SDL_Surface* target = nullptr;   // the window's pixels, or null
    bool via_canvas = false;         // the target is the X11 canvas
    Placement placement{1, 0, 0};
    uint32_t palette[65536];              // RGB565 -> target pixel, rebuilt for every target
    uint16_t shown[MAX_PICTURE_PIXELS];   // the picture as last shown, rows packed
    bool shown_valid = false;        // false after a new target or an expose: show it all
    bool pending = false;            // flipped since last shown
    bool waited_since_flip = false;  // a wait has begun since the last flip
    Uint32 flip_tick = 0;            // our clock at the last flip
    Uint32 last_present = 0;         // our clock when a changed picture was last shown
};
Showing s;

void update(const SDL_Rect* rects, int count)
{
    if (s.via_canvas) {
        canvas_show(rects, count);
    } else {
        SDL_UpdateRects(s.target, count, const_cast<SDL_Rect*>(rects));
    }
}

}  // namespace

void show_picture(SDL_Surface* picture, bool* row_drawn)
{
    s.picture = picture;
    s.row_drawn = row_drawn;
    s.shown_valid = false;
    s.pending = picture != nullptr;
}

bool show_target(SDL_Surface* target, bool via_canvas)
{
    s.target = nullptr;
    const Placement at = centred_placement(s.picture->w, s.picture->h, target->w, target->h);
    if (at.scale == 0) {
        SDL_SetError("the screen, %dx%d, is smaller than the game's picture, %dx%d", target->w, target->h,
                     s.picture->w, s.picture->h);
        return false;
    }
    s.target = target;
    s.via_canvas = via_canvas;
    s.placement = at;
    build_palette(s.palette, target->format);
    __real_SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const SDL_Rect all{0, 0, static_cast<Uint16>(target->w), static_cast<Uint16>(target->h)};
    update(&all, 1);
    s.shown_valid = false;
    s.pending = true;
    return true;
}

void show_no_target()
{
    s.target = nullptr;
    s.pending = false;
}

int show_target_w()
{
    return s.target != nullptr ? s.target->w : 0;
}

int show_target_h()
{
    return s.target != nullptr ? s.target->h : 0;
}

void show_flipped()
{
    s.pending = true;
    s.waited_since_flip = false;
    s.flip_tick = ticks_now();
    frames_flipped.fetch_add(1, std::memory_order_relaxed);
}

void show_all_again()
{
    s.shown_valid = false;
    s.pending = true;
}

// Showing takes its time from the wait, not in addition to it. A frame is
// shown as its wait begins, with the most of the wait ahead.
void show_wait_begins()
{
    if (s.pending && !s.waited_since_flip) {
        s.waited_since_flip = true;
        if (static_cast<Sint32>(ticks_now() - s.last_present) >= PRESENT_INTERVAL_MS) {
            show_now();
        }
    }
}

// A frame that came too soon after the last one shown is due once the interval is over.
bool show_due(Uint32* tick)
{
    if (!s.pending) {
        return false;
    }
    *tick = later_tick(s.last_present, s.flip_tick) + PRESENT_INTERVAL_MS;
    return true;
}

// Shows the rows of the picture that changed since the last time.
void show_now()
{
    s.pending = false;
    if (s.target == nullptr || s.picture == nullptr) {
        return;
    }
    Band bands[MAX_BANDS];
    int count = changed_bands(s.shown, s.picture, bands, s.row_drawn);
    if (!s.shown_valid) {
        bands[0] = {0, s.picture->h};
        count = 1;
        s.shown_valid = true;
    }
    if (count == 0) {
        return;
    }
    s.last_present = ticks_now();
    SDL_Rect rects[MAX_BANDS];
    const int w = s.picture->w * s.placement.scale;
    for (int i = 0; i < count; ++i) {
        rects[i].x = static_cast<Sint16>(s.placement.x);
        rects[i].y = static_cast<Sint16>(s.placement.y + bands[i].y0 * s.placement.scale);
        rects[i].w = static_cast<Uint16>(w);
        rects[i].h = static_cast<Uint16>((bands[i].y1 - bands[i].y0) * s.placement.scale);
    }
    if (SDL_MUSTLOCK(s.target) && SDL_LockSurface(s.target) < 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        scale_rows(s.picture, s.target, s.palette, s.placement, bands[i]);
    }
    if (SDL_MUSTLOCK(s.target)) {
        SDL_UnlockSurface(s.target);
    }
    update(rects, count);
    frames_shown.fetch_add(1, std::memory_order_relaxed);
}
