// Internal to the desktop machine: the game's 320x240 picture shown enlarged
// by a whole number with sharp pixels, in a window or centred on a black
// fullscreen. Pure pieces, so tests and the benchmark can use them.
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

// Whether the game opens full screen on its own: without a window system, or
// on a display too small for a window at MIN_WINDOW_SCALE, such as the
// 320x240 or 640x480 screen of a handheld. A desktop size of 0 is unknown.
bool starts_fullscreen(const char* driver, int w, int h, int desk_w, int desk_h);

// Largest whole scale of w x h inside out_w x out_h, centred; scale 0 when
// the picture does not fit at all.
Placement fullscreen_placement(int w, int h, int out_w, int out_h);

// 8-bit channel of a 5- or 6-bit one, spreading the top bits into the low ones.
uint8_t expand5(unsigned v);
uint8_t expand6(unsigned v);

// Fills lut[65536] with the output format's pixel for every RGB565 value.
void build_palette(uint32_t* lut, const SDL_PixelFormat* out);

// Copies a 16-bit RGB565 picture into a 32-bit one, each pixel becoming a
// scale x scale block at (x, y). Both surfaces must be locked if they need it;
// the block must fit inside dst.
void scale_picture(const SDL_Surface* src, SDL_Surface* dst, const uint32_t* lut, Placement at);
