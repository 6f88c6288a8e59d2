// The level tool's exact search on small fixture fields: its prunes must
// never call a field that can be cleared lost, and must still see a loss.
#include "harness.h"

#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/map_data.h"
#include "search.h"
#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr long FIXTURE_STATES = 10000;  // far more than any of these fields has

// Loads a fixture field and stands the figure on its start, clock at the
// first play frame, with nothing proven yet.
void field(const char* const rows[], int count)
{
    reset_state();
    LevelLayout layout{};
    for (int i = 0; i < count; ++i) {
        layout.rows[i] = rows[i];
    }
    layout.solution = "";
    load_layout(&layout);
    attempt_reset();
    sim_frames = 0;
    search_forget();
}

}  // namespace

TEST(LevelSearch, PrunesKeepClearableFieldsAndSeeLostOnes)
{
    // 3 solid, 1 single, 2 double, 7 down arrow, 8 left arrow.
    const struct {
        const char* what;
        const char* rows[4];
        SearchVerdict verdict;
    } cases[] = {
        // Pushed down onto the double, then back onto it from the left arrow:
        // its second visit comes from itself, so its one way on (the single
        // below) needs only one arrival.
        {"a double pushed back onto itself", {"S7", ".28", ".1", ".3"}, FOUND},
        {"a dead end behind a single", {"S11"}, DEAD},
        // Each single is the only way into the rest of the row; the pockets
        // beyond them nest, and the innermost holds the solid to end on.
        {"pockets in a row nest", {"S1113"}, FOUND},
        {"pockets on both sides of the start", {"311S113"}, DEAD},
    };
    for (const auto& c : cases) {
        int count = 0;
        while (count < 4 && c.rows[count] != nullptr) {
            ++count;
        }
        field(c.rows, count);
        const int tiles = MapData.tiles_left;
        EXPECT_EQ(search_exact(FIXTURE_STATES).verdict, c.verdict) << c.what;
        EXPECT_EQ(MapData.tiles_left, tiles) << c.what << ": the search leaves the field as it found it";
    }
}

TEST(LevelSearch, CarefulPlayerReadsArrowsOneWayTilesAndTeleporters)
{
    // 3 solid, 1 single, 4 vertical, 8 left arrow, 9 right arrow, T teleporter.
    const struct {
        const char* what;
        const char* rows[3];
        bool lost;
    } cases[] = {
        {"a tile behind an arrow that points back", {"S81"}, true},
        {"a tile behind a one-way tile entered sideways", {"S41"}, true},
        {"an arrow that carries the figure onto the tile", {"S913"}, false},
        {"a tile reached only through the teleporter", {"ST", "..", "T1"}, false},
    };
    for (const auto& c : cases) {
        int count = 0;
        while (count < 3 && c.rows[count] != nullptr) {
            ++count;
        }
        field(c.rows, count);
        EXPECT_FALSE(hopeless()) << c.what << ": ignoring directions, nothing looks lost";
        EXPECT_EQ(visibly_lost(), c.lost) << c.what;
        // What the careful player sees must be a real loss.
        EXPECT_EQ(search_exact(FIXTURE_STATES).verdict, c.lost ? DEAD : FOUND) << c.what;
    }
}

TEST(LevelPace, HeldRunsWaitForTheRepeatAndEachFreshPressForAReaction)
{
    const char* rows[] = {"S1111", "....1", "....1", "....3"};
    field(rows, 4);
    const Pace at_default = pace_from_here("RRRRDDD");
    field(rows, 4);
    const Pace slower = pace_from_here("RRRRDDD", REPEAT_DELAY_MS + 100);
    ASSERT_TRUE(at_default.fault.empty()) << at_default.fault;
    EXPECT_EQ(at_default.turns, 1);
    // Two held runs, each waiting once for the repeat.
    EXPECT_NEAR(slower.seconds - at_default.seconds, 0.2, 1e-9);
    // Two presses, each after a reaction, and seven moves.
    EXPECT_GE(at_default.seconds, 2 * REACTION_MS / 1000.0);
    EXPECT_LE(at_default.seconds, 2 * (REACTION_MS + REPEAT_DELAY_MS) / 1000.0 + 7 * 0.06);
}

TEST(LevelPace, EveryStoredRouteLeavesAPlayerTimeToThink)
{
    // Level 16 is drawn cell by cell as given, and its countdown with it.
    constexpr int GIVEN_LEVEL = 16;
    constexpr double LEAST_SLACK = 1.5;
    constexpr uint32_t SLOWER_REPEAT_MS = 350;  // a longer key repeat must not break it
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        if (level == GIVEN_LEVEL) {
            continue;
        }
        for (uint32_t repeat_ms : {REPEAT_DELAY_MS, std::max(REPEAT_DELAY_MS, SLOWER_REPEAT_MS)}) {
            reset_state();
            const Pace pace = route_pace(level, levels[level - 1].solution, repeat_ms);
            ASSERT_TRUE(pace.fault.empty()) << "level " << level << ": " << pace.fault;
            init_maps(level);
            EXPECT_GE((MapData.time - 1) / pace.seconds, LEAST_SLACK)
                << "level " << level << " at a key repeat of " << repeat_ms << " ms: " << pace.seconds << " s";
        }
    }
}
