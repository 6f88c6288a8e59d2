// The game's clock under a machine whose waits do not sleep a millisecond
// at a time. A screen waits by noting the tick counter and calling
// SDL_Delay(1) until its frame time has passed; here each of those waits
// moves the game's clock (the lead) on at once, and the machine sleeps once,
// at the next frame's first event poll, until its own clock has caught up.
// Defined in common.cpp; the desktop and web machines use it.
#pragma once

#include <cstdint>

// A wait that runs the lead this far past the machine's clock sleeps at
// once, so that a loop that never polls still waits.
constexpr int32_t MAX_LEAD_MS = 100;

// A frame that starts at most this long after its wait's end is on time and
// reads the game's clock as that end, so neither waking late nor its own
// drawing lengthens it. Later, the clock jumps to the machine's: time a slow
// machine lost is not made up with frames in a rush.
constexpr int32_t ON_TIME_MS = 5;

struct LeadClock {
    uint32_t (*now)();                   // the machine's clock in ms
    void (*sleep_until)(uint32_t tick);  // returns once now() has reached tick
    uint32_t lead;                       // where the waits have moved the game's clock
    bool leading;                        // a wait has set lead
};

// The game's clock: the lead while the frame is on time, else the machine's.
uint32_t lead_ticks(const LeadClock& clock);

// A wait of ms: the lead moves on from the game's clock; sleeps only when
// the lead would run more than MAX_LEAD_MS ahead.
void lead_delay(LeadClock& clock, uint32_t ms);

// At an event poll: sleeps until the machine's clock has reached the lead.
// Returns false when it was there already.
bool lead_catch_up(const LeadClock& clock);
