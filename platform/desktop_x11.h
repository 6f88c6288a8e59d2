// Internal to the desktop machine: what only X11 gives, taken at run time
// and only when SDL's window is an X11 one (SDL_GetWMInfo says so): the
// window's place on the desktop, its least size under a window manager,
// and, below the compatibility layer over SDL2, drawing straight into its
// window. libX11 and libXext are loaded with dlopen then, never linked: the
// game starts where they are missing, and on Wayland, KMS or a frame buffer
// none of this is loaded or called. Every function here does nothing and
// returns false or null when the window is not an X11 one.
// Defined in desktop_x11.cpp.
#pragma once

#include <SDL.h>

// True when SDL's window is an X11 one and libX11 could be loaded (it is, then).
bool x11_window();

// Top-left corner and size of the window's frame on the desktop (with its
// title bar under a window manager).
bool window_frame(int* x, int* y, int* w, int* h);

// Puts the window's frame corner at x, y and, when w > 0, makes its area w x h.
void window_place(int x, int y, int w, int h);

// Tells the window manager the smallest window area allowed (the classic
// library sets no least size for a resizable window).
void window_set_minimum(int w, int h);

// Compatibility layer: a 32-bit surface the size of its window now, whose
// pixels go straight to the window through X11 (shared memory where the
// server offers it), past the layer's own drawing; null when it cannot be
// had. Opening again follows a new window size.
SDL_Surface* canvas_open();

// True when the canvas is as large as the window (which a window manager
// may have resized since).
bool canvas_fits();

// Shows these rectangles of the canvas in the window.
void canvas_show(const SDL_Rect* rects, int count);

// Releases the canvas; before SDL closes the display.
void canvas_close();

// How often libX11 was loaded (0 or 1), how many of the functions above
// reached X11, and how often the canvas was shown: all 0 where SDL's window
// is not an X11 one. Safe to read from another thread.
int x11_loads();
long x11_calls();
long canvas_shows();
