// Internal to the desktop machine: the compatibility layer over SDL2, which
// newer systems ship as their SDL 1.2, and the few SDL2 calls for its
// window that SDL 1.2 has no words for, found by name in the SDL2 library
// the layer loaded (never linked). They work on any SDL2 driver.
// Defined in desktop_sdl2.cpp.
#pragma once

// True when SDL 1.2 is the compatibility layer over SDL2; known before SDL starts.
bool sdl_is_compat();

// SDL2's function of that name, in the SDL2 the layer loaded; null when
// SDL2 is not loaded or has none.
void* sdl2_function(const char* name);

// Compatibility layer: its window may not be made smaller than w x h by the
// user. False when SDL2 cannot be reached.
bool compat_minimum_size(int w, int h);

// Compatibility layer: where its window stands on the desktop, and putting
// it there, as SDL2 counts it (the window's area, not its frame). False
// when SDL2 cannot be reached.
bool compat_window_position(int* x, int* y);
bool compat_place_window(int x, int y);
