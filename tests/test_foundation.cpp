// Start-up, the console layer, the text writers and the start screen.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "../src/render/render.h"
#include "gp2x.h"
#include "sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

TEST(SoundFrame, FillsExactlyCountValues)
{
    for (int count : {0, 1, 367, 368}) {
        std::vector<int16_t> block(400, 0x5555);
        gp2x_sound_frame(nullptr, block.data(), count);
        for (int i = 0; i < 400; ++i) {
            EXPECT_EQ(block[i], i < count ? 0 : 0x5555) << "count " << count << " at " << i;
        }
    }
}

TEST(SoundThread, CallsTheGameUntilDeinit)
{
    harness_start();
    EXPECT_TRUE(script_sound_running());
    const long before = sound_blocks_done();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_GT(sound_blocks_done(), before);
    harness_stop();
    EXPECT_THROW(gp2x_deinit(), ProgramExit);
    EXPECT_FALSE(script_sound_running());
    const long after = sound_blocks_done();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(sound_blocks_done(), after);
}

TEST(PadMask, LoneDiagonalReadsAsItsNeighbours)
{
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
        ::testing::ExitedWithCode(1), "Ich konnte kein Fenster mit der Aufl.sung 640.480 .ffnen: scripted");
}

TEST(StartUp, LoadsEveryPictureInTheDisplayFormat)
{
    harness_start();
    const std::vector<SDL_Surface**> pictures = picture_handles();
    EXPECT_EQ(pictures.size(), 17u);
    for (SDL_Surface** handle : pictures) {
        SDL_Surface* p = *handle;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->format->BitsPerPixel, 16);
        EXPECT_EQ(p->format->Rmask, screen->format->Rmask);
    }
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    harness_stop();
}

static bool untouched(int x, int y, int w, int h, uint16_t fill)
{
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (screen_raw(x + i, y + j) != fill) {
                return false;
            }
        }
    }
    return true;
}

class TextWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness_start();
        fill = static_cast<uint16_t>(SDL_MapRGB(screen->format, 40, 80, 120));
        SDL_FillRect(screen, nullptr, fill);
    }
    void TearDown() override { harness_stop(); }
    uint16_t fill = 0;
};

TEST_F(TextWriters, SmallFontAdvancesEightSkipsSpacesAndDrawsLowerCaseAsCapitals)
{
    put_text1(screen, 10, 20, " a1!~Z");
    EXPECT_TRUE(untouched(10, 20, 8, 8, fill));        // leading space draws nothing
    EXPECT_TRUE(screen_shows_small_glyph(18, 20, 10));           // 'a' as 'A'
    EXPECT_TRUE(screen_shows_small_glyph(26, 20, 1));            // '1'
    EXPECT_TRUE(screen_shows_small_glyph(34, 20, 36));           // '!'
    EXPECT_TRUE(untouched(42, 20, 16, 8, fill));       // nothing after the '~'
}

TEST_F(TextWriters, SmallFontStopsAtNulBeforeAnyTilde)
{
    const char text[] = {'A', '\0', 'B', '~', '\0'};
    put_text1(screen, 0, 0, text);
    EXPECT_TRUE(screen_shows_small_glyph(0, 0, 10));
    EXPECT_TRUE(untouched(8, 0, 8, 8, fill));
}

TEST_F(TextWriters, SmallFontMapsPunctuationToItsCells)
{
    const struct { char c; int cell; } cases[] = {
        {',', 37}, {'.', 38}, {'+', 39}, {'-', 40}, {'&', 41}, {'?', 42}, {'*', 43}, {'/', 47},
    };
    for (const auto& c : cases) {
        const char text[] = {c.c, '~', '\0'};
        SDL_FillRect(screen, nullptr, fill);
        put_text1(screen, 100, 100, text);
        EXPECT_TRUE(screen_shows_small_glyph(100, 100, c.cell)) << c.c;
    }
}

TEST_F(TextWriters, LargeFontAdvancesSixteenAndDrawsNoLowerCase)
{
    put_text(screen, 20, 30, "aZ");
    EXPECT_TRUE(untouched(20, 30, 16, 24, fill));  // 'a' has no glyph, the pen still moves
    EXPECT_TRUE(screen_shows_keyed(36, 30, font_1, 0, ('Z' - 32) * 24, 14, 24));
    EXPECT_TRUE(untouched(50, 30, 2, 24, fill));  // the font is 14 wide: 2 columns stay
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

TEST(FrameWait, LastsItsTimeAcrossTheClocksWrap)
{
    for (uint32_t start : {0u, 0xFFFFFFFFu - 59, 0xFFFFFFFFu - 30, 0xFFFFFFFFu}) {
        script_reset();
        script_set_clock(start);
        wait_since(SDL_GetTicks(), 60);
        EXPECT_EQ(script_clock() - start, 60u) << "from " << start;
    }
}
