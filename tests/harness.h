// Runs the real game headless: SDL's dummy display, the scripted machine's
// virtual clock and input, and helpers to read the frame back.
#pragma once

#include "scripted.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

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

// FNV-1a hash of the whole screen.
uint64_t screen_hash();

// Writes the screen (or any surface) as a PNG file.
bool write_png(const std::string& path, SDL_Surface* s = nullptr);

// Writes a rectangle of the screen (w or h -1: to its edge) as an 8-bit RGB
// PPM file, with the colours the desktop shows for the 16-bit pixels.
bool write_ppm(const std::string& path, int x = 0, int y = 0, int w = -1, int h = -1);

// Presses a button once, at the start of the frame `delay` frames from now.
void press_in(int delay, int button);

// Adds a hook called after every flip with the frame that begins; hooks run
// in the order added and are dropped by harness_start and clear_flip_hooks.
void add_flip_hook(std::function<void(int frame)> hook);
void clear_flip_hooks();

// Pad bit of a move letter U, D, L or R; 0 for anything else.
uint32_t pad_of_move(char move);

// Adds a flip hook that holds each move of `moves` until the engine has
// begun it, then releases the pad. Returns how many moves have begun so far
// through the pointer, if given.
void replay_moves(const std::string& moves, size_t* begun = nullptr);
