// A whole attempt at level 1 through the real engine and its screens.
#include "harness.h"

#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/map_data.h"
#include "gp2x.h"

#include <gtest/gtest.h>

TEST(LevelOne, StoredSolutionClearsItAndScoresByTheRules)
{
    harness_start();
    curr_map = 1;
    Player.lives = 3;
    init_maps(1);
    // Confirm the level-start banner, then hold each move until it begins,
    // then confirm the level-done banner.
    script_press(1, BTN_START);
    replay_moves(levels[0].solution);
    script_press(200, BTN_CONFIRM);  // on the level-done banner: the moves take under 150 frames
    engine();
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(curr_map, 2);
    EXPECT_EQ(Player.lives, 4);  // cleared without a fall
    EXPECT_EQ(Player.lost_life, 0);
    // 19 single tiles, then the seconds left and the bonus.
    EXPECT_GT(Player.score, 19 + 100);
    EXPECT_EQ(Player.score, 19 + MapData.time + 100);
    harness_stop();
}
