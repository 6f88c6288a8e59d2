// Internal to the desktop machine: the display SDL starts on. Left to
// itself, SDL falls back from a display it cannot open to drivers that are
// none: the classic library to its text-terminal drivers, which take over
// the terminal and report a 0x0 screen, SDL2 below the compatibility layer
// to its offscreen driver, where the game runs unseen. So unless
// SDL_VIDEODRIVER names a driver, the game tries the drivers of real
// displays itself, one after the other, and when none opens, SDL's error
// says which displays were missing and why. An X display that is there but
// refused to open is tried once more. Defined in desktop_start.cpp.
#pragma once

#include <SDL.h>

// A driver of a real display: SDL's name for it, and what the player lacks
// when it does not open.
struct DisplayDriver {
    const char* name;
    const char* missing;
};

// The drivers tried, in order, ending with a null name. SDL2 takes them as
// one list and tries them itself (the compatibility layer cannot start
// again after a failed start); the classic library one by one.
extern const DisplayDriver CLASSIC_DRIVERS[];
extern const DisplayDriver SDL2_DRIVERS[];

// What starting calls: SDL's own start and shut-down, and a pause before
// an X display is tried again (a test gives its own).
struct StartCalls {
    int (*init)(Uint32 flags);
    void (*quit)();
    void (*pause)(Uint32 ms);
};

// SDL_Init(flags) on the driver SDL_VIDEODRIVER names, or else on the first
// of `drivers` that opens: as one list for SDL2, else one by one, an X
// display that is there tried twice. SDL_VIDEODRIVER is as it was
// afterwards. Returns what SDL_Init returned; on failure SDL_GetError says
// which displays are missing.
int start_sdl(Uint32 flags, const DisplayDriver* drivers, bool as_one_list, const StartCalls& calls);

// A real pause, for start_sdl.
void start_pause(Uint32 ms);
