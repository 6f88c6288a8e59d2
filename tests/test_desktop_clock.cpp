// The desktop's real clock over a time source the test moves, across the
// 32-bit tick counter's wrap after 49.7 days; and the screens' wait there.
#include "harness.h"

#include "../src/base/display.h"
#include "desktop_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr uint32_t WRAP_MS = 0xFFFFFFFFu;  // the last tick before the counter wraps to 0

TimePoint fake_time;                 // the source's time
std::vector<TimePoint> sleeps;       // the times slept until, in order

TimePoint fake_now()
{
    return fake_time;
}

void fake_sleep_until(TimePoint when)
{
    sleeps.push_back(when);
    if (when > fake_time) {
        fake_time = when;
    }
}

// Our clock over the fake source, its counter at `tick` (tick 0 a while before).
void clock_at(uint32_t tick)
{
    fake_time = TimePoint{} + std::chrono::hours(1);
    sleeps.clear();
    clock_use_source(ClockSource{fake_now, fake_sleep_until});
    ASSERT_EQ(ticks_now(), 0u);
    fake_time += milliseconds(tick);
    ASSERT_EQ(ticks_now(), tick);
}

long long ms_since(TimePoint then)
{
    return std::chrono::duration_cast<milliseconds>(fake_time - then).count();
}

struct ClockAcrossTheWrap : ::testing::Test {
    void TearDown() override { clock_use_source(STEADY_SOURCE); }
};

}  // namespace

TEST_F(ClockAcrossTheWrap, SleepsLastTheirLengthAndPassedTicksDoNotSleep)
{
    const struct { const char* what; uint32_t from, until; long long slept; } cases[] = {
        {"an ordinary sleep", 1000, 1050, 50},
        {"a sleep that crosses the wrap", WRAP_MS - 29, 20, 50},
        {"a sleep that starts just past the wrap", 3, 53, 50},
        {"a tick just gone, before the wrap", WRAP_MS - 5, WRAP_MS - 15, 0},
        {"a tick just gone, across the wrap", 4, WRAP_MS - 5, 0},
    };
    for (const auto& c : cases) {
        clock_at(c.from);
        const TimePoint start = fake_time;
        sleep_until_tick(c.until);
        EXPECT_EQ(ms_since(start), c.slept) << c.what;
        if (c.slept > 0) {
            EXPECT_EQ(ticks_now(), c.until) << c.what;
        }
    }
    EXPECT_EQ(later_tick(WRAP_MS - 2, 3), 3u);
    EXPECT_EQ(later_tick(3, WRAP_MS - 2), 3u);
    EXPECT_EQ(later_tick(100, 40), 100u);
}

// The play screen's frames, waiting as the game does (note the counter,
// SDL_Delay(1) until 10 ms have passed), through the game's clock: each
// frame keeps its length through the wrap, and the counter goes on from 0.
TEST_F(ClockAcrossTheWrap, GameFramesKeepTheirLengthThroughTheWrap)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);  // after start-up the counter is the game's clock
    clock_at(WRAP_MS - 200);
    constexpr int FRAMES = 50;
    constexpr uint32_t FRAME_MS = 10;
    TimePoint last_poll = fake_time;
    uint32_t last_ticks = clock_game_ticks();
    for (int frame = 0; frame < FRAMES; ++frame) {
        const uint32_t t0 = clock_game_ticks();
        while (static_cast<int32_t>(clock_game_ticks() - t0) < static_cast<int32_t>(FRAME_MS)) {
            clock_delay(1);
        }
        wait_for_frame();
        EXPECT_EQ(ms_since(last_poll), FRAME_MS) << "frame " << frame;
        EXPECT_EQ(clock_game_ticks() - last_ticks, FRAME_MS) << "frame " << frame;
        last_poll = fake_time;
        last_ticks = clock_game_ticks();
    }
    EXPECT_EQ(last_ticks, WRAP_MS - 200 + FRAMES * FRAME_MS);
    EXPECT_LT(last_ticks, 1000u) << "the counter has wrapped";
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

namespace {

SDL_Event active(Uint8 gain, Uint8 state)
{
    SDL_Event e{};
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    return e;
}

}  // namespace

// Away from the window the game's clock stands still, so its countdown does
// not run; the mouse leaving is not away. Also across the wrap.
TEST_F(ClockAcrossTheWrap, TheGamesClockStandsStillWithoutFocusOrWhenMinimised)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const struct { const char* what; SDL_Event away, back; bool stands; } cases[] = {
        {"another window takes the keys", active(0, SDL_APPINPUTFOCUS), active(1, SDL_APPINPUTFOCUS), true},
        {"minimised", active(0, SDL_APPACTIVE), active(1, SDL_APPACTIVE | SDL_APPINPUTFOCUS), true},
        {"the mouse leaves", active(0, SDL_APPMOUSEFOCUS), active(1, SDL_APPMOUSEFOCUS), false},
        {"a quit while away ends standing still", active(0, SDL_APPINPUTFOCUS), quit, true},
    };
    for (const uint32_t start : {1000u, WRAP_MS - 1000}) {
        for (const auto& c : cases) {
            clock_at(start);
            clock_delay(10);
            wait_for_frame();
            const uint32_t before = clock_game_ticks();
            clock_window_event(c.away);
            EXPECT_EQ(clock_standing_still(), c.stands) << c.what;
            fake_time += milliseconds(3000);
            clock_window_event(c.back);
            EXPECT_FALSE(clock_standing_still()) << c.what;
            EXPECT_EQ(clock_game_ticks() - before, c.stands ? 0u : 3000u) << c.what << " from " << start;
            // And on from there: a wait sleeps its own length only.
            const TimePoint resumed = fake_time;
            clock_delay(50);
            wait_for_frame();
            clock_delay(200);
            EXPECT_EQ(ms_since(resumed), 250) << c.what << " from " << start;
            EXPECT_EQ(clock_game_ticks() - before, (c.stands ? 0u : 3000u) + 250u) << c.what << " from " << start;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

// The screens' own wait, on the scripted machine's clock set near the wrap.
TEST(WaitSince, KeepsItsLengthAcrossTheWrap)
{
    const struct { const char* what; uint32_t t0, now, after; } cases[] = {
        {"noted before the wrap, ending after it", WRAP_MS - 4, WRAP_MS - 4, 5},
        {"a late frame just before the wrap", WRAP_MS - 15, 3, 3},
        {"noted at the wrap", 0, 0, 10},
    };
    for (const auto& c : cases) {
        script_reset();
        script_set_clock(c.now);
        wait_since(c.t0, 10);
        EXPECT_EQ(script_clock(), c.after) << c.what;
    }
}
