// Start-up, the console layer and the start screen.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "gp2x.h"
#include "sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Checks the layer under the game and the path into it: how sound blocks are filled and when the
// sound thread runs, how pad bits are folded, how start-up fails or loads its pictures, and how
// the start screen and the whole program end. Tests that need a running machine bracket their work
// with harness_start and harness_stop, and queue presses and quits by frame number before calling
// the screen. Leaving the program shows up as a ProgramExit exception or, in the death tests, as a
// real exit code.
TEST(SoundFrame, FillsExactlyCountValues)
{
    for (int count : {0, 1, 367, 368}) {
        // The block is longer than the largest count and prefilled with a non-zero pattern, so
        // both a value left unwritten and a write past count show up.
        std::vector<int16_t> block(400, 0x5555);
        gp2x_sound_frame(nullptr, block.data(), count);
        for (int i = 0; i < 400; ++i) {
            EXPECT_EQ(block[i], i < count ? 0 : 0x5555) << "count " << count << " at " << i;
        }
    }
}

// The thread hands the game a second's blocks at once, then sleeps until
// the next second; deinit wakes and stops it at once, and no block follows.
TEST(SoundThread, CallsTheGameUntilDeinitAndStopsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    constexpr long BLOCKS_PER_SECOND = 60;  // as the game starts the library
    // Read before the harness starts, because the counter may already hold blocks from an earlier
    // run.
    const long before = sound_blocks_done();
    harness_start();
    EXPECT_TRUE(script_sound_running());
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The deadline makes a thread that delivers nothing fail the test instead of hanging it.
    while (sound_blocks_done() < before + BLOCKS_PER_SECOND && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(sound_blocks_done(), before + BLOCKS_PER_SECOND) << "the first second's blocks";
    harness_stop();
    const auto stopping = Clock::now();
    EXPECT_THROW(gp2x_deinit(), ProgramExit);
    EXPECT_LT(Clock::now() - stopping, std::chrono::milliseconds(500)) << "a sleeping thread stops at once";
    EXPECT_FALSE(script_sound_running());
    const long after = sound_blocks_done();
    // This tests the running total, not the difference from before, so it also relies on earlier
    // runs having ended on whole seconds.
    EXPECT_EQ(after % BLOCKS_PER_SECOND, 0) << "whole seconds of blocks";
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(sound_blocks_done(), after);
}

TEST(PadMask, LoneDiagonalReadsAsItsNeighbours)
{
    // Only a diagonal that is the sole direction is split; Start is no direction, so it doesn't
    // prevent the split, while Down does.
    const struct { uint32_t in, out; } cases[] = {
        {PAD_UP_LEFT, PAD_UP | PAD_LEFT},
        {PAD_DOWN_LEFT, PAD_DOWN | PAD_LEFT},
        {PAD_DOWN_RIGHT, PAD_DOWN | PAD_RIGHT},
        {PAD_UP_RIGHT, PAD_UP | PAD_RIGHT},
        {PAD_UP_LEFT | PAD_START, PAD_UP | PAD_LEFT | PAD_START},  // buttons ride along
        {PAD_UP_LEFT | PAD_DOWN, PAD_UP_LEFT | PAD_DOWN},          // not alone: unchanged
        {PAD_UP_LEFT | PAD_UP_RIGHT, PAD_UP_LEFT | PAD_UP_RIGHT},
        {PAD_LEFT, PAD_LEFT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pad_fold_diagonal(c.in), c.out) << std::hex << c.in;
    }
}

TEST(StartUpDeathTest, SdlFailureSaysSoInGermanAndExitsOne)
{
    // The statement runs in a child process, so neither the changed environment nor the exit
    // reaches the other tests.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            startup();
        },
        ::testing::ExitedWithCode(1), "SDL konnte nicht initialisiert werden: .+");
}

TEST(StartUpDeathTest, VideoModeFailureExitsOneNotZero)
{
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            script_fail_video_mode(true);
            startup();
        },
        ::testing::ExitedWithCode(1), "Ich konnte kein Fenster mit der Auflösung 640\\*480 öffnen: scripted video");
}

TEST(StartUp, LoadsEveryPictureInTheDisplayFormat)
{
    harness_start();
    const std::vector<SDL_Surface**> pictures = picture_handles();
    for (SDL_Surface** handle : pictures) {
        SDL_Surface* p = *handle;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->format->BitsPerPixel, 16);
        // Two 16-bit formats can still place their colour bits differently, so the red mask is
        // compared as well as the depth.
        EXPECT_EQ(p->format->Rmask, screen->format->Rmask);
    }
    harness_stop();
}

TEST(StartScreen, EachPageNeedsItsOwnPress)
{
    harness_start();
    // Two presses in one frame end only the notice page.
    script_press(3, BTN_START);
    script_press(3, BTN_CONFIRM);
    int logo_frames = 0;
    script_on_flip([&](int) {
        if (screen_shows(0, 0, orvlogo, 0, 0, 320, 240)) {
            ++logo_frames;
        }
    });
    script_press(10, BTN_CONFIRM);
    start_screen();
    EXPECT_EQ(quit_pelk, 0);
    // Had the second press of frame 3 carried over, the logo page would have ended long before six
    // frames.
    EXPECT_GE(logo_frames, 6);
    EXPECT_EQ(script_frame(), 11);  // page 2 showed until its own press
    harness_stop();
}

TEST(WholeProgram, QuitOnTheLogoPageEndsThroughDeinit)
{
    harness_start();
    harness_stop();
    script_reset();
    script_press(1, BTN_START);
    script_quit(4);
    EXPECT_THROW(run_game(), ProgramExit);
    EXPECT_EQ(quit_pelk, 1);
    EXPECT_EQ(screen, nullptr);  // freestuff ran before the hand-over
    EXPECT_EQ(script_deinit_calls(), 1);
}
