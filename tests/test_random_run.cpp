// The random-input run: it reaches deep states, and it catches a broken model.
#include "random_play.h"

#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/map_data.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(RandomRun, PlaysThroughScreensAndKeepsEveryInvariant)
{
    uint64_t random = 0;
    seed_random_input(random, 7);
    PlayStats stats{};
    char failure[512];
    const bool ok = play_program(random_input_byte, &random, 20000, stats, failure, sizeof failure);
    EXPECT_TRUE(ok) << failure;
    EXPECT_EQ(stats.frames, 20000);
    EXPECT_GE(stats.attempts, 10);
    EXPECT_GE(stats.clears, 1);
    EXPECT_GE(stats.game_overs, 1);
    EXPECT_GE(stats.pauses, 1);
    EXPECT_GE(stats.deepest_level, 17);  // a password or the solutions took it to the second half
}

TEST(RandomRun, ModelCheckFindsEachKindOfDamage)
{
    const struct {
        const char* what;
        void (*damage)();
    } cases[] = {
        {"border ring", [] { Map[0][5].kind = KIND_SOLID; }},
        {"tiles_left", [] { ++MapData.tiles_left; }},
        {"picture pair", [] { Map[6][3].tile_col = 1; }},  // a solid tile with the single's column
        {"counter", [] { Map[6][3].counter = 1; }},          // on a solid tile
        {"counter away from the figure", [] { Map[6][4].counter = 1; }},
        {"sprite", [] { px += 1; }},
        {"curr_map", [] { curr_map = 33; }},
        {"time", [] { MapData.time = -1; }},
    };
    for (const auto& c : cases) {
        reset_state();
        init_maps(1);
        attempt_reset();
        ASSERT_EQ(model_fault(), nullptr) << model_fault();
        c.damage();
        EXPECT_NE(model_fault(), nullptr) << c.what;
    }
    reset_state();
}

namespace {

// Random input that changes the player record behind the game's back once
// the run is deep enough, to see that the rule check notices.
struct Tamper {
    uint64_t random;
    long bytes;
    void (*change)();
};

int tampering_byte(void* p)
{
    auto& t = *static_cast<Tamper*>(p);
    if (++t.bytes == 60) {
        t.change();
    }
    return random_input_byte(&t.random);
}

}  // namespace

TEST(RandomRun, RuleCheckCatchesScoreAndLivesChangedOutsideTheRules)
{
    const struct {
        const char* what;
        void (*change)();
        const char* message;
    } cases[] = {
        {"five points from nowhere", [] { Player.score += 5; }, "score"},
        {"a life from nowhere", [] { Player.lives += 1; }, "life"},
        {"two lives lost at once", [] { Player.lives -= 2; }, "lives"},
    };
    for (const auto& c : cases) {
        Tamper t{0, 0, c.change};
        seed_random_input(t.random, 3);
        PlayStats stats{};
        char failure[512];
        EXPECT_FALSE(play_program(tampering_byte, &t, 100000, stats, failure, sizeof failure)) << c.what;
        EXPECT_NE(std::strstr(failure, c.message), nullptr) << c.what << ": " << failure;
    }
}
