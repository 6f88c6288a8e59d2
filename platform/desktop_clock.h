// The desktop's clock: our own millisecond counter, and the game's clock
// over it (lead_clock.h). Before SDL starts the tick counter gives the time
// of day, as the console's did.
#pragma once

#include <SDL.h>

#include <chrono>

// Ticks are 32 bits and wrap after 49.7 days: they are compared and slept
// towards only by their signed difference, never turned back into a time.

// Where our clock reads the time and sleeps: the steady clock, or a test's.
using TimePoint = std::chrono::steady_clock::time_point;
struct ClockSource {
    TimePoint (*now)();
    void (*sleep_until)(TimePoint when);
};
extern const ClockSource STEADY_SOURCE;  // the desktop's own

// Our clock from now on reads this source, with tick 0 at its next reading;
// the game's clock starts again too.
void clock_use_source(const ClockSource& source);

// Our millisecond clock: 0 at its first reading, wrapping at 2^32.
Uint32 ticks_now();

// Returns once ticks_now() has reached tick; at once for a tick already
// passed (up to 2^31 ms back).
void sleep_until_tick(Uint32 tick);

// The later of two ticks, across the wrap.
Uint32 later_tick(Uint32 a, Uint32 b);

// What the view does while the game waits (desktop.cpp gives it once).
struct WaitShowing {
    void (*wait_begins)();      // a wait begins: a pending picture may be shown at once
    bool (*due)(Uint32* tick);  // a picture is pending: true, and when it may be shown
    void (*show)();             // shows the pending picture
};
void clock_show_while_waiting(const WaitShowing& showing);

// The window lost or regained the input focus or its visibility (an
// SDL_ACTIVEEVENT), or a quit came. The game's clock stands still while the
// window is without the keys or minimised, as the web page's does while
// hidden; time spent so is never counted.
void clock_window_event(const SDL_Event& e);
bool clock_standing_still();

// The game's SDL_GetTicks: the time of day before SDL starts, then the game's clock.
Uint32 clock_game_ticks();

// The game's SDL_Delay: moves the game's clock on, sleeping only when far ahead.
void clock_delay(Uint32 ms);

// At every poll: the frame's wait, if the game's clock is ahead; a frame that
// starts late still shows the picture it has pending.
void wait_for_frame();
