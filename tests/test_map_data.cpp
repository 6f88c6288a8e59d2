// The level loader and the password table.
#include "harness.h"

#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/map_data.h"
#include "gp2x.h"
#include "moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Checks that loading a level writes the whole of Map and MapData afresh, and that the password
// words can be told apart. The loader tests begin from reset_state, load through init_maps or
// load_layout, then compare the two globals with expected values, so those calls must keep that
// order. Two tests deliberately load over a dirty field, because a loader that skipped a cell
// would pass on a clean one. The helper here visits the outermost rows and columns and fails on
// the first cell with a field that is not zero.
bool ring_is_zero()
{
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int col = 0; col < MAP_COLS; ++col) {
            if (row != 0 && row != MAP_ROWS - 1 && col != 0 && col != MAP_COLS - 1) {
                continue;
            }
            const Cell& c = Map[row][col];
            if (c.tile_col != 0 || c.tile_row != 0 || c.start_flag != 0 || c.tele_flag != 0 || c.kind != 0 ||
                c.counter != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The header rules on small layouts (the level tool checks every level's
// header against its own table).
TEST(MapData, HeaderComesFromTheLayout)
{
    const char* const ROW20 = "11111111111111111111";
    // Coordinates count from 1, so the S in "..S12" is at x 3, y 1. In the second case four rows
    // of 20 plus 18 ones make 98 tiles. In the last, the third teleporter leaves both recorded
    // pairs alone, and teleporters add nothing to tiles_left.
    const struct {
        const char* what;
        LevelLayout layout;
        Header want;
    } cases[] = {
        {"a few tiles raise the time to 20", {{"..S12"}, nullptr}, {3, 1, 0, 0, 0, 0, 20, 2}},
        {"98 tiles give 98 seconds", {{ROW20, ROW20, ROW20, ROW20, "S111111111111111111"}, nullptr},
         {1, 5, 0, 0, 0, 0, 98, 98}},
        {"more than 98 cap the time at 99, not the tiles", {{ROW20, ROW20, ROW20, ROW20, ROW20, "S"}, nullptr},
         {1, 6, 0, 0, 0, 0, 99, 100}},
        {"teleporters in reading order, pad or solid", {{"S....t", "T", ".T"}, nullptr},
         {1, 1, 6, 1, 1, 2, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        load_layout(&c.layout);
        EXPECT_EQ(MapData.start_x, c.want.start_x);
        EXPECT_EQ(MapData.start_y, c.want.start_y);
        EXPECT_EQ(MapData.tele1_x, c.want.tele1_x);
        EXPECT_EQ(MapData.tele1_y, c.want.tele1_y);
        EXPECT_EQ(MapData.tele2_x, c.want.tele2_x);
        EXPECT_EQ(MapData.tele2_y, c.want.tele2_y);
        EXPECT_EQ(MapData.time, c.want.time);
        EXPECT_EQ(MapData.tiles_left, c.want.tiles_left);
    }
}

TEST(MapData, LevelEighteensTeleporterCellsAreSolidTiles)
{
    reset_state();
    init_maps(18);
    // Column 3, row 1, counted from 1, is the plain solid tile's picture, so only tele_flag sets
    // these cells apart from ordinary solid ones.
    for (const auto& cell : {Map[10][4], Map[10][17]}) {
        EXPECT_EQ(cell.kind, KIND_SOLID);
        EXPECT_EQ(cell.tile_col, 3);
        EXPECT_EQ(cell.tile_row, 1);
        EXPECT_EQ(cell.tele_flag, 1);
    }
}

TEST(MapData, EveryLoadLeavesCountersZeroAndTheBorderRingEmpty)
{
    reset_state();
    // Leftovers of a played level in the cells the loader wipes.
    for (int row = 1; row < MAP_ROWS; ++row) {
        Map[row][MAP_COLS - 1] = Cell{2, 1, 1, 1, KIND_DOUBLE, 1};
    }
    for (int col = 1; col < MAP_COLS; ++col) {
        Map[MAP_ROWS - 1][col] = Cell{2, 1, 1, 1, KIND_DOUBLE, 1};
    }
    // There is no reset between levels, so whatever one level leaves behind would show up in the
    // next.
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        init_maps(level);
        EXPECT_TRUE(ring_is_zero());
        int crumbling = 0;
        for (int row = 1; row <= PLAY_ROWS; ++row) {
            for (int col = 1; col <= PLAY_COLS; ++col) {
                EXPECT_EQ(Map[row][col].counter, 0);
                // A double tile counts once here, just like a single, because tiles_left counts
                // tiles and not the steps needed to clear them.
                crumbling += (Map[row][col].kind == KIND_SINGLE || Map[row][col].kind == KIND_DOUBLE) ? 1 : 0;
            }
        }
        EXPECT_EQ(MapData.tiles_left, crumbling);
    }
}

TEST(MapData, ReloadingAPlayedLevelRestoresIt)
{
    reset_state();
    init_maps(7);
    Cell fresh[MAP_ROWS][MAP_COLS];
    std::memcpy(fresh, Map, sizeof Map);
    const Header fresh_header = MapData;
    // Play the first moves of the stored solution: a double turns single,
    // singles crumble, the clock runs.
    attempt_reset();
    // The array counts from 0, so index 6 is level 7, the one loaded above.
    const std::string moves = levels[6].solution;
    uint32_t ticks = 1000;
    for (size_t i = 0; i < 8; ++i) {
        play_step(pad_of_letter(moves[i]));
        // The pad is released after one step, and the loop runs until the figure is idle again, so
        // the next letter starts a new move.
        do {
            countdown_step(ticks += ENGINE_FRAME_MS);
            play_step(0);
        } while (move_state != IDLE);
    }
    // These two checks prove that play changed the state; without them the comparisons after the
    // reload could pass on an untouched level.
    ASSERT_LT(MapData.tiles_left, fresh_header.tiles_left);
    ASSERT_NE(std::memcmp(fresh, Map, sizeof Map), 0);
    init_maps(7);
    EXPECT_EQ(std::memcmp(fresh, Map, sizeof Map), 0);
    EXPECT_EQ(std::memcmp(&fresh_header, &MapData, sizeof MapData), 0);
}

TEST(MapData, ANumberOutsideTheCatalogueGivesAnEmptyField)
{
    for (int level : {0, 33, -1}) {
        SCOPED_TRACE("level " + std::to_string(level));
        reset_state();
        // Loading a real level first means the empty field has to come from the rejected number,
        // not from reset_state.
        init_maps(5);
        init_maps(level);
        for (int row = 1; row <= PLAY_ROWS; ++row) {
            for (int col = 1; col <= PLAY_COLS; ++col) {
                EXPECT_EQ(Map[row][col].kind, KIND_HOLE);
                EXPECT_EQ(Map[row][col].start_flag, 0);
            }
        }
        EXPECT_EQ(MapData.start_x, 0);
        EXPECT_EQ(MapData.start_y, 0);
        EXPECT_EQ(MapData.tele1_x, 0);
        EXPECT_EQ(MapData.tele2_y, 0);
        EXPECT_EQ(MapData.tiles_left, 0);
        // With no tiles to count, the time still gets its lower bound of 20.
        EXPECT_EQ(MapData.time, 20);
    }
}

TEST(MapData, PasswordsAreFourDistinctCapitalsAndNeverTheEntryWord)
{
    std::set<std::string> seen;
    for (int i = 0; i < LEVEL_COUNT; ++i) {
        const std::string word = pw[i];
        SCOPED_TRACE("level " + std::to_string(i + 1) + " " + word);
        ASSERT_EQ(word.size(), 4u);
        for (char ch : word) {
            EXPECT_TRUE(ch >= 'A' && ch <= 'Z');
        }
        // The password entry opens showing AAAA, so no level may use that word.
        EXPECT_NE(word, "AAAA");
        seen.insert(word);
    }
    // A set drops duplicates, so two levels sharing a word would leave it smaller than
    // LEVEL_COUNT.
    EXPECT_EQ(seen.size(), static_cast<size_t>(LEVEL_COUNT));
}
