// Pieces of the console layer that every machine shares.
#include "gp2x.h"
#include "lead_clock.h"

// Splits a diagonal only when it is the sole direction set: up-left plus a button becomes up, left
// and that button, while up-left together with up comes back unchanged.
uint32_t pad_fold_diagonal(uint32_t mask)
{
    constexpr uint32_t DIRECTIONS = PAD_UP | PAD_UP_LEFT | PAD_LEFT | PAD_DOWN_LEFT | PAD_DOWN |
                                    PAD_DOWN_RIGHT | PAD_RIGHT | PAD_UP_RIGHT;
    const struct { uint32_t diagonal, folded; } folds[] = {
        {PAD_UP_LEFT, PAD_UP | PAD_LEFT},
        {PAD_DOWN_LEFT, PAD_DOWN | PAD_LEFT},
        {PAD_DOWN_RIGHT, PAD_DOWN | PAD_RIGHT},
        {PAD_UP_RIGHT, PAD_UP | PAD_RIGHT},
    };
    for (const auto& f : folds) {
        if ((mask & DIRECTIONS) == f.diagonal) {
            return (mask & ~DIRECTIONS) | f.folded;
        }
    }
    return mask;
}

namespace {

uint32_t latched = 0;  // controls pressed since the last flip

}  // namespace

void pad_latch(uint32_t bits)
{
    // Bits only accumulate here, so a press released before the game reads the controls is still
    // seen until pad_latch_clear.
    latched |= bits;
}

uint32_t pad_latched()
{
    return latched;
}

void pad_latch_clear()
{
    latched = 0;
}

uint32_t lead_ticks(const LeadClock& clock)
{
    const uint32_t now = clock.now();
    // The signed difference works across the counter's wrap. With lead 1016 and now 1010 it is -6,
    // so the game already sees 1016; once later than ON_TIME_MS, it sees the real time.
    if (clock.leading && static_cast<int32_t>(now - clock.lead) <= ON_TIME_MS) {
        return clock.lead;
    }
    return now;
}

void lead_delay(LeadClock& clock, uint32_t ms)
{
    // Waits add up from the lead, not from now: sixteen calls of 1 ms from 1000 reach 1016,
    // sleeping only beyond MAX_LEAD_MS.
    clock.lead = lead_ticks(clock) + ms;
    clock.leading = true;
    if (static_cast<int32_t>(clock.lead - clock.now()) > MAX_LEAD_MS) {
        clock.sleep_until(clock.lead);
    }
}

bool lead_catch_up(const LeadClock& clock)
{
    if (!clock.leading || static_cast<int32_t>(clock.lead - clock.now()) <= 0) {
        return false;
    }
    clock.sleep_until(clock.lead);
    return true;
}
