// The two fonts: the large shaded one (8-bit, black key) and the small
// white one with its shadow (cyan key).
#include "art.h"

#include <cmath>
#include <string>

namespace {

constexpr int BIG_W = 14;       // large font cell
constexpr int BIG_H = 24;
constexpr int BIG_CELLS = 59;   // codes 32..90
constexpr int BIG_SS = 8;
constexpr double CAP_TOP = 2;   // rows of the capitals in a cell
constexpr double BASELINE = 21.5;
constexpr double BODY_MAX_W = 11.2;
constexpr double CELL_FLOOR = 22.8;  // lowest ink row, leaving room for the outline
constexpr double NARROW = 0.76;  // horizontal squeeze of the large letters

constexpr int SMALL = 8;        // small font cell
constexpr int SMALL_CELLS = 60;
const Rgb CYAN = key_rgb(KEY_CYAN);

// The characters that get ink. The other codes from 32 to 90 still take a cell in the sheet but
// leave it blank.
const char* const BIG_GLYPHS = "!+,.0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// y is a row in the cell: 11.75 lies halfway from cap top to baseline and gives the middle colour.
// Rows above or below take the end colours, because ramp() limits t.
Rgb big_shade(double y)
{
    float t = static_cast<float>((y - CAP_TOP) / (BASELINE - CAP_TOP));
    return ramp({rgb(255, 226, 238), rgb(248, 160, 206), rgb(214, 82, 178), rgb(140, 30, 140), rgb(84, 14, 100)}, t);
}

// Scales one letter's outline to fit the cell, centres it and has it drawn with outline, shadow
// and bevel. Everything is measured in final cell pixels.
Image big_glyph(char ch)
{
    const Rgb outline = {52, 8, 64};
    Canvas c = make_canvas(BIG_W, BIG_H, BIG_SS, outline);
    // Returning a finished blank cell keeps the position of a code in the sheet a plain multiple
    // of its number.
    if (std::string(BIG_GLYPHS).find(ch) == std::string::npos) {
        return finish_keyed(c, rgb(0, 0, 0));
    }
    const double cap = 0.729;  // capital height of the font, in ems
    // 19.5 rows divided by 0.729 gives a size of about 26.7, at which capitals reach exactly from
    // CAP_TOP to BASELINE.
    double size = (BASELINE - CAP_TOP) / cap;
    Path p = text_path(SANS_COND_BOLD, std::string(1, ch), size, 0, BASELINE);
    double x0, y0, x1, y1;
    bounds(p, x0, y0, x1, y1);
    // A letter 10 wide takes the usual squeeze and becomes 7.6 wide. One 20 wide would exceed the
    // limit, so it gets 0.56 and ends at 11.2.
    double sx = std::min(NARROW, BODY_MAX_W / (x1 - x0));
    double mid = (x0 + x1) / 2;
    // Tails below the baseline (Q) are pulled up into the cell.
    double sy = y1 > CELL_FLOOR ? (CELL_FLOOR - y0) / (y1 - y0) : 1;
    // Horizontally the middle of the letter moves to the middle of the cell. Vertically the top
    // stays where it is and the rest is squeezed: a letter from 2 to 26 gets a factor of about
    // 0.867, which puts its lowest point at 22.8. The whole letter shrinks, not just its tail.
    p = transform(p, Affine{sx, 0, BIG_W / 2.0 - mid * sx, 0, sy, y0 - y0 * sy});
    LetterStyle s;
    s.outline = outline;
    s.outline_width = 1.1;
    s.shadow = outline;
    s.shadow_dx = 0.6;
    s.shadow_dy = 0.6;
    s.bevel_width = 1.6;
    s.fill = [](double, double y, float nx, float ny, float nz, float) {
        // Negative nx and ny, towards the upper left, raise the light. The vector (0, 0, 1) gives
        // about 0.98, and one pointing away falls to the floor of 0.72.
        float light = 0.72f + 0.45f * std::max(0.0f, -0.55f * nx - 0.6f * ny + 0.58f * nz);
        Rgb col = scale(big_shade(y), std::min(1.12f, light));
        // The factor can reach 1.12, which would lift the palest shade above 255.
        return rgb(std::min(255.0f, col.r), std::min(255.0f, col.g), std::min(255.0f, col.b));
    };
    draw_letters(c, p, s);
    return finish_keyed(c, rgb(0, 0, 0));
}

// Small glyphs, 7 rows each; '#' is a white pixel. Width up to 7.
struct SmallGlyph {
    // Position in the strip. Digits use their own value and letters 10 to 35, and label() in
    // main.cpp computes its cells from the same order.
    int cell;
    // Rows may be 5 or 7 characters long, since the drawing code checks the length of each string.
    const char* rows[7];
};

// Cell numbers need not be continuous: 45 and those from 48 on have no entry and stay plain key
// colour in the sheet.
const SmallGlyph SMALL_GLYPHS[] = {
    {0, {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {1, {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {2, {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"}},
    {3, {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {4, {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {5, {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {6, {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {7, {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {8, {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {9, {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {10, {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {11, {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {12, {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {13, {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {14, {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {15, {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {16, {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {17, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {18, {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {19, {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {20, {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {21, {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {22, {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {23, {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {24, {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {25, {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {26, {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {27, {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {28, {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {29, {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {30, {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {31, {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {32, {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {33, {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {34, {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {35, {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {36, {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},  // !
    {37, {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},  // ,
    {38, {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},  // .
    {39, {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},  // +
    {40, {".....", ".....", ".....", "#####", ".....", ".....", "....."}},  // -
    {41, {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}},  // &
    {42, {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},  // ?
    {43, {".....", "...#.", "..##.", ".###.", "..##.", "...#.", "....."}},  // arrowhead
    {44, {"..#..", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "..#.."}},  // ornament
    {46, {"..###..", ".#...#.", "#.###.#", "#.#...#", "#.###.#", ".#...#.", "..###.."}},
    {47, {"#####", "#####", ".###.", "..#..", "..#..", "..#..", ".###."}},  // goblet
};

}  // namespace

// Stacks the cells in one column, so code 65 is cell 33 and starts at row 792. The sheet is 14 by
// 1416 pixels.
std::vector<uint8_t> picture_font_1()
{
    Image sheet = make_image(BIG_W, BIG_H * BIG_CELLS, rgb(0, 0, 0));
    for (int k = 0; k < BIG_CELLS; ++k) {
        Image g = big_glyph(static_cast<char>(32 + k));
        for (int y = 0; y < BIG_H; ++y) {
            for (int x = 0; x < BIG_W; ++x) {
                at(sheet, x, k * BIG_H + y) = at(g, x, y);
            }
        }
    }
    // Entry 0 is the black key; the glyph colours share the other 255.
    std::vector<bool> use(sheet.px.size());
    // Blank pixels are recognised by being exactly 0 in all three channels. They are left out so
    // that the large black area takes no share of the palette.
    for (size_t i = 0; i < use.size(); ++i) {
        const Rgb& p = sheet.px[i];
        use[i] = p.r != 0 || p.g != 0 || p.b != 0;
    }
    std::vector<Rgb8> palette = {{0, 0, 0}};
    std::vector<uint8_t> index;
    // Starting at 1 keeps glyph pixels off entry 0. A very dark outline pixel could otherwise be
    // matched to the key and turn into a hole.
    quantize(sheet, use, 1, 255, palette, index);
    // The file format has a fixed table of 256 entries, whose size decides where the pixels begin:
    // 54 + 256 * 4 = 1078. Repeating the last colour fills it when fewer were needed.
    while (palette.size() < 256) {
        palette.push_back(palette.back());
    }
    return bmp8(sheet.w, sheet.h, index, palette);
}

// Lays the cells side by side in a strip 480 pixels wide and 8 high, white letters over a shadow
// one pixel down and to the right.
std::vector<uint8_t> picture_font_2()
{
    const Rgb white = {255, 255, 255};
    const Rgb cream = {238, 212, 150};
    const Rgb brown = {112, 62, 22};
    // Starting from the key colour means that only letter and shadow pixels have to be written.
    Image sheet = make_image(SMALL * SMALL_CELLS, SMALL, CYAN);
    for (const SmallGlyph& g : SMALL_GLYPHS) {
        // Answers false outside the glyph, because the shadow test below asks for column -1 and
        // row -1, and the eighth row of the cell has no string.
        auto on = [&](int x, int y) {
            if (x < 0 || y < 0 || y >= 7) {
                return false;
            }
            const char* row = g.rows[y];
            return x < static_cast<int>(std::char_traits<char>::length(row)) && row[x] == '#';
        };
        // The glyphs have at most 7 rows and 7 columns, and the eighth of each is room for the
        // shadow.
        for (int y = 0; y < SMALL; ++y) {
            for (int x = 0; x < SMALL; ++x) {
                Rgb* p = &at(sheet, g.cell * SMALL + x, y);
                // The letter is tested first, so it covers its own shadow. The shadow colour
                // depends on the glyph row that casts it: cell row 1 is pure cream and row 7 pure
                // brown.
                if (on(x, y)) {
                    *p = white;
                } else if (on(x - 1, y - 1)) {
                    // The shadow runs from cream at the top to brown at the foot.
                    *p = mix(cream, brown, static_cast<float>(y - 1) / 6);
                }
            }
        }
    }
    return bmp24(sheet);
}
