// The game's clock that waits move on at once and the next poll catches up
// with, over a machine clock the test moves by hand.
#include "lead_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t machine_now = 0;        // the machine's clock in ms
uint32_t oversleep = 0;          // each sleep wakes this late
std::vector<uint32_t> sleeps;    // the ticks slept until, in order

uint32_t fake_now()
{
    return machine_now;
}

void fake_sleep_until(uint32_t tick)
{
    sleeps.push_back(tick);
    if (static_cast<int32_t>(tick - machine_now) > 0) {
        machine_now = tick;
    }
    machine_now += oversleep;
}

LeadClock fresh_clock(uint32_t start)
{
    machine_now = start;
    oversleep = 0;
    sleeps.clear();
    return LeadClock{fake_now, fake_sleep_until, 0, false};
}

// A screen's wait: note the clock, then 1 ms waits until frame_ms have passed.
int wait_since(LeadClock& clock, uint32_t frame_ms)
{
    const uint32_t t0 = lead_ticks(clock);
    int waits = 0;
    while (lead_ticks(clock) - t0 < frame_ms) {
        lead_delay(clock, 1);
        ++waits;
    }
    return waits;
}

}  // namespace

TEST(LeadClock, BeforeAnyWaitItIsTheMachinesClockAndAPollDoesNotSleep)
{
    LeadClock clock = fresh_clock(0);
    EXPECT_FALSE(lead_catch_up(clock));
    machine_now = 1234;
    EXPECT_EQ(lead_ticks(clock), 1234u);
    EXPECT_FALSE(lead_catch_up(clock));
    EXPECT_TRUE(sleeps.empty());
}

// Millisecond waits cost no sleep each: the frame's whole wait is one sleep
// at the next poll, until the machine's clock reaches the lead. Also across
// the counter's wrap.
TEST(LeadClock, WaitsAddUpToALeadThatTheNextPollSleepsUntilOnce)
{
    for (const uint32_t start : {0u, 5000u, 0xFFFFFFF8u}) {
        SCOPED_TRACE(start);
        LeadClock clock = fresh_clock(start);
        EXPECT_EQ(wait_since(clock, 10), 10);
        EXPECT_TRUE(sleeps.empty());
        EXPECT_EQ(machine_now, start);
        EXPECT_EQ(lead_ticks(clock), start + 10);
        EXPECT_TRUE(lead_catch_up(clock));
        ASSERT_EQ(sleeps.size(), 1u);
        EXPECT_EQ(sleeps[0], start + 10);
        EXPECT_EQ(machine_now, start + 10);
        // The frame's other polls find the clock there.
        EXPECT_FALSE(lead_catch_up(clock));
        EXPECT_EQ(sleeps.size(), 1u);
    }
}

// Frames of 10 ms whose drawing takes `draw` ms and whose sleeps wake
// `oversleep` late: on time (within 5 ms of the wait's end) every wait ends
// 10 ms after the last; later, the frame counts from when it started, and
// lost time is not made up with short frames.
TEST(LeadClock, OnTimeFramesKeepTheirLengthAndLateOnesDoNotRush)
{
    const struct {
        uint32_t draw;
        uint32_t oversleep;
        bool on_time;
    } cases[] = {
        {0, 0, true}, {3, 0, true}, {5, 0, true}, {2, 3, true},
        {6, 0, false}, {12, 0, false}, {0, 7, false}, {4, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw << " oversleep " << c.oversleep);
        LeadClock clock = fresh_clock(100);
        oversleep = c.oversleep;
        wait_since(clock, 10);
        lead_catch_up(clock);
        for (int frame = 0; frame < 5; ++frame) {
            const uint32_t woke = machine_now;
            const uint32_t ended = sleeps.back();
            machine_now += c.draw;
            wait_since(clock, 10);
            ASSERT_TRUE(lead_catch_up(clock));
            const uint32_t until = sleeps.back();
            if (c.on_time) {
                EXPECT_EQ(until, ended + 10);
            } else {
                EXPECT_EQ(until, woke + c.draw + 10);
            }
        }
    }
}

// A long wait, or a loop of waits that never polls, sleeps at once when the
// lead would run more than the cap ahead, and never falls behind its length.
TEST(LeadClock, ACapBoundsTheLeadForWaitsThatNoPollEnds)
{
    LeadClock clock = fresh_clock(40);
    lead_delay(clock, 1000);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 1040u);
    EXPECT_EQ(machine_now, 1040u);

    clock = fresh_clock(0);
    for (int i = 0; i < 500; ++i) {
        lead_delay(clock, 1);
        EXPECT_LE(static_cast<int32_t>(clock.lead - machine_now), MAX_LEAD_MS);
    }
    EXPECT_FALSE(sleeps.empty());
    EXPECT_EQ(lead_ticks(clock), 500u);
    lead_catch_up(clock);
    EXPECT_EQ(machine_now, 500u);

    // A wait of exactly the cap needs no sleep of its own.
    clock = fresh_clock(0);
    lead_delay(clock, MAX_LEAD_MS);
    EXPECT_TRUE(sleeps.empty());
}
