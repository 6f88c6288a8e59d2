// The whole program through run_game: notice page, logo, menu, a password,
// START, difficulty, a level, two game overs (continue, then not), back to
// the menu and out through the exit button. A flip hook walks a list of
// steps: each waits until its screen is showing, checks the globals that
// carry the hand-over, and presses what the player would.
#include "frontend_frames.h"
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "gp2x.h"
#include "moves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int FRAME_LIMIT = 20000;  // a run that needs more has stalled on some screen

struct Stalled {
    int frame;
};

struct Step {
    std::string what;
    std::function<bool()> shows;      // true once this step's screen is up
    std::function<void(int)> act;     // checks and presses, given the frame
};

// The pad direction that walks off the start cell straight into a hole, or 0.
uint32_t fall_direction()
{
    const struct { int dir, dc, dr; uint32_t pad; } ways[] = {
        {MOVE_UP, 0, -1, PAD_UP}, {MOVE_DOWN, 0, 1, PAD_DOWN},
        {MOVE_LEFT, -1, 0, PAD_LEFT}, {MOVE_RIGHT, 1, 0, PAD_RIGHT},
    };
    const int c = MapData.start_x;
    const int r0 = MapData.start_y;
    for (const auto& w : ways) {
        if (Map[r0 + w.dr][c + w.dc].kind == KIND_HOLE && move_allowed(Map[r0][c].kind, KIND_HOLE, w.dir)) {
            return w.pad;
        }
    }
    return 0;
}

bool notice_page()
{
    if (!(screen_pixel(0, 0) == Rgb{0, 0, 0}) || screen_shows(0, 0, orvlogo, 0, 0, SCREEN_W, SCREEN_H)) {
        return false;
    }
    for (int y = 100; y < 168; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
            if (!(screen_pixel(x, y) == Rgb{0, 0, 0})) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(WholeRun, FromTheNoticePageToTheExitButton)
{
    harness_stop();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    script_reset();
    reset_state();

    // A level past the first whose start cell borders a hole, so each life goes quickly.
    int level = 0;
    uint32_t fall_pad = 0;
    for (int n = 2; n <= LEVEL_COUNT && level == 0; ++n) {
        init_maps(n);
        if ((fall_pad = fall_direction()) != 0) {
            level = n;
        }
    }
    ASSERT_NE(level, 0) << "no level lets the figure fall at once";
    reset_state();
    const char* password = pw[level - 1];

    Frames menu_start;
    Frames refs;  // built once the display and test font exist
    auto is = [&](const char* label) { return screen_label(refs) == label; };
    uint32_t result_clock = 0;
    std::vector<Step> steps;

    steps.push_back({"notice page", notice_page, [&](int) {
        install_test_font();
        refs.emplace_back("menu START", menu_frame(1));
        refs.emplace_back("menu PASSWORD", menu_frame(2));
        refs.emplace_back("password AAAA", password_frame("AAAA", 0, 0));
        refs.emplace_back("password accepted", password_frame(password, 3, level));
        refs.emplace_back("difficulty EASY", difficulty_frame(1));
        press_in(0, BTN_START);
    }});
    steps.push_back({"logo", [] { return screen_shows(0, 0, orvlogo, 0, 0, SCREEN_W, SCREEN_H); },
                     [](int) { press_in(0, BTN_START); }});
    steps.push_back({"menu on START", [&] { return is("menu START"); }, [](int) {
        EXPECT_EQ(curr_map, 1);
        EXPECT_EQ(cont, 0);
        press_in(0, BTN_DOWN);
        press_in(0, BTN_START);
    }});
    steps.push_back({"password entry", [&] { return is("password AAAA"); }, [&](int frame) {
        const Typing typing = typing_masks(password, SHORTER_WAY);
        hold_each(frame, typing.masks, static_cast<size_t>(typing.count));
        script_press(frame + typing.count, BTN_CONFIRM);
    }});
    steps.push_back({"password accepted", [&] { return is("password accepted"); }, [&](int) {
        EXPECT_EQ(curr_map, level);
        result_clock = script_clock();
    }});
    steps.push_back({"menu again, PASSWORD still selected", [&] { return is("menu PASSWORD"); }, [&](int) {
        EXPECT_GE(script_clock() - result_clock, 1000u);
        EXPECT_EQ(curr_map, level);
        press_in(0, BTN_UP);
        press_in(0, BTN_START);
    }});
    steps.push_back({"difficulty", [&] { return is("difficulty EASY"); }, [](int frame) {
        script_hold(frame, frame, PAD_DOWN);
        script_hold(frame + 1, frame + 1, PAD_START);
    }});

    auto level_start = [&](int lives) {
        return [&, lives] { return Player.lives == lives && screen_shows_keyed(0, 70, letsgo, 0, 0, letsgo->w, letsgo->h); };
    };
    auto fell = [&](int lives) {
        return [&, lives] { return Player.lives == lives && screen_shows_keyed(0, 70, ups, 0, 0, ups->w, ups->h); };
    };
    auto confirm = [](int) { press_in(0, BTN_START); };
    auto lose_three_lives = [&](const std::string& game) {
        for (int lives = 2; lives >= 0; --lives) {
            steps.push_back({game + ": fell, lives " + std::to_string(lives), fell(lives), confirm});
            if (lives > 0) {
                steps.push_back({game + ": level start, lives " + std::to_string(lives), level_start(lives), confirm});
            }
        }
    };
    auto game_over = [&] { return end_game == 1 && screen_shows_keyed(0, 60, gameover, 0, 0, gameover->w, gameover->h); };

    steps.push_back({"first game: level start on DIFFICULT", level_start(3), [&](int) {
        EXPECT_EQ(curr_map, level);
        EXPECT_EQ(diff, 2);
        EXPECT_EQ(Player.score, 0);
        EXPECT_EQ(end_game, 0);
        script_set_pad(fall_pad);  // held from here on: every attempt walks off at once
        press_in(0, BTN_START);
    }});
    lose_three_lives("first game");
    steps.push_back({"first game over: continue", game_over, [](int) {
        EXPECT_EQ(cont, 1);  // YES is offered first
        press_in(0, BTN_START);
    }});
    steps.push_back({"continued: same level, fresh game, no menu", level_start(3), [&](int) {
        EXPECT_EQ(curr_map, level);
        EXPECT_EQ(diff, 2);
        EXPECT_EQ(cont, 1);
        EXPECT_EQ(end_game, 0);
        EXPECT_EQ(Player.score, 0);
        EXPECT_EQ(Player.lost_life, 0);
        press_in(0, BTN_START);
    }});
    lose_three_lives("second game");
    steps.push_back({"second game over: no continue", game_over, [](int) {
        press_in(0, BTN_DOWN);
        press_in(0, BTN_START);
    }});
    steps.push_back({"menu for a new game", [&] { return is("menu START"); }, [](int) {
        EXPECT_EQ(cont, 0);
        EXPECT_EQ(curr_map, 1);
        remove_test_font();  // freestuff must free the game's own
        press_in(0, BTN_EXIT);
    }});

    size_t next = 0;
    script_on_flip([&](int frame) {
        if (frame > FRAME_LIMIT) {
            throw Stalled{frame};
        }
        if (next < steps.size() && steps[next].shows()) {
            SCOPED_TRACE(steps[next].what);
            steps[next].act(frame);
            ++next;
        }
    });
    const int deinits = script_deinit_calls();
    bool exited = false;
    try {
        run_game();
    } catch (const ProgramExit& e) {
        exited = true;
        EXPECT_EQ(e.status, 0);
    } catch (const Stalled& s) {
        ADD_FAILURE() << "stalled at frame " << s.frame << " waiting for: "
                      << (next < steps.size() ? steps[next].what : "nothing");
    }
    script_on_flip(nullptr);
    remove_test_font();
    refs.clear();
    EXPECT_TRUE(exited);
    EXPECT_EQ(next, steps.size()) << "last step reached: " << (next > 0 ? steps[next - 1].what : "none");
    EXPECT_EQ(script_deinit_calls(), deinits + 1);
    EXPECT_EQ(screen, nullptr);  // freestuff ran before the hand-over
    EXPECT_EQ(quit_pelk, 0);
}

// If the console's menu cannot be started, gp2x_deinit returns: the program
// must then end without drawing with the freed pictures, neither the menu
// (a press still queued behind the exit) nor the difficulty choice after it.
TEST(WholeRun, ExitWhoseHandOverFailsEndsWithoutDrawing)
{
    harness_stop();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    script_reset();
    reset_state();
    script_deinit_returns(true);
    const int deinits = script_deinit_calls();
    script_press(1, BTN_START);  // notice page
    script_press(2, BTN_START);  // logo
    script_press(3, BTN_EXIT);   // menu
    script_press(3, BTN_DOWN);   // still queued behind the exit
    EXPECT_EQ(run_game(), 0);
    EXPECT_EQ(script_frame(), 3);
    EXPECT_EQ(script_deinit_calls(), deinits + 2);  // the menu's, then the end of the program's
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(quit_pelk, 1);
}
