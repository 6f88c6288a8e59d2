// Internal to the desktop machine: how many pictures the game flipped and how
// many were shown, read by the frame-cadence benchmark from its own thread.
// Defined in desktop_show.cpp, which counts them.
#pragma once

#include <atomic>

extern std::atomic<unsigned long> frames_flipped;  // the game's SDL_Flip calls
extern std::atomic<unsigned long> frames_shown;    // pictures that reached the display
