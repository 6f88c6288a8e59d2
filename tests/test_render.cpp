// What draw_map and the status bar put on screen, pixel by pixel.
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

constexpr int MINUS = 40;

// Checks a run of small-font digits (or '-') starting at x.
void expect_digits(int x, int y, const char* digits)
{
    for (int i = 0; digits[i] != '\0'; ++i) {
        const int cell = digits[i] == '-' ? MINUS : digits[i] - '0';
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

TEST_F(Frame, StatusBarForLevelOneReadsTheNumbersInTheirPlaces)
{
    curr_map = 1;
    MapData.time = 20;
    Player = PlayerRecord{0, 3, 0};
    show_text();
    expect_digits(150 + 72, 6, "01");   // nine characters into "LEVEL    01"
    expect_digits(250 + 48, 6, "20");
    expect_digits(150 + 48, 20, "00000");
    expect_digits(250 + 48, 20, "03");
    EXPECT_TRUE(screen_shows_small_glyph(150, 6, 10 + ('L' - 'A')));
    EXPECT_TRUE(screen_shows_small_glyph(250, 20, 10 + ('L' - 'A')));
}

TEST_F(Frame, StatusBarShowsOddValuesAsTheyAre)
{
    curr_map = 32;
    MapData.time = -1;
    Player = PlayerRecord{100001, 100, 0};
    show_text();
    expect_digits(222, 6, "32");
    expect_digits(298, 6, "-1");
    expect_digits(198, 20, "100001");  // six digits, ending at x 245
    expect_digits(298, 20, "100");     // the last digit cut at the screen edge
}
