// Internal to the desktop machine: the compatibility layer over SDL2, which
// newer systems ship as their SDL 1.2, and the few SDL2 calls for its
// window that SDL 1.2 has no words for, found by name in the SDL2 library
// the layer loaded (never linked). They work on any SDL2 driver.
// Defined in desktop_sdl2.cpp.
#pragma once

// True when SDL 1.2 is the compatibility layer over SDL2; known before SDL starts.
bool sdl_is_compat();

// Compatibility layer: lets the user resize its window, no smaller than
// min_w x min_h. False when SDL2 cannot be reached.
bool compat_resizable(int min_w, int min_h);

// Compatibility layer: its window to fullscreen on the desktop, or back.
// The layer's own fullscreen would change the display to the picture's size.
bool compat_fullscreen(bool full);
