// Runs the real game headless: SDL's dummy display, the scripted machine's
// virtual clock and input, and helpers to drive the script and read the
// frame back. Defined in harness.cpp.
#pragma once

#include "scripted.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Resets the script and every game global, then starts the program as it
// starts (SDL, display, console layer, pictures). Stops any earlier start.
void harness_start();

// Ends the program's SDL without leaving the test process.
void harness_stop();

// Resets the game globals to their values at program start.
void reset_state();

// Colour of a screen pixel as 8-bit red, green, blue.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb screen_pixel(int x, int y);
uint16_t screen_raw(int x, int y);

// Raw pixel of a picture surface (already in the display format).
uint16_t surface_raw(SDL_Surface* s, int x, int y);

// True when the screen rectangle equals the source rectangle of a picture
// drawn there opaquely.
bool screen_shows(int x, int y, SDL_Surface* pic, int sx, int sy, int w, int h);

// True when the source rectangle of a picture, drawn with its colour key at
// (x, y), is on screen: every pixel that is not the key matches (as far as
// the screen reaches), and there is at least one.
bool screen_shows_keyed(int x, int y, SDL_Surface* pic, int sx, int sy, int w, int h);

// True when cell `cell` of the small font is drawn at (x, y).
bool screen_shows_small_glyph(int x, int y, int cell);

// The game's 17 picture handles, in loading order.
std::vector<SDL_Surface**> picture_handles();

// Writes a rectangle of the screen (w or h -1: to its edge) as an 8-bit RGB
// PPM file, with the colours the desktop shows for the 16-bit pixels.
bool write_ppm(const std::string& path, int x = 0, int y = 0, int w = -1, int h = -1);

// Presses a button once, at the start of the frame `delay` frames from now.
void press_in(int delay, int button);

// Holds masks[i] during frame first + i.
void hold_each(int first, const uint32_t* masks, size_t count);

// Adds a hook called after every flip with the frame that begins; hooks run
// in the order added and are dropped by harness_start and clear_flip_hooks.
void add_flip_hook(std::function<void(int frame)> hook);
void clear_flip_hooks();

// Adds a flip hook that holds each move of `moves` until the engine has
// begun it, then lets go until the figure is idle again, so that every move
// is a new press. Returns how many moves have begun so far through the
// pointer, if given.
void replay_moves(const std::string& moves, size_t* begun = nullptr);
