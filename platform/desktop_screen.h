// Internal to the desktop machine: the window or fullscreen that shows the
// game's picture, through SDL alone on any display (X11, Wayland through the
// compatibility layer's SDL2, KMS, a frame buffer): a window of a whole
// multiple of the picture that the user may resize (never below 1x: a
// smaller size is undone), or the whole screen, the picture centred on
// black; the video mode is set once for each. Where SDL's window is an X11
// one, desktop_x11.h adds its extras: the window stays where it was across
// fullscreen, and below the compatibility layer the picture goes straight
// into the window. Defined in desktop_screen.cpp.
#pragma once

#include <SDL.h>

// As SDL starts: which SDL 1.2 this is, and what the layer over SDL2 needs
// to know before SDL2 starts.
void screen_starting();

// True when SDL 1.2 is the compatibility layer over SDL2.
bool screen_compat();

// The first video mode, for the game's w x h picture: a window, or full
// screen when asked (flags) or when the display is too small for a window
// or has no window system. False, with SDL's error saying why, when no
// picture can be shown.
bool screen_open(SDL_Surface* picture, Uint32 flags);

// F11 or Alt+Return: fullscreen or back to the window where it was.
void screen_toggle_fullscreen();

// The window became w x h (SDL_VIDEORESIZE).
void screen_resized(int w, int h);

// The window was exposed: shown again, and, on the X11 canvas, its size checked.
void screen_exposed();

// Before SDL shuts down: the window's surfaces are SDL's to free.
void screen_close();

// After SDL has shut down: the window's icon, which SDL may read until then.
void screen_free_icon();
