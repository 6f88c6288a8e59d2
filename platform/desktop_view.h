// Internal to the desktop machine: the game's 320x240 picture shown enlarged
// by a whole number with sharp pixels, centred on black in a window of any
// size or in fullscreen, and only the rows that changed since the last
// picture shown. Pure pieces, so tests and the benchmark can use them.
// Defined in desktop_view.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

// Room kept free of the window on the desktop for title bar and panels.
constexpr int DESKTOP_ALLOWANCE = 48;
constexpr int MIN_WINDOW_SCALE = 2;

// Where the picture goes in the output: whole-number scale and top-left corner.
struct Placement {
    int scale;
    int x, y;
};

// Largest whole scale at which a w x h window fits a desk_w x desk_h desktop
// with room for panels; never below MIN_WINDOW_SCALE (also when the desktop
// size is unknown, 0).
int window_scale(int w, int h, int desk_w, int desk_h);

// Whether a video driver shows windows on a desktop (X11, Wayland and the
// like, and the tests' dummy); a frame buffer or a display of its own does not.
bool driver_has_windows(const char* driver);

// Screens up to this size are a handheld's (640x480 to 1280x720, square and
// wide ones too), where a window would only waste the screen.
constexpr int HANDHELD_MAX_W = 1280;
constexpr int HANDHELD_MAX_H = 720;

// Whether the game opens full screen on its own: without a window system, on
// a handheld's screen (no larger than HANDHELD_MAX_W x HANDHELD_MAX_H), or on
// a display too small for a window at MIN_WINDOW_SCALE. A desktop size of 0
// is unknown.
bool starts_fullscreen(const char* driver, int w, int h, int desk_w, int desk_h);

// Largest whole scale of w x h inside out_w x out_h, centred; scale 0 when
// the picture does not fit at all.
Placement centred_placement(int w, int h, int out_w, int out_h);

// Rows y0..y1-1 of the picture that differ from what is shown.
struct Band {
    int y0, y1;
};
constexpr int MAX_BANDS = 8;

// Compares the 16-bit picture with `shown` (the same size, rows packed) row
// by row, copies the changed rows into `shown`, and lists them as at most
// MAX_BANDS bands, top to bottom; rows a few apart share a band, as one
// larger update costs less than several small ones. Returns the count.
// With `drawn` (a flag per row), only the rows flagged are compared, and
// their flags are cleared: the others are known to be as shown.
int changed_bands(uint16_t* shown, const SDL_Surface* picture, Band* bands, bool* drawn = nullptr);

// 8-bit channel of a 5- or 6-bit one, spreading the top bits into the low ones.
uint8_t expand5(unsigned v);
uint8_t expand6(unsigned v);

// Fills lut[65536] with the output format's pixel for every RGB565 value.
void build_palette(uint32_t* lut, const SDL_PixelFormat* out);

// Copies a 16-bit RGB565 picture into a 32-bit one, each pixel becoming a
// scale x scale block at (x, y). Both surfaces must be locked if they need it;
// the block must fit inside dst.
void scale_picture(const SDL_Surface* src, SDL_Surface* dst, const uint32_t* lut, Placement at);

// The same for the picture's rows band.y0..band.y1-1 only.
void scale_rows(const SDL_Surface* src, SDL_Surface* dst, const uint32_t* lut, Placement at, Band band);
