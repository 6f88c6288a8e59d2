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

}  // namespace

TEST_F(Attempt, ClearedLevelShowsTheExtraLifeBeforeTheBonus)
{
    script_press(1, BTN_START);
    replay_moves(levels[0].solution);
    bool seen = false;
    PlayerRecord on_banner{};
    int level_on_banner = 0;
    add_flip_hook([&](int) {
        if (!seen && banner_shown(welldone, BANNER_Y)) {
            seen = true;
            on_banner = Player;
            level_on_banner = curr_map;
            press_in(1, BTN_CONFIRM);
        }
    });
    engine();
    ASSERT_TRUE(seen);
    EXPECT_EQ(on_banner.lives, 4);
    EXPECT_EQ(on_banner.score, 19);  // no time bonus yet
    EXPECT_EQ(level_on_banner, 1);
    EXPECT_EQ(Player.score, 19 + MapData.time + 100);
    EXPECT_EQ(Player.lives, 4);
    EXPECT_EQ(Player.lost_life, 0);
    EXPECT_EQ(curr_map, 2);
}

TEST_F(Attempt, FallCostsALifeAndKeepsTheLevel)
{
    script_press(1, BTN_START);
    script_set_pad(PAD_RIGHT);  // (20,11) is a hole
    bool seen = false;
    add_flip_hook([&](int) {
        if (!seen && banner_shown(ups, BANNER_Y)) {
            seen = true;
            script_set_pad(0);
            press_in(1, BTN_START);
        }
    });
    engine();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Player.lives, 2);
    EXPECT_EQ(Player.lost_life, 1);
    EXPECT_EQ(curr_map, 1);
    EXPECT_EQ(end_game, 0);
}

TEST_F(Attempt, TimeUpCostsALifeButIsNotAFall)
{
    script_press(1, BTN_START);
    bool seen = false;
    add_flip_hook([&](int) {
        if (!seen && banner_shown(timeup, BANNER_Y)) {
            seen = true;
            press_in(1, BTN_CONFIRM);
        }
    });
    engine();
    EXPECT_TRUE(seen);
    EXPECT_EQ(MapData.time, 0);
    EXPECT_EQ(Player.lives, 2);
    EXPECT_EQ(Player.lost_life, 0);
    EXPECT_EQ(curr_map, 1);
    EXPECT_GE(script_clock(), 19000u);  // 20 seconds, the first taken at once
    EXPECT_LT(script_clock(), 21000u);
}

TEST_F(Attempt, LastLifeOpensTheGameOverScreenWithItsOwnChoice)
{
    const struct { const char* what; int answer; int cont; } cases[] = {
        {"yes by default", -1, 1},
        {"no", BTN_DOWN, 0},
        {"no then yes", BTN_UP, 1},
    };
    for (const auto& c : cases) {
        SetUp();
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
        EXPECT_EQ(cont, c.cont) << c.what;
        EXPECT_EQ(end_game, 1) << c.what;
        EXPECT_EQ(Player.lives, 0) << c.what;
        EXPECT_GE(game_over_frames, 1) << c.what;
        EXPECT_LE(game_over_frames, 4) << c.what;  // a press lands two flips after the hook sees the banner
        EXPECT_STREQ(tmp_string_c, c.cont ? "YES~" : "NO~") << c.what;
        harness_stop();
    }
}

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
