// What draw_map, the text writers and the status bar put on screen, pixel by pixel.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/map_data.h"
#include "../src/render/render.h"

#include <gtest/gtest.h>

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness_start();
        fill = static_cast<uint16_t>(SDL_MapRGB(screen->format, 90, 10, 200));
        SDL_FillRect(screen, nullptr, fill);
    }
    void TearDown() override { harness_stop(); }
    uint16_t fill = 0;
};

// The text writers' tests share the screen filled with one colour.
using TextWriters = Frame;

bool untouched(int x, int y, int w, int h, uint16_t fill)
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

// Checks a run of small-font digits starting at x.
void expect_digits(int x, int y, const char* digits)
{
    for (int i = 0; digits[i] != '\0'; ++i) {
        const int cell = digits[i] - '0';
        EXPECT_TRUE(screen_shows_small_glyph(x + 8 * i, y, cell)) << "'" << digits[i] << "' at x " << x + 8 * i;
    }
}

}  // namespace

TEST_F(Frame, DifficultyPicksTheSheetAndTheLevelPicksTheBand)
{
    const struct { int level, diff, band_y; } cases[] = {
        {1, 1, 0}, {1, 2, 0}, {16, 1, 0}, {17, 1, 48}, {32, 2, 48},
    };
    for (const auto& c : cases) {
        init_maps(1);  // the same layout for every case: only the band and sheet change
        curr_map = c.level;
        diff = c.diff;
        draw_map(screen);
        SDL_Surface* sheet = c.diff == 1 ? tiles1 : tiles2;
        // Level 1's solid tile at (3,6) and single tile at (4,6).
        EXPECT_TRUE(screen_shows(cell_x(3), cell_y(6), sheet, 32, c.band_y, 16, 16)) << c.level << "/" << c.diff;
        EXPECT_TRUE(screen_shows(cell_x(4), cell_y(6), sheet, 0, c.band_y, 16, 16)) << c.level << "/" << c.diff;
    }
    // The two sheets really differ where the shapes are (solid versus outlined).
    for (int cell = 3; cell < 10; ++cell) {  // vertical tile to teleporter pad
        const int sx = (cell % 5) * 16;
        const int sy = (cell / 5) * 16;
        bool differs = false;
        for (int j = 0; j < 16 && !differs; ++j) {
            for (int i = 0; i < 16 && !differs; ++i) {
                differs = surface_raw(tiles1, sx + i, sy + j) != surface_raw(tiles2, sx + i, sy + j);
            }
        }
        EXPECT_TRUE(differs) << "sheet cell " << cell;
    }
}

TEST_F(Frame, HolesShowTheLevelsBackgroundCellInTheAttemptsRow)
{
    for (int row = 0; row < 4; ++row) {
        for (int level : {1, 32}) {
            init_maps(1);
            curr_map = level;
            r = row;
            draw_map(screen);
            EXPECT_TRUE(screen_shows(cell_x(1), cell_y(1), tiles_back, (level - 1) * 16, row * 16, 16, 16))
                << level << " row " << row;
        }
    }
    // A tile that has just crumbled shows the background, not its picture pair.
    init_maps(1);
    curr_map = 1;
    Map[6][4].kind = KIND_HOLE;
    draw_map(screen);
    EXPECT_TRUE(screen_shows(cell_x(4), cell_y(6), tiles_back, 0, r * 16, 16, 16));
}

TEST_F(Frame, DrawMapTouchesOnlyThePlayArea)
{
    init_maps(16);
    curr_map = 16;
    draw_map(screen);
    for (int x = 0; x < 320; x += 7) {
        for (int y = 0; y < 48; y += 5) {
            ASSERT_EQ(screen_raw(x, y), fill) << x << "," << y;
        }
    }
}

TEST_F(Frame, DrawPicCopiesTheSourceSizeAndNothingOutsideThePicture)
{
    drawPic(screen, 10, 10, 100, 100, tiles1, 0, 0, 16, 16);  // w and h do not scale
    EXPECT_TRUE(screen_shows(10, 10, tiles1, 0, 0, 16, 16));
    EXPECT_EQ(screen_raw(26, 10), fill);
    EXPECT_EQ(screen_raw(10, 26), fill);
    drawPic(screen, 50, 50, 16, 16, tiles1, 200, 200, 16, 16);  // wholly outside: nothing
    EXPECT_EQ(screen_raw(50, 50), fill);
}

TEST_F(Frame, StatusBarReadsTheNumbersInTheirPlaces)
{
    const struct {
        int level, time, score, lives;
        const char *level_text, *time_text, *score_text, *lives_text;
    } cases[] = {
        {1, 20, 0, 3, "01", "20", "00000", "03"},
        // The score can pass 99999 by one double tile (six digits, ending at
        // x 245); lives reach 35 at most, after 32 levels without a fall.
        {32, 99, 100001, 35, "32", "99", "100001", "35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SDL_FillRect(screen, nullptr, fill);
        curr_map = c.level;
        MapData.time = c.time;
        Player = PlayerRecord{c.score, c.lives, 0};
        show_text();
        expect_digits(150 + 72, 6, c.level_text);  // nine characters into "LEVEL    01"
        expect_digits(250 + 48, 6, c.time_text);
        expect_digits(150 + 48, 20, c.score_text);
        expect_digits(250 + 48, 20, c.lives_text);
        EXPECT_TRUE(screen_shows_small_glyph(150, 6, 10 + ('L' - 'A')));
        EXPECT_TRUE(screen_shows_small_glyph(250, 20, 10 + ('L' - 'A')));
    }
}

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

