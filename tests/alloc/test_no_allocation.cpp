// Play allocates nothing: after start-up, many frames of every screen the
// random input reaches run without a single heap allocation anywhere in the
// process (the game, SDL, the C++ library).
#include "alloc_count.h"
#include "random_play.h"

#include <gtest/gtest.h>

namespace {

constexpr long OPS = 700;

struct Source {
    uint64_t random;
    long ops;
};

// Counting starts at the first frame, once start-up is done, and stops with the input.
int counted_byte(void* p)
{
    auto& s = *static_cast<Source*>(p);
    if (s.ops == 0) {
        alloc_count_reset();
        alloc_count_arm(true);
    }
    if (++s.ops > OPS) {
        alloc_count_arm(false);
        return -1;
    }
    return without_leaving(random_input_byte(&s.random));
}

}  // namespace

TEST(NoAllocation, EveryScreenAfterStartUpAllocatesNothing)
{
    Source s{0, 0};
    seed_random_input(s.random, 5);
    PlayStats stats{};
    char failure[512];
    const bool ok = play_program(counted_byte, &s, 1000000, stats, failure, sizeof failure);
    alloc_count_arm(false);
    ASSERT_TRUE(ok) << failure;
    EXPECT_EQ(stats.restarts, 0);
    EXPECT_GE(stats.attempts, 10);
    EXPECT_GE(stats.pauses, 1);
    EXPECT_GE(stats.game_overs, 1);
    EXPECT_GE(stats.clears, 1);
    EXPECT_GE(stats.completions, 1);
    EXPECT_EQ(alloc_count(), 0) << "in " << stats.frames << " frames";
    if (alloc_count() != 0) {
        alloc_count_report();
    }
}
