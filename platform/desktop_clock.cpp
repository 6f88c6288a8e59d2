// The desktop's clock. A screen waits by noting the counter and calling
// SDL_Delay(1) until its frame time has passed: each of those waits moves
// the game's clock on at once, and the next frame's first poll shows the
// pending picture and sleeps once until our clock has caught up, rather
// than waking every millisecond. A frame that starts on time counts from
// its wait's end, so frames keep their length.
#include "desktop_clock.h"

#include "lead_clock.h"

#include <sys/time.h>

#include <thread>

namespace {

TimePoint steady_now()
{
    return std::chrono::steady_clock::now();
}

void steady_sleep_until(TimePoint when)
{
    std::this_thread::sleep_until(when);
}

}  // namespace

const ClockSource STEADY_SOURCE{steady_now, steady_sleep_until};

namespace {

ClockSource source = STEADY_SOURCE;  // where the time comes from; a test may change it
TimePoint tick_origin;               // tick 0 of the counter once SDL runs; set at its first reading
bool tick_origin_set = false;

// The time since tick 0, in whole ms; sets tick 0 at the first reading.
std::chrono::milliseconds elapsed_ms(TimePoint now)
{
    if (!tick_origin_set) {
        tick_origin = now;
        tick_origin_set = true;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - tick_origin);
}

// The window's state as its last SDL_ACTIVEEVENTs told it; the game's
// clock runs only while it has the keys and is not minimised.
bool has_focus = true;   // the window has the input focus
bool visible = true;     // the window is not minimised
Uint32 away_since = 0;   // our tick when the game's clock stopped
Uint32 away_total = 0;   // the game's clock is this far behind ours: time spent standing still

Uint32 game_now()
{
    return ticks_now() - away_total;
}

void wait_until_tick(Uint32 tick);
LeadClock game_clock{game_now, wait_until_tick, 0, false};  // the game's clock; its waits move it on

void nothing() {}
bool nothing_due(Uint32*)
{
    return false;
}
WaitShowing showing{nothing, nothing_due, nothing};  // the view's part in a wait; set once by desktop.cpp

// A frame that came too soon after the last one shown is shown within the
// wait only if no newer frame has replaced it by the time the interval is
// over. tick is the game's; the view's ticks and the sleeps are ours.
void wait_until_tick(Uint32 tick)
{
    const Uint32 until = tick + away_total;
    showing.wait_begins();
    Uint32 late = 0;
    if (showing.due(&late) && static_cast<Sint32>(late - until) < 0) {
        sleep_until_tick(late);
        showing.show();
    }
    sleep_until_tick(until);
}

}  // namespace

Uint32 ticks_now()
{
    return static_cast<Uint32>(elapsed_ms(source.now()).count());
}

// The tick's time is found from the current tick and the signed way to it,
// so a tick past the wrap lies ahead and one just gone lies behind.
void sleep_until_tick(Uint32 tick)
{
    const std::chrono::milliseconds elapsed = elapsed_ms(source.now());
    const Sint32 ahead = static_cast<Sint32>(tick - static_cast<Uint32>(elapsed.count()));
    if (ahead > 0) {
        source.sleep_until(tick_origin + elapsed + std::chrono::milliseconds(ahead));
    }
}

Uint32 later_tick(Uint32 a, Uint32 b)
{
    return static_cast<Sint32>(a - b) >= 0 ? a : b;
}

void clock_use_source(const ClockSource& from)
{
    source = from;
    tick_origin_set = false;
    game_clock.lead = 0;
    game_clock.leading = false;
    has_focus = true;
    visible = true;
    away_total = 0;
}

void clock_window_event(const SDL_Event& e)
{
    const bool was_still = clock_standing_still();
    if (e.type == SDL_QUIT) {
        // The game ends on its own clock, which must run to end it.
        has_focus = true;
        visible = true;
    } else if (e.type == SDL_ACTIVEEVENT) {
        // The mouse coming and going changes nothing.
        if (e.active.state & SDL_APPINPUTFOCUS) {
            has_focus = e.active.gain != 0;
        }
        if (e.active.state & SDL_APPACTIVE) {
            visible = e.active.gain != 0;
        }
    }
    if (!was_still && clock_standing_still()) {
        away_since = ticks_now();
    } else if (was_still && !clock_standing_still()) {
        away_total += ticks_now() - away_since;
    }
}

bool clock_standing_still()
{
    return !has_focus || !visible;
}

void clock_show_while_waiting(const WaitShowing& how)
{
    showing = how;
}

Uint32 clock_game_ticks()
{
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        // Before start-up the console counted from the epoch: the time of day in ms.
        timeval now{};
        gettimeofday(&now, nullptr);
        return static_cast<Uint32>(static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                                   static_cast<unsigned long long>(now.tv_usec) / 1000ULL);
    }
    return lead_ticks(game_clock);
}

void clock_delay(Uint32 ms)
{
    lead_delay(game_clock, ms);
}

void wait_for_frame()
{
    showing.wait_begins();
    lead_catch_up(game_clock);
}
