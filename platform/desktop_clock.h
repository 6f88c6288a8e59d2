// The desktop's clock: our own millisecond counter, and the game's clock
// over it (lead_clock.h). Before SDL starts the tick counter gives the time
// of day, as the console's did.
#pragma once

#include <SDL.h>

// Our millisecond clock: 0 at its first reading.
Uint32 ticks_now();

// Returns once ticks_now() has reached tick.
void sleep_until_tick(Uint32 tick);

// What the view does while the game waits (desktop.cpp gives it once).
struct WaitShowing {
    void (*wait_begins)();      // a wait begins: a pending picture may be shown at once
    bool (*due)(Uint32* tick);  // a picture is pending: true, and when it may be shown
    void (*show)();             // shows the pending picture
};
void clock_show_while_waiting(const WaitShowing& showing);

// The game's SDL_GetTicks: the time of day before SDL starts, then the game's clock.
Uint32 clock_game_ticks();

// The game's SDL_Delay: moves the game's clock on, sleeping only when far ahead.
void clock_delay(Uint32 ms);

// At every poll: the frame's wait, if the game's clock is ahead; a frame that
// starts late still shows the picture it has pending.
void wait_for_frame();
