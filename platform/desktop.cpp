// The desktop machine: keys and a gamepad stand in for the console's
// controls, and the console's small screen is shown enlarged.
//
// The build links the game with --wrap for the calls sdl_calls.def gives the
// desktop (SDL_Init, SDL_PollEvent, SDL_GetTicks, SDL_Delay, SDL_SetVideoMode,
// SDL_Flip, SDL_UpperBlit, SDL_FillRect, SDL_Quit), so the game's own calls
// pass through here while SDL's internal ones do not:
// - a key press or a gamepad event is handed to the game as the
//   joystick-button-down event of the control it stands for;
// - the game draws into a 320x240 picture of its own. A flip only marks it
//   new; it is shown as the game's next wait begins, at most about 60 times
//   a second as a display shows no more, and only the rows that changed. So
//   showing never lengthens a frame, whose time runs from the flip;
// - the game redraws its whole screen every frame; its blits and fills are
//   noted rather than done, and the flip draws only where they differ from
//   the last frame's (desktop_redraw.h), so a standing picture costs next
//   to nothing, and showing knows which rows to look at;
// - our scaler enlarges the picture by the largest whole number that fits
//   the window (which the user may resize) or the fullscreen, centred on
//   black. The classic library shows it; on the compatibility layer over
//   SDL2, whose own way of showing costs about a whole frame, it goes
//   straight into the layer's window through X11;
// - the tick counter and the waits are the game's clock over our own
//   millisecond clock (desktop_clock.h); the pending picture is shown as a
//   wait begins.
#include "desktop_clock.h"
#include "desktop_input.h"
#include "desktop_redraw.h"
#include "desktop_sdl2.h"
#include "desktop_stats.h"
#include "desktop_view.h"
#include "desktop_x11.h"
#include "gfx.h"
#include "gp2x.h"
#include "pictures.h"
#include "sdl_contract.h"
#include "sound_thread.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::atomic<unsigned long> frames_flipped{0};
std::atomic<unsigned long> frames_shown{0};

namespace {

constexpr int GAME_BPP = 16;
constexpr int OUTPUT_BPP = 32;  // the scaler writes 32-bit pixels; SDL converts if the display differs
constexpr int MAX_PICTURE_PIXELS = 320 * 240;
constexpr int MAX_PICTURE_ROWS = 240;
constexpr Sint32 PRESENT_INTERVAL_MS = 16;  // a display shows about 60 pictures a second

bool deinit_done = false;
bool compat = false;             // the compatibility layer over SDL2, drawn into past it; set as SDL starts
SDL_Surface* picture = nullptr;  // the game's screen: what it draws into
SDL_Surface* output = nullptr;   // the real window or fullscreen
SDL_Surface* icon = nullptr;     // kept until SDL_Quit, as SDL may read it late
uint32_t palette[65536];         // RGB565 -> output pixel, rebuilt on every mode change
uint16_t shown[MAX_PICTURE_PIXELS];  // the picture as last shown, rows packed
bool shown_valid = false;        // false after a mode change or an expose: show it all
bool row_drawn[MAX_PICTURE_ROWS];  // rows drawn since last shown: the rows that may have changed
FrameOps frame_ops[2];           // the blits and fills of the frame being drawn and of the last one
FrameOps* drawing = &frame_ops[0];
FrameOps* last_drawn = &frame_ops[1];
bool drawing_direct = false;     // this frame draws at once: a call that could not be noted came
bool frame_pending = false;      // flipped since last shown
bool waited_since_flip = false;  // a wait has begun since the last flip
Uint32 flip_tick = 0;            // tick counter at the last flip
Uint32 last_present = 0;         // tick counter when a changed picture was last shown
Placement placement{1, 0, 0};
bool fullscreen = false;
bool windowless = false;  // no window system (a frame buffer): full screen only
int desk_w = 0;  // the desktop's size before our window changed anything; 0 when unknown
int desk_h = 0;
int window_w = 0;  // the window's area while windowed; the user may resize it
int window_h = 0;
int window_x = 0;  // where the window's frame stood before fullscreen
int window_y = 0;
bool window_origin_known = false;

void present();

// Showing takes its time from the wait, not in addition to it. A frame is
// shown as its wait begins, with the most of the wait ahead.
void show_as_wait_begins()
{
    if (frame_pending && !waited_since_flip) {
        waited_since_flip = true;
        if (static_cast<Sint32>(ticks_now() - last_present) >= PRESENT_INTERVAL_MS) {
            present();
        }
    }
}

// A frame that came too soon after the last one shown is due once the interval is over.
bool frame_due(Uint32* tick)
{
    if (!frame_pending) {
        return false;
    }
    *tick = later_tick(last_present, flip_tick) + PRESENT_INTERVAL_MS;
    return true;
}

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

// Our scaler's output: black, with the palette and placement of its format and size.
SDL_Surface* prepare_output(SDL_Surface* out)
{
    const Placement at = centred_placement(picture->w, picture->h, out->w, out->h);
    if (at.scale == 0) {
        return nullptr;
    }
    placement = at;
    build_palette(palette, out->format);
    __real_SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    return out;
}

// The classic library: a window or fullscreen of the real size, shown by SDL.
SDL_Surface* open_classic(bool full)
{
    SDL_Surface* out = full ? __real_SDL_SetVideoMode(desk_w, desk_h, OUTPUT_BPP, SDL_SWSURFACE | SDL_FULLSCREEN)
                            : __real_SDL_SetVideoMode(window_w, window_h, OUTPUT_BPP, SDL_SWSURFACE | SDL_RESIZABLE);
    if (out == nullptr || prepare_output(out) == nullptr) {
        return nullptr;
    }
    SDL_UpdateRect(out, 0, 0, 0, 0);
    if (!full) {
        window_set_minimum(picture->w, picture->h);
    }
    return out;
}

// The compatibility layer: it keeps a window with a surface of the
// picture's size that it would enlarge itself, at the cost of a whole frame
// at 4x; the game draws the enlarged picture into that window past it, on a
// canvas of the window's size. Fullscreen is the same window over the
// whole desktop.
SDL_Surface* open_compat(bool full)
{
    if (output == nullptr) {
        // Read by the layer when it makes the window: its first size.
        const int scale = std::max(1, window_w / picture->w);
        setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 1);
        if (__real_SDL_SetVideoMode(picture->w, picture->h, GAME_BPP, SDL_SWSURFACE) == nullptr) {
            return nullptr;
        }
        compat_resizable(picture->w, picture->h);
    }
    if (full != fullscreen && !compat_fullscreen(full)) {
        return nullptr;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Without a window manager SDL2 neither moves nor sizes a fullscreen window.
    if (full && desk_w > 0 && window_frame(&x, &y, &w, &h) && (x != 0 || y != 0 || w != desk_w || h != desk_h)) {
        window_place(0, 0, desk_w, desk_h);
    }
    SDL_Surface* out = canvas_open();
    if (out == nullptr || prepare_output(out) == nullptr) {
        return nullptr;
    }
    const SDL_Rect all{0, 0, static_cast<Uint16>(out->w), static_cast<Uint16>(out->h)};
    canvas_show(&all, 1);
    return out;
}

bool open_output(bool full)
{
    SDL_Surface* out = compat ? open_compat(full) : open_classic(full);
    if (out == nullptr && compat && output == nullptr) {
        // No X11 window to draw into (a frame buffer, KMS, Wayland): the
        // layer shows our enlarged picture itself, slower but anywhere.
        compat = false;
        out = open_classic(full);
    }
    if (out == nullptr) {
        return false;
    }
    output = out;
    fullscreen = full;
    shown_valid = false;
    frame_pending = true;
    return true;
}

// The rest of this frame is drawn at once, the calls noted so far first: a
// call came that drawing later would change (from the picture, into another
// surface) or that does not fit. The next frame is drawn in full.
void draw_directly()
{
    if (!drawing_direct) {
        draw_ops(*drawing, picture, nullptr, __real_SDL_UpperBlit, __real_SDL_FillRect);
        drawing->complete = false;
        drawing_direct = true;
    }
}

void forget_frames()
{
    drawing->count = 0;
    drawing->complete = true;
    last_drawn->count = 0;
    last_drawn->complete = false;
    drawing_direct = false;
}

// At the flip: the frame's calls, only where they differ from the last frame's.
void draw_frame()
{
    SDL_Rect areas[MAX_DAMAGE];
    int count = 1;
    areas[0] = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
    if (!drawing_direct) {
        count = frame_damage(*last_drawn, *drawing, picture->w, picture->h, areas);
        for (int i = 0; i < count; ++i) {
            draw_ops(*drawing, picture, &areas[i], __real_SDL_UpperBlit, __real_SDL_FillRect);
        }
    }
    for (int i = 0; i < count; ++i) {
        std::fill(row_drawn + areas[i].y, row_drawn + areas[i].y + areas[i].h, true);
    }
    std::swap(drawing, last_drawn);
    drawing->count = 0;
    drawing->complete = true;
    drawing_direct = false;
}

// Shows the rows of the picture that changed since the last time.
void present()
{
    frame_pending = false;
    if (output == nullptr || picture == nullptr) {
        return;
    }
    Band bands[MAX_BANDS];
    int count = changed_bands(shown, picture, bands, row_drawn);
    if (!shown_valid) {
        bands[0] = {0, picture->h};
        count = 1;
        shown_valid = true;
    }
    if (count == 0) {
        return;
    }
    last_present = ticks_now();
    SDL_Rect rects[MAX_BANDS];
    const int w = picture->w * placement.scale;
    for (int i = 0; i < count; ++i) {
        rects[i].x = static_cast<Sint16>(placement.x);
        rects[i].y = static_cast<Sint16>(placement.y + bands[i].y0 * placement.scale);
        rects[i].w = static_cast<Uint16>(w);
        rects[i].h = static_cast<Uint16>((bands[i].y1 - bands[i].y0) * placement.scale);
    }
    if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) < 0) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        scale_rows(picture, output, palette, placement, bands[i]);
    }
    if (SDL_MUSTLOCK(output)) {
        SDL_UnlockSurface(output);
    }
    if (compat) {
        canvas_show(rects, count);
    } else {
        SDL_UpdateRects(output, count, rects);
    }
    frames_shown.fetch_add(1, std::memory_order_relaxed);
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
    if (picture == nullptr || windowless) {
        return;
    }
    if (!fullscreen) {
        int w = 0;
        int h = 0;
        window_origin_known = window_frame(&window_x, &window_y, &w, &h);
    }
    // Back to the window when fullscreen cannot be had, and keep going either way.
    if (!open_output(!fullscreen) && !open_output(false)) {
        output = nullptr;
        return;
    }
    // Window managers and SDL2 put a window back at the top left, or in the
    // middle, and SDL2 at its first size: it belongs where it was.
    if (!fullscreen && window_origin_known) {
        window_place(window_x, window_y, compat ? window_w : 0, compat ? window_h : 0);
    }
    present();
}

// The window changed size: the user resized it (never below 1x), or, on the
// compatibility layer, it went to or from fullscreen. Our output follows.
void window_resized(int w, int h)
{
    if (picture == nullptr || output == nullptr) {
        return;
    }
    if (!fullscreen) {
        window_w = std::max(w, picture->w);
        window_h = std::max(h, picture->h);
    }
    const bool follow = compat ? output->w != w || output->h != h
                               : !fullscreen && (output->w != window_w || output->h != window_h);
    if (follow && !open_output(fullscreen)) {
        output = nullptr;
    }
}

}  // namespace

int __wrap_SDL_Init(Uint32 flags)
{
    clock_show_while_waiting(WaitShowing{show_as_wait_begins, frame_due, present});
    compat = sdl_is_compat();
    if (compat) {
        // Read by SDL2 as it starts: the layer's own drawing, at start and
        // when the window changes, goes to the window as ours does, through
        // X11's shared memory, rather than through OpenGL.
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    return __real_SDL_Init(flags);
}

int __wrap_SDL_PollEvent(SDL_Event* event)
{
    if (event == nullptr) {
        return __real_SDL_PollEvent(event);
    }
    wait_for_frame();
    while (__real_SDL_PollEvent(event)) {
        if (event->type == SDL_VIDEORESIZE) {
            window_resized(event->resize.w, event->resize.h);
        } else if (event->type == SDL_VIDEOEXPOSE) {
            // What was shown is gone, or scaled anew.
            shown_valid = false;
            frame_pending = true;
        }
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

// The game's clock (desktop_clock.h): its waits sleep at the next poll.
Uint32 __wrap_SDL_GetTicks(void)
{
    return clock_game_ticks();
}

void __wrap_SDL_Delay(Uint32 ms)
{
    clock_delay(ms);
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
    // A player's own keys (PELK_KEYS) are read once SDL knows the key names.
    const char* keys = std::getenv("PELK_KEYS");
    char why[160] = "";
    if (keys != nullptr && !input_set_key_map(keys, why, sizeof why)) {
        std::fprintf(stderr, "pelk: PELK_KEYS not understood at %s; default keys kept\n", why);
    }
    if (width * height > MAX_PICTURE_PIXELS || height > MAX_PICTURE_ROWS) {
        return nullptr;
    }
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, GAME_BPP, 0xF800, 0x07E0, 0x001F, 0);
    if (picture == nullptr) {
        return nullptr;
    }
    forget_frames();
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    windowless = !driver_has_windows(driver);
    const int scale = window_scale(width, height, desk_w, desk_h);
    window_w = width * scale;
    window_h = height * scale;
    const bool full = (flags & SDL_FULLSCREEN) != 0 || starts_fullscreen(driver, width, height, desk_w, desk_h);
    if (!open_output(full)) {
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
        draw_frame();
        frame_pending = true;
        waited_since_flip = false;
        flip_tick = ticks_now();
        frames_flipped.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    return __real_SDL_Flip(surface);
}

int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (picture != nullptr && dst == picture && src != picture && src != nullptr && !drawing_direct &&
        note_op(*drawing, blit_op(src, srcrect, dstrect))) {
        return 0;
    }
    if (picture != nullptr) {
        draw_directly();
    }
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    if (picture != nullptr && dst == picture && !drawing_direct && note_op(*drawing, fill_op(dstrect, color))) {
        return 0;
    }
    if (picture != nullptr) {
        draw_directly();
    }
    return __real_SDL_FillRect(dst, dstrect, color);
}

void __wrap_SDL_Quit(void)
{
    SDL_FreeSurface(picture);
    picture = nullptr;
    forget_frames();
    output = nullptr;
    frame_pending = false;
    shown_valid = false;
    canvas_close();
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
