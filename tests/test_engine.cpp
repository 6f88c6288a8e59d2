// The level engine's rules, step by step on small fixture fields, and whole
// attempts through the real screens.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/game/screens.h"
#include "../src/map_data.h"
#include "gp2x.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Loads a fixture field (rows from row 1, columns from column 1) and puts an
// idle figure on its start with a fresh player.
void field(std::initializer_list<const char*> rows)
{
    reset_state();
    LevelLayout layout{};
    int i = 0;
    for (const char* row : rows) {
        layout.rows[i++] = row;
    }
    layout.solution = "";
    load_layout(&layout);
    attempt_reset();
    Player = PlayerRecord{0, 3, 0};
}

// Runs moving frames until the figure is idle again; returns how many.
int slide()
{
    int frames = 0;
    while (move_state != IDLE && frames < 1000) {
        play_step(0);
        ++frames;
    }
    return frames;
}

// One idle frame with the pad held, then the slide it may have begun.
void step(uint32_t pad)
{
    play_step(pad);
    slide();
}

const Cell& at(int col, int row)
{
    return Map[row][col];
}

}  // namespace

TEST(Input, ChoosesOneDirectionBySidewaysFirstThenUpThenLeft)
{
    const struct { uint32_t pad; int dir; } cases[] = {
        {PAD_UP, MOVE_UP},
        {PAD_UP | PAD_DOWN, MOVE_UP},
        {PAD_DOWN, MOVE_DOWN},
        {PAD_LEFT | PAD_RIGHT, MOVE_LEFT},
        {PAD_UP | PAD_LEFT, MOVE_LEFT},
        {PAD_DOWN | PAD_RIGHT, MOVE_RIGHT},
        {PAD_UP | PAD_DOWN | PAD_RIGHT, MOVE_RIGHT},
        {PAD_START | PAD_BUTTON_13, IDLE},
        {0, IDLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_direction(c.pad), c.dir) << std::hex << c.pad;
    }
}

TEST(Input, AllowedMovesFollowTheFromAndToKinds)
{
    const struct { const char* what; int from, to, dir; bool allowed; } cases[] = {
        {"solid to single", KIND_SOLID, KIND_SINGLE, MOVE_UP, true},
        {"a hole is never refused", KIND_SOLID, KIND_HOLE, MOVE_LEFT, true},
        {"vertical refuses side entry", KIND_SOLID, KIND_VERT, MOVE_RIGHT, false},
        {"vertical can be entered from below", KIND_SOLID, KIND_VERT, MOVE_UP, true},
        {"can't leave vertical sideways", KIND_VERT, KIND_SOLID, MOVE_LEFT, false},
        {"vertical is left downwards", KIND_VERT, KIND_SOLID, MOVE_DOWN, true},
        {"horizontal refuses entry from above", KIND_SOLID, KIND_HORIZ, MOVE_DOWN, false},
        {"horizontal can be entered sideways", KIND_SOLID, KIND_HORIZ, MOVE_LEFT, true},
        {"can't leave horizontal upwards", KIND_HORIZ, KIND_SOLID, MOVE_UP, false},
        {"horizontal is left sideways", KIND_HORIZ, KIND_SOLID, MOVE_RIGHT, true},
        {"up arrow lets up", KIND_UP, KIND_SOLID, MOVE_UP, true},
        {"up arrow not down", KIND_UP, KIND_SOLID, MOVE_DOWN, false},
        {"down arrow not left", KIND_DOWN, KIND_SOLID, MOVE_LEFT, false},
        {"left arrow lets left", KIND_LEFT, KIND_SOLID, MOVE_LEFT, true},
        {"left arrow not right", KIND_LEFT, KIND_SOLID, MOVE_RIGHT, false},
        {"right arrow not up", KIND_RIGHT, KIND_SOLID, MOVE_UP, false},
        {"teleporter pad moves like solid", KIND_TELE, KIND_DOUBLE, MOVE_DOWN, true},
        {"from a hole only sideways", KIND_HOLE, KIND_SOLID, MOVE_UP, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(move_allowed(c.from, c.to, c.dir), c.allowed) << c.what;
    }
}

TEST(Input, RefusedChoiceKeepsTheFigureStillThoughAnotherWayIsOpen)
{
    field({
        ".1..",
        "4S..",
    });
    play_step(PAD_UP | PAD_LEFT);  // left wins and is refused; up is not tried
    EXPECT_EQ(move_state, IDLE);
    EXPECT_EQ(fig_col, 2);
    EXPECT_EQ(fig_row, 2);
}

TEST(Input, TheKeyPressedFirstMovesFirstAndTheSameFrameGoesSidewaysFirst)
{
    // Frames 10 ms apart, both keys held from the second key's frame on;
    // the first two moves begun.
    const struct {
        const char* what;
        uint32_t first, then;  // pad on frame 0, and from frame 1 on
        int moves[2];
    } cases[] = {
        {"up a frame before left: up, then left as a new press", PAD_UP, PAD_UP | PAD_LEFT, {MOVE_UP, MOVE_LEFT}},
        {"down a frame before up", PAD_DOWN, PAD_DOWN | PAD_UP, {MOVE_DOWN, MOVE_UP}},
        {"left a frame before up: left, and held left repeats", PAD_LEFT, PAD_LEFT | PAD_UP, {MOVE_LEFT, MOVE_LEFT}},
        {"right a frame before left", PAD_RIGHT, PAD_RIGHT | PAD_LEFT, {MOVE_RIGHT, MOVE_LEFT}},
        {"up and left in the same frame: sideways", PAD_UP | PAD_LEFT, PAD_UP | PAD_LEFT, {MOVE_LEFT, MOVE_LEFT}},
        {"up and down in the same frame: up", PAD_UP | PAD_DOWN, PAD_UP | PAD_DOWN, {MOVE_UP, MOVE_UP}},
    };
    for (const auto& c : cases) {
        field({
            "33333",
            "33333",
            "33S33",
            "33333",
            "33333",
        });
        std::vector<int> begun;
        for (int frame = 0; frame < 60 && begun.size() < 2; ++frame) {
            const bool idle = move_state == IDLE;
            const uint32_t pad = frame == 0 ? c.first : c.then;
            play_step(repeat_step(pad, 1000 + 10 * static_cast<uint32_t>(frame)));
            if (idle && move_state != IDLE) {
                begun.push_back(move_state);
            }
        }
        EXPECT_EQ(begun, std::vector<int>(c.moves, c.moves + 2)) << c.what;
    }
}

TEST(Moves, SlideSixteenPixelsInFiveFramesAndLandOnTheCorner)
{
    field({"S3"});
    play_step(PAD_RIGHT);
    EXPECT_EQ(move_state, MOVE_RIGHT);
    EXPECT_EQ(fig_col, 2);          // the cell is the destination at once
    EXPECT_EQ(px, cell_x(1));       // the sprite waits a frame
    EXPECT_EQ(slide(), SLIDE_FRAMES);
    EXPECT_EQ(px, cell_x(2));
    EXPECT_EQ(py, cell_y(1));
}

TEST(Crumbling, SingleTileBecomesAHoleAsTheFigureStepsOff)
{
    field({"S13"});
    step(PAD_RIGHT);
    EXPECT_EQ(at(2, 1).counter, 1);
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);
    play_step(PAD_RIGHT);  // the tile goes in the frame the move begins
    EXPECT_EQ(at(2, 1).kind, KIND_HOLE);
    EXPECT_EQ(at(2, 1).tile_col, HOLE_COL);
    EXPECT_EQ(at(2, 1).tile_row, HOLE_ROW);
    EXPECT_EQ(at(2, 1).counter, 0);
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(Player.score, 1);
}

TEST(Crumbling, DoubleTileTurnsSingleForTwoPointsThenVanishesForOne)
{
    field({"S23"});
    step(PAD_RIGHT);
    step(PAD_RIGHT);
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);
    EXPECT_EQ(at(2, 1).tile_col, 1);
    EXPECT_EQ(at(2, 1).tile_row, 1);
    EXPECT_EQ(at(2, 1).counter, 0);
    EXPECT_EQ(MapData.tiles_left, 1);  // a double counts once
    EXPECT_EQ(Player.score, 2);
    step(PAD_LEFT);
    step(PAD_LEFT);
    EXPECT_EQ(at(2, 1).kind, KIND_HOLE);
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(Player.score, 3);
}

TEST(Crumbling, PointsAreAddedOnlyWhileTheScoreIsAtMostTheCap)
{
    const struct { int before, after; } cases[] = {
        {99998, 100000},
        {99999, 100001},  // the test comes before the addition
        {100000, 100000},
    };
    for (const auto& c : cases) {
        field({"S23"});
        Player.score = c.before;
        step(PAD_RIGHT);
        step(PAD_RIGHT);
        EXPECT_EQ(Player.score, c.after) << c.before;
    }
}

TEST(StandingTimer, SingleTileCrumblesUnderTheFigureAfterFiftyFramesForNoPoints)
{
    field({"S1"});
    step(PAD_RIGHT);
    for (int i = 0; i < STAND_FRAMES - 1; ++i) {
        play_step(0);
    }
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);
    play_step(0);
    EXPECT_EQ(at(2, 1).kind, KIND_HOLE);
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(Player.score, 0);
    // The last tile went under the figure: a fall, not a clear.
    EXPECT_EQ(attempt_outcome(), OUTCOME_FELL);
}

TEST(StandingTimer, DoubleTurnedSingleByStandingSurvivesTheStepOff)
{
    field({"S23"});
    step(PAD_RIGHT);
    for (int i = 0; i < STAND_FRAMES; ++i) {
        play_step(0);
    }
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);
    EXPECT_EQ(at(2, 1).counter, 0);
    EXPECT_EQ(stand_timer, 0);
    step(PAD_RIGHT);
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);  // counter was 0: not a crossing
    EXPECT_EQ(Player.score, 0);
    EXPECT_EQ(MapData.tiles_left, 1);
}

TEST(StandingTimer, DoubleTurnedSingleVanishesAfterAFurtherFiftyFrames)
{
    field({"S2"});
    step(PAD_RIGHT);
    for (int i = 0; i < STAND_FRAMES; ++i) {
        play_step(0);
    }
    ASSERT_EQ(at(2, 1).kind, KIND_SINGLE);
    for (int i = 0; i < STAND_FRAMES; ++i) {
        play_step(0);
    }
    EXPECT_EQ(at(2, 1).kind, KIND_SINGLE);
    play_step(0);
    EXPECT_EQ(at(2, 1).kind, KIND_HOLE);
    EXPECT_EQ(attempt_outcome(), OUTCOME_FELL);
}

TEST(Teleporters, ArrivingOnEitherSendsTheFigureToTheOtherOnce)
{
    // First pad (2,1) -> second pad (2,3).
    field({
        "3T1S",
        "....",
        "1T13",
    });
    EXPECT_EQ(MapData.tele1_x, 2);
    EXPECT_EQ(MapData.tele2_y, 3);
    step(PAD_LEFT);   // onto (3,1)
    step(PAD_LEFT);   // onto the first pad
    EXPECT_EQ(fig_col, 2);
    EXPECT_EQ(fig_row, 3);
    EXPECT_EQ(px, cell_x(2));
    EXPECT_EQ(py, cell_y(3));
    EXPECT_EQ(teleported, 1);
    EXPECT_EQ(at(1, 3).counter, 0);  // nothing stepped on by the jump
    step(PAD_RIGHT);  // onto (3,3)
    step(PAD_LEFT);   // back onto the second pad: sent to the first
    EXPECT_EQ(fig_col, 2);
    EXPECT_EQ(fig_row, 1);
    EXPECT_EQ(py, cell_y(1));
}

TEST(Arrows, PushWithoutChecksOneCellEveryFiveFrames)
{
    const struct { const char* what; std::initializer_list<const char*> rows; int col, row, kind; } cases[] = {
        {"into a hole", {"S9."}, 3, 1, KIND_HOLE},
        {"into the border ring", {"S9"}, 3, 1, KIND_HOLE},
        {"sideways onto a vertical tile", {"S94"}, 3, 1, KIND_VERT},
        {"down onto a horizontal tile", {"S", "7", "5"}, 1, 3, KIND_HORIZ},
    };
    for (const auto& c : cases) {
        field(c.rows);
        const uint32_t pad = Map[1][2].kind == KIND_RIGHT ? PAD_RIGHT : PAD_DOWN;
        play_step(pad);
        // Five frames onto the arrow, five more pushed on, without an idle frame between.
        EXPECT_EQ(slide(), 2 * SLIDE_FRAMES) << c.what;
        EXPECT_EQ(fig_col, c.col) << c.what;
        EXPECT_EQ(fig_row, c.row) << c.what;
        EXPECT_EQ(at(c.col, c.row).kind, c.kind) << c.what;
    }
}

TEST(Arrows, APushOntoACrumblingTileCountsAsSteppingOnIt)
{
    field({"S913"});
    play_step(PAD_RIGHT);
    slide();
    EXPECT_EQ(fig_col, 3);
    EXPECT_EQ(at(3, 1).counter, 1);
    step(PAD_RIGHT);
    EXPECT_EQ(at(3, 1).kind, KIND_HOLE);
    EXPECT_EQ(Player.score, 1);
}

TEST(EndTests, FallComesBeforeClearAndWaitsUntilIdle)
{
    // Stepping off the last tile onto a hole: the tile is gone, but the figure falls.
    field({"S1."});
    step(PAD_RIGHT);
    play_step(PAD_RIGHT);
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(attempt_outcome(), OUTCOME_NONE);  // still moving
    slide();
    EXPECT_EQ(attempt_outcome(), OUTCOME_FELL);
}

TEST(EndTests, ClearBeatsTimeUpAndTimeUpNeedsZero)
{
    field({"S13"});
    step(PAD_RIGHT);
    MapData.time = 0;
    EXPECT_EQ(attempt_outcome(), OUTCOME_TIME_UP);
    MapData.time = 1;
    EXPECT_EQ(attempt_outcome(), OUTCOME_NONE);
    MapData.time = 0;
    step(PAD_RIGHT);
    EXPECT_EQ(attempt_outcome(), OUTCOME_DONE);
}

TEST(Countdown, FirstFrameTakesASecondThenEachNewSecondOne)
{
    field({"S1"});
    MapData.time = 20;
    countdown_step(0);  // the marker starts at 0, but the tick counter is ahead of it below
    EXPECT_EQ(MapData.time, 20);
    countdown_step(5300);
    EXPECT_EQ(MapData.time, 19);
    countdown_step(5990);
    EXPECT_EQ(MapData.time, 19);
    countdown_step(6000);
    EXPECT_EQ(MapData.time, 18);
}

TEST(Countdown, StopsAtZeroSoTimeUpFiresAfterALongArrowChain)
{
    // A chain of right arrows runs past the end of the countdown.
    field({"S999999999999999999" "3", "1"});
    MapData.time = 1;
    uint32_t ticks = 1500;  // the first frame's second takes the last one
    countdown_step(ticks);
    play_step(PAD_RIGHT);
    int frames = 0;
    while (move_state != IDLE) {
        ticks += 10;
        countdown_step(ticks);
        play_step(0);
        ++frames;
        EXPECT_GE(MapData.time, 0);
    }
    EXPECT_GT(ticks, 2000u);  // a further second passed on the way
    EXPECT_EQ(MapData.time, 0);
    EXPECT_EQ(attempt_outcome(), OUTCOME_TIME_UP);
}

namespace {

// Frames at which the real engine loop began a move on a corridor of solid
// tiles, counted from its first play frame, for pad holds and taps given in
// the same count (negative frames belong to the level-start banner).
struct Span {
    int first, last;
};
std::vector<int> moves_begun(const std::vector<Span>& holds, const std::vector<int>& taps, int frames)
{
    harness_start();
    field({"S3333333333333333333", "1"});
    constexpr int FIRST_PLAY_FRAME = 2;  // the banner takes the press of frame 1
    script_press(1, BTN_START);
    for (const Span& h : holds) {
        script_hold(FIRST_PLAY_FRAME + h.first, FIRST_PLAY_FRAME + h.last, PAD_RIGHT);
    }
    for (int t : taps) {
        script_tap(FIRST_PLAY_FRAME + t, 6);  // Right
    }
    std::vector<int> begun;
    script_on_flip([&](int frame) {
        // A move begun in the frame just shown has not slid yet.
        if (move_state != IDLE && step_count == 0) {
            begun.push_back(frame - 1 - FIRST_PLAY_FRAME);
        }
        if (frame == FIRST_PLAY_FRAME + frames) {
            script_quit(frame);
        }
    });
    engine();
    EXPECT_EQ(fig_col, 1 + static_cast<int>(begun.size()));
    harness_stop();
    return begun;
}

}  // namespace

TEST(Repeat, APressMovesOneCellAndAHeldDirectionRepeatsOnlyAfterTheDelay)
{
    // Play frames last 10 ms of the scripted clock, so the delay is 32 frames;
    // a move takes 6 frames (the idle frame that begins it, then 5 of sliding).
    constexpr int DELAY = static_cast<int>(REPEAT_DELAY_MS) / ENGINE_FRAME_MS;
    const struct {
        const char* what;
        std::vector<Span> holds;
        std::vector<int> taps;
        std::vector<int> begun;
    } cases[] = {
        {"a press of 100 ms", {{0, 9}}, {}, {0}},
        {"a press of 150 ms", {{0, 14}}, {}, {0}},
        {"held just short of the delay", {{0, DELAY - 1}}, {}, {0}},
        {"a press of 250 ms", {{0, 24}}, {}, {0}},
        {"held past the delay: again after it, then every move",
         {{0, DELAY + 19}}, {}, {0, DELAY, DELAY + 6, DELAY + 12, DELAY + 18}},
        {"let go and pressed again moves at once", {{0, 9}, {12, 14}}, {}, {0, 12}},
        {"a press during a slide begins when the slide ends", {{0, 0}, {3, 9}}, {}, {0, 6}},
        {"a press let go during a slide is not kept", {{0, 0}, {3, 4}}, {}, {0}},
        {"held from the level-start banner on counts as a new press", {{-2, 5}}, {}, {0}},
        {"a tap let go before the read moves one cell", {}, {10}, {10}},
        {"a tap on the level-start banner is not held in play", {}, {-1}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moves_begun(c.holds, c.taps, DELAY + 40), c.begun) << c.what;
    }
}
