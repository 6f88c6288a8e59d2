// Internal to the desktop machine: what SDL 1.2 itself cannot do with the
// window, done below it. X11 through SDL_GetWMInfo for the window's place on
// the desktop and, with the compatibility layer over SDL2, for drawing into
// its window; and a few SDL2 calls for that window, found by name in the SDL2
// library the layer loaded.
// Defined in desktop_window.cpp.
#pragma once

#include <SDL.h>

// True when SDL 1.2 is the compatibility layer over SDL2; known before SDL starts.
bool sdl_is_compat();

// Top-left corner and size of the window's frame on the desktop (with its
// title bar under a window manager). False when there is no X11 window.
bool window_frame(int* x, int* y, int* w, int* h);

// Puts the window's frame corner at x, y and, when w > 0, makes its area w x h.
void window_place(int x, int y, int w, int h);

// Classic library: tells the window manager the smallest window area allowed
// (SDL sets no least size for a resizable window).
void window_set_minimum(int w, int h);

// Compatibility layer: lets the user resize its window, no smaller than
// min_w x min_h. False when SDL2 cannot be reached.
bool compat_resizable(int min_w, int min_h);

// Compatibility layer: its window to fullscreen on the desktop, or back.
// The layer's own fullscreen would change the display to the picture's size.
bool compat_fullscreen(bool full);

// Compatibility layer: a 32-bit surface the size of its window now, whose
// pixels go straight to the window through X11 (shared memory where the
// server offers it), past the layer's own drawing; null when it cannot be
// had. Opening again follows a new window size.
SDL_Surface* canvas_open();

// Shows these rectangles of the canvas in the window.
void canvas_show(const SDL_Rect* rects, int count);

// Releases the canvas; before SDL closes the display.
void canvas_close();
