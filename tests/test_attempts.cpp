// Whole attempts at level 1 through engine, outcome screens and pause.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/game/screens.h"
#include "../src/map_data.h"
#include "gp2x.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int BANNER_Y = 70;
constexpr int WATCHDOG_FRAMES = 5000;

bool banner_shown(SDL_Surface* banner, int y)
{
    return screen_shows_keyed(0, y, banner, 0, 0, banner->w, banner->h);
}

class Attempt : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness_start();
        curr_map = 1;
        Player = PlayerRecord{0, 3, 0};
        init_maps(1);
        script_quit(WATCHDOG_FRAMES);  // a stuck test ends instead of hanging
    }
    void TearDown() override { harness_stop(); }
};

// One way an attempt at level 1 ends: how it is played after the level-start
// banner, the banner it shows, and the state on that banner and after it.
struct Ending {
    const char* name;
    void (*play)();
    SDL_Surface** banner;
    int leave_with;        // the button that leaves the banner
    int lives_shown;       // lives and score while the banner shows
    int score_shown;
    bool out_of_time;      // the countdown stands at 0 on the banner
    unsigned min_ms, max_ms;  // the clock on the banner
    bool bonus;            // the time bonus is added after the banner
    int lives, lost_life, level;
};

class AttemptEnding : public Attempt, public ::testing::WithParamInterface<Ending> {};

const Ending ENDINGS[] = {
    // The level-done banner already shows the extra life, not yet the bonus,
    // and still the number of the level just cleared.
    {"cleared", [] { replay_moves(levels[0].solution); }, &welldone, BTN_CONFIRM,
     4, 19, false, 0, 19000, true, 4, 0, 2},
    {"fall", [] { script_set_pad(PAD_RIGHT); },  // (20,11) is a hole
     &ups, BTN_START, 2, 0, false, 0, 1000, false, 2, 1, 1},
    // 20 seconds, the first taken at once; time up is not a fall.
    {"time_up", [] {}, &timeup, BTN_CONFIRM, 2, 0, true, 19000, 21000, false, 2, 0, 1},
};

}  // namespace

TEST_P(AttemptEnding, ShowsItsBannerThenSettlesLivesScoreAndLevel)
{
    const Ending& e = GetParam();
    script_press(1, BTN_START);
    e.play();
    bool seen = false;
    PlayerRecord on_banner{};
    int level_on_banner = 0;
    int time_on_banner = -1;
    uint32_t clock_on_banner = 0;
    add_flip_hook([&](int) {
        if (!seen && banner_shown(*e.banner, BANNER_Y)) {
            seen = true;
            on_banner = Player;
            level_on_banner = curr_map;
            time_on_banner = MapData.time;
            clock_on_banner = script_clock();
            script_set_pad(0);
            press_in(1, e.leave_with);
        }
    });
    engine();
    ASSERT_TRUE(seen);
    EXPECT_EQ(on_banner.lives, e.lives_shown);
    EXPECT_EQ(on_banner.score, e.score_shown);
    EXPECT_EQ(level_on_banner, 1);
    EXPECT_EQ(time_on_banner == 0, e.out_of_time) << time_on_banner;
    EXPECT_GE(clock_on_banner, e.min_ms);
    EXPECT_LT(clock_on_banner, e.max_ms);
    EXPECT_EQ(Player.score, e.score_shown + (e.bonus ? MapData.time + 100 : 0));
    EXPECT_EQ(Player.lives, e.lives);
    EXPECT_EQ(Player.lost_life, e.lost_life);
    EXPECT_EQ(curr_map, e.level);
    EXPECT_EQ(end_game, 0);
}

INSTANTIATE_TEST_SUITE_P(, AttemptEnding, ::testing::ValuesIn(ENDINGS),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct Choice {
    const char* name;
    int answer;  // -1: confirm at once
    int cont;
};

class GameOverChoice : public Attempt, public ::testing::WithParamInterface<Choice> {};

const Choice CHOICES[] = {
    {"yes_by_default", -1, 1},
    {"no", BTN_DOWN, 0},
    {"no_then_yes", BTN_UP, 1},
};

}  // namespace

TEST_P(GameOverChoice, LastLifeOpensTheGameOverScreenWithItsOwnChoice)
{
    const Choice& c = GetParam();
    Player.lives = 1;
    script_press(1, BTN_START);
    script_set_pad(PAD_RIGHT);
    int game_over_frames = 0;
    bool fell = false;
    bool answered = false;
    add_flip_hook([&](int) {
        if (!fell && banner_shown(ups, BANNER_Y)) {
            fell = true;  // the banner stays up until the press arrives: press once
            script_set_pad(0);
            press_in(1, BTN_DOWN);  // a choice on the life-lost screen does not carry over
            press_in(1, BTN_CONFIRM);
        } else if (banner_shown(gameover, 60)) {
            ++game_over_frames;
            if (!answered) {
                answered = true;
                if (c.answer == BTN_UP) {
                    press_in(1, BTN_DOWN);
                }
                if (c.answer >= 0) {
                    press_in(1, c.answer);
                }
                press_in(1, BTN_CONFIRM);
                press_in(1, BTN_CONFIRM);  // a second confirm opens no second screen
            }
        }
    });
    engine();
    EXPECT_EQ(cont, c.cont);
    EXPECT_EQ(end_game, 1);
    EXPECT_EQ(Player.lives, 0);
    EXPECT_GE(game_over_frames, 1);
    EXPECT_LE(game_over_frames, 4);  // a press lands two flips after the hook sees the banner
    EXPECT_STREQ(tmp_string_c, c.cont ? "YES~" : "NO~");
}

INSTANTIATE_TEST_SUITE_P(, GameOverChoice, ::testing::ValuesIn(CHOICES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Attempt, PauseHidesTheFieldAndCostsAtMostOneSecond)
{
    script_press(1, BTN_START);  // leave the level-start banner
    int time_before = 0;
    int time_after = -1;
    bool paused_seen = false;
    bool field_hidden = true;
    add_flip_hook([&](int frame) {
        if (frame == 120) {
            time_before = MapData.time;
            press_in(0, BTN_CONFIRM);  // pause
        }
        if (banner_shown(paused, BANNER_Y)) {
            if (!paused_seen) {
                paused_seen = true;
                // Stay paused for about five seconds of the clock.
                script_set_clock(script_clock() + 5000);
                press_in(3, BTN_START);
            }
            // Holes of level 1 would show the background sheet at the start cell's row.
            field_hidden = field_hidden && screen_raw(5, 220) == SDL_MapRGB(screen->format, 0, 0, 0);
        } else if (paused_seen && time_after < 0 && move_state == IDLE) {
            time_after = MapData.time;
            script_quit(script_frame() + 1);
        }
    });
    engine();
    EXPECT_TRUE(paused_seen);
    EXPECT_TRUE(field_hidden);
    EXPECT_GE(time_before - time_after, 0);
    EXPECT_LE(time_before - time_after, 1);
    EXPECT_EQ(quit_pelk, 1);
    EXPECT_EQ(Player.lives, 3);  // a quit changes nothing
}

TEST_F(Attempt, QuitOnTheLevelStartBannerReturnsWithoutAnOutcome)
{
    script_quit(2);
    engine();
    EXPECT_EQ(quit_pelk, 1);
    EXPECT_EQ(script_frame(), 2);
    EXPECT_EQ(Player.lives, 3);
    EXPECT_EQ(curr_map, 1);
}
