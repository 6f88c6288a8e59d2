// The whole game, level 1 to the completion screen, played with the stored
// solutions through the real engine and its outcome screens.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "gp2x.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Points the tiles of a layout are worth when all of them crumble: a single
// tile 1, a double tile 2 when it turns single and 1 when it goes.
int tile_points(const LevelLayout& level)
{
    int points = 0;
    for (const char* row : level.rows) {
        for (const char* ch = row; *ch != '\0'; ++ch) {
            points += *ch == '1' ? 1 : *ch == '2' ? 3 : 0;
        }
    }
    return points;
}

// One attempt's script: confirm the level-start banner, hold each move until
// it begins, and confirm the level-done banner once it shows.
struct Attempt {
    size_t begun = 0;
    bool done_pressed = false;
    int time_at_clear = -1;
};

void script_attempt(const std::shared_ptr<Attempt>& a, const std::string& moves)
{
    clear_flip_hooks();
    press_in(1, BTN_START);
    replay_moves(moves, &a->begun);
    add_flip_hook([a](int) {
        // Cleared and idle is first seen on the level-done screen's own frames.
        if (MapData.tiles_left == 0 && move_state == IDLE && !a->done_pressed) {
            a->done_pressed = true;
            a->time_at_clear = MapData.time;
            press_in(1, BTN_CONFIRM);
        }
    });
}

}  // namespace

TEST(Campaign, StoredSolutionsPlayTheWholeGameToTheCompletionScreen)
{
    harness_start();
    curr_map = 1;
    new_game();
    int expected_score = 0;
    int levels_played = 0;
    do {
        const int level = curr_map;
        SCOPED_TRACE("level " + std::to_string(level));
        init_maps(level);
        const int time_at_start = MapData.time;
        const int frame_at_start = script_frame();
        auto attempt = std::make_shared<Attempt>();
        const std::string moves = levels[level - 1].solution;
        script_attempt(attempt, moves);
        engine();
        ++levels_played;
        ASSERT_EQ(curr_map, level % LEVEL_COUNT + 1) << "level not cleared";
        ASSERT_EQ(attempt->begun, moves.size());
        // The countdown took the first-frame second and one per 100 play frames at most.
        const int play_frames = script_frame() - frame_at_start;
        ASSERT_GT(attempt->time_at_clear, 0);
        ASSERT_LT(attempt->time_at_clear, time_at_start);
        ASSERT_GE(attempt->time_at_clear, time_at_start - 1 - play_frames / 100 - 1);
        expected_score += tile_points(levels[level - 1]) + attempt->time_at_clear + CLEAR_BONUS;
    } while (Player.lives != 0 && fin != 1 && quit_pelk == 0 && levels_played <= LEVEL_COUNT);

    EXPECT_EQ(levels_played, LEVEL_COUNT);
    EXPECT_EQ(fin, 1);
    EXPECT_EQ(cont, 0);
    EXPECT_EQ(curr_map, 1);
    EXPECT_EQ(Player.lives, 3 + LEVEL_COUNT);  // every level cleared without a fall
    EXPECT_EQ(Player.score, expected_score);
    harness_stop();
}
