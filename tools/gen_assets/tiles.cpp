// The play field's pictures: both tile sheets, the background sheet, the
// figure's frames and the icon.
#include "art.h"

#include <cmath>

namespace {

constexpr int CELL = 16;
constexpr int TILE_SS = 4;   // supersampling of the tile sheets
constexpr int FACE_SS = 8;   // and of the figure frames and the icon
constexpr int BACK_SS = 4;
const Rgb WHITE = {255, 255, 255};
const Rgb INK = {12, 12, 14};

// Figure sizes, smallest to largest (radius in pixels).
const double FACE_RADIUS[4] = {5.5, 6.0, 6.5, 7.0};

// block() lays light along the top and left edges and dark along the bottom and right, and blends
// the centre from all three, so one set of colours fixes a tile's whole look.
struct TileColours {
    Rgb face, light, dark;
};

const TileColours BLUE_SINGLE = {{96, 158, 238}, {196, 224, 255}, {30, 66, 150}};
const TileColours BLUE_DOUBLE = {{38, 82, 182}, {112, 150, 232}, {14, 32, 98}};
const TileColours GREEN_SINGLE = {{104, 196, 92}, {196, 242, 184}, {36, 110, 40}};
const TileColours GREEN_DOUBLE = {{40, 134, 54}, {118, 198, 120}, {12, 64, 22}};
const TileColours GREY = {{150, 152, 160}, {222, 224, 232}, {76, 78, 88}};

// A square block with a two-pixel bevel, lit from the top left.
void block(Canvas& c, double x, double y, double inset, double size, const TileColours& t)
{
    // The block is placed inside a cell at x, y: inset shifts both near edges and size is the full
    // side, bevel included. An inset of 4 with a size of 8 covers pixels 4 to 12 and leaves 4 free
    // on every side.
    double x0 = x + inset, y0 = y + inset, x1 = x0 + size, y1 = y0 + size, b = 2;
    // The light piece is an L along the top and left. Its slanted ends at the top right and bottom
    // left are shared with the dark L below, so the two bevels meet in mitred corners.
    lay(c, shape(c, polygon_path({{x0, y0}, {x1, y0}, {x1 - b, y0 + b}, {x0 + b, y0 + b}, {x0 + b, y1 - b}, {x0, y1}})),
        t.light);
    lay(c, shape(c, polygon_path({{x1, y0}, {x1, y1}, {x0, y1}, {x0 + b, y1 - b}, {x1 - b, y1 - b}, {x1 - b, y0 + b}})),
        t.dark);
    lay_fn(c, shape(c, rect_path(x0 + b, y0 + b, x1 - b, y1 - b)), [=](double, double py) {
        // k measures how far down the whole block a row lies, but the fill covers just the part
        // inside the bevel. For a 16-pixel block it therefore runs from 2/16 to 14/16 and never
        // reaches either end of the blend.
        float k = static_cast<float>((py - y0) / size);
        return mix(mix(t.face, t.light, 0.25f), mix(t.face, t.dark, 0.2f), k);
    });
}

void single_tile(Canvas& c, double x, double y, const TileColours& t)
{
    block(c, x, y, 0, CELL, t);
    // The sheen: two light bands across the face, top right to bottom left.
    Mask face = shape(c, rect_path(x + 2, y + 2, x + 14, y + 14));
    // Both bands slope at 45 degrees (12 across for 12 down, 15 for 15) and start and end outside
    // the face. The intersection with the face below cuts them off, which keeps the sheen from
    // running over the bevel.
    Mask wide = shape(c, polygon_path({{x + 6, y}, {x + 10, y}, {x - 2, y + 12}, {x - 6, y + 12}}));
    Mask thin = shape(c, polygon_path({{x + 13, y}, {x + 14.5, y}, {x - 0.5, y + 15}, {x - 2, y + 15}}));
    mask_union(wide, thin);
    Mask band = mask_intersect(face, wide);
    // Scaling the coverage rather than the colour makes the white translucent, so the shading
    // under the sheen still shows and the soft band edges stay in proportion.
    for (float& v : band.a) {
        v *= 0.45f;
    }
    lay(c, band, WHITE);
}

void double_tile(Canvas& c, double x, double y, const TileColours& t)
{
    block(c, x, y, 0, CELL, t);
    // A second, smaller plate on top: this tile takes two visits.
    TileColours plate = {mix(t.face, t.light, 0.2f), t.light, t.dark};
    // The plate spans 4 to 12 in the cell, and its own two-pixel bevel leaves a 4 by 4 face in the
    // middle.
    block(c, x, y, 4, 8, plate);
}

// Arrow pointing up inside a 16-pixel cell, as one outline.
std::vector<Pt> arrow_up(double x, double y)
{
    // The outline spans 2.5 to 13.5 both ways, centred on (8, 8), the point that turned() rotates
    // about. Every quarter turn therefore keeps the same margins.
    return {{x + 8, y + 2.5}, {x + 13.5, y + 8}, {x + 10, y + 8}, {x + 10, y + 13.5},
            {x + 6, y + 13.5}, {x + 6, y + 8}, {x + 2.5, y + 8}};
}

// Turns points about the cell centre by quarter turns (clockwise on screen).
std::vector<Pt> turned(std::vector<Pt> pts, double x, double y, int quarters)
{
    for (Pt& p : pts) {
        for (int q = 0; q < quarters; ++q) {
            // Both offsets are taken before p is overwritten, since each new coordinate needs the
            // other old one. With y growing downwards the arrow's tip at offset (0, -5.5) moves to
            // (5.5, 0), so one quarter points it right.
            double dx = p.x - (x + 8), dy = p.y - (y + 8);
            p = {x + 8 - dy, y + 8 + dx};
        }
    }
    return pts;
}

// A mark drawn solid on sheet 1 and as an outline on sheet 2.
void mark(Canvas& c, const std::vector<Pt>& outline, bool hollow)
{
    if (hollow) {
        lay(c, shape_stroke(c, outline, 1.25, true), INK);
    } else {
        lay(c, shape(c, polygon_path(outline)), INK);
    }
}

// The corners come back as a plain point list, not a Path, because mark() may either fill or
// stroke them and back_pattern() uses them as closed loops.
std::vector<Pt> bar(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Draws one colour set, five cells wide and three high, with top as the pixel row where it begins.
// Cell positions here must agree with the sheet coordinates kept in the map's cells, so moving a
// tile means changing both.
void tile_set(Canvas& c, double top, const TileColours& single, const TileColours& dbl, bool hollow)
{
    single_tile(c, 0, top, single);
    double_tile(c, CELL, top, dbl);
    for (int col = 2; col < 5; ++col) {
        block(c, col * CELL, top, 0, CELL, GREY);
    }
    mark(c, bar(3 * CELL + 6, top + 2.5, 3 * CELL + 10, top + 13.5), hollow);
    mark(c, bar(4 * CELL + 2.5, top + 6, 4 * CELL + 13.5, top + 10), hollow);
    // Arrows: up, down, left, right.
    const int quarters[4] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        block(c, i * CELL, top + CELL, 0, CELL, GREY);
        mark(c, turned(arrow_up(i * CELL, top + CELL), i * CELL, top + CELL, quarters[i]), hollow);
    }
    // Teleporter pad: a dished plate with a dot (a ring on sheet 2).
    double px = 4 * CELL, py = top + CELL;
    block(c, px, py, 0, CELL, GREY);
    // The three discs shift slightly against each other. At the left edge dark shows from 2.8 to
    // 3.7, while at the right the light one shows from 12.7 to 13.0. That is the reverse of
    // block()'s bevel, so the pad looks sunken.
    lay(c, shape(c, ellipse_path(px + 8, py + 8, 5.2, 5.2)), GREY.dark);
    lay(c, shape(c, ellipse_path(px + 8.4, py + 8.4, 4.6, 4.6)), GREY.light);
    lay(c, shape(c, ellipse_path(px + 8.2, py + 8.2, 4.5, 4.5)), GREY.face);
    if (hollow) {
        lay(c, shape_stroke(c, arc_points(px + 8, py + 8, 2.9, 0, 2 * PI, 40), 1.25, true), INK);
    } else {
        lay(c, shape(c, ellipse_path(px + 8, py + 8, 3.2, 3.2)), INK);
    }
    // Faces (never drawn by the game; the hole's pair points here) and an empty cell.
    for (int i = 0; i < 4; ++i) {
        draw_face(c, i * CELL + 8, top + 2 * CELL + 8, FACE_RADIUS[i]);
    }
}

// Points are in pixels of one cell, 0 to 16, and may lie outside it, as back_cell() draws shifted
// copies that bring such parts back in.
struct BackPattern {
    std::vector<std::vector<Pt>> lines;  // open polylines
    std::vector<std::vector<Pt>> loops;  // closed polylines
    std::vector<Pt> dots;
    bool chequer = false;
};

BackPattern back_pattern(int n)
{
    BackPattern p;
    switch (n) {
    case 0:  // circuit traces
        // Traces that leave at one edge must be met at the opposite one: the first enters at (0,
        // 3) and leaves at (16, 3).
        p.lines = {{{0, 3}, {5, 3}, {5, 9}, {11, 9}, {11, 3}, {16, 3}},
                   {{8, 16}, {8, 13}, {14, 13}, {14, 16}},
                   {{8, 0}, {8, 0.5}},
                   {{14, 0}, {14, 0.5}},
                   {{2, 7}, {2, 13}, {5, 13}}};
        p.dots = {{5, 13}, {2, 7}};
        break;
    case 1:  // diagonal strokes
        p.lines = {{{0, 0}, {16, 16}}, {{8, 0}, {16, 8}}, {{0, 8}, {8, 16}}};
        break;
    case 2:  // dot grid
        // The dot at (0, 0) is enough for all four corners, because the shifted copies put it at
        // (16, 0), (0, 16) and (16, 16) too.
        p.dots = {{4, 4}, {12, 4}, {4, 12}, {12, 12}, {8, 8}, {0, 0}};
        break;
    case 3:
        p.chequer = true;
        break;
    case 4:  // one ring
        p.loops = {arc_points(8, 8, 5, 0, 2 * PI, 48)};
        p.dots = {{8, 8}};
        break;
    case 5:  // crosses
        p.lines = {{{8, 5}, {8, 11}}, {{5, 8}, {11, 8}}, {{0, 14}, {0, 18}}, {{-2, 16}, {2, 16}}};
        break;
    case 6: {  // waves
        std::vector<Pt> a, b;
        for (int i = 0; i <= 32; ++i) {
            double x = i * 0.5;
            // One full sine period spans the 16 pixels, so height and slope agree at both edges
            // and the wave runs on into the next cell.
            a.push_back({x, 4 + 1.6 * std::sin(2 * PI * x / 16)});
            b.push_back({x, 12 + 1.6 * std::sin(2 * PI * x / 16)});
        }
        p.lines = {a, b};
        break;
    }
    case 7:  // diamonds
        p.loops = {{{0, 8}, {8, 0}, {16, 8}, {8, 16}}};
        break;
    case 8:  // nested squares
        p.loops = {bar(3, 3, 13, 13), bar(6.5, 6.5, 9.5, 9.5)};
        break;
    case 9:  // bricks
        // The upright joints at 4 and 12 are half of a 16-pixel brick apart, and the line at y =
        // 16 comes from the copy below.
        p.lines = {{{0, 0}, {16, 0}}, {{0, 8}, {16, 8}}, {{4, 0}, {4, 8}}, {{12, 8}, {12, 16}}};
        break;
    case 10:  // zigzags
        p.lines = {{{0, 6}, {4, 2}, {8, 6}, {12, 2}, {16, 6}}, {{0, 14}, {4, 10}, {8, 14}, {12, 10}, {16, 14}}};
        break;
    case 11:  // small rings
        for (Pt c : {Pt{4, 4}, Pt{12, 4}, Pt{4, 12}, Pt{12, 12}}) {
            p.loops.push_back(arc_points(c.x, c.y, 2.2, 0, 2 * PI, 24));
        }
        break;
    case 12:  // cross-hatch
        p.lines = {{{0, 0}, {16, 16}}, {{16, 0}, {0, 16}}};
        break;
    case 13:  // dashes
        p.lines = {{{4, 1}, {4, 7}}, {{12, 9}, {12, 15}}, {{4, 10}, {4, 13}}, {{12, 2}, {12, 5}}};
        break;
    case 14:  // quarter arcs
        p.lines = {arc_points(0, 0, 8, 0, PI / 2, 24), arc_points(16, 16, 8, PI, 1.5 * PI, 24)};
        break;
    default: {  // sparkles
        for (Pt c : {Pt{5, 5}, Pt{12, 11}}) {
            p.lines.push_back({{c.x - 2.5, c.y}, {c.x + 2.5, c.y}});
            p.lines.push_back({{c.x, c.y - 2.5}, {c.x, c.y + 2.5}});
        }
        p.dots = {{12, 3}, {3, 12}, {8, 8}};
        break;
    }
    }
    return p;
}

// One background cell, its pattern repeated across the cell's edges so
// neighbouring holes join up.
Image back_cell(int n, Rgb ground)
{
    Rgb line = mix(ground, rgb(235, 235, 225), 0.32f);
    Canvas c = make_canvas(CELL, CELL, BACK_SS, ground);
    BackPattern p = back_pattern(n);
    if (p.chequer) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                // Four squares per side is an even number, so the alternation carries on across
                // the border into the next cell.
                if ((i + j) % 2 == 0) {
                    lay(c, shape(c, rect_path(i * 4, j * 4, i * 4 + 4, j * 4 + 4)), mix(ground, line, 0.3f));
                }
            }
        }
        lay(c, shape(c, rect_path(4, 4, 8, 8)), mix(ground, line, 0.6f));
        lay(c, shape(c, rect_path(8, 8, 12, 12)), mix(ground, line, 0.6f));
    }
    // All strokes and dots gather in one mask that is laid once. Laying each separately would
    // build up the soft edges where lines cross or copies overlap.
    Mask ink = make_mask(c.im.w, c.im.h);
    // Nine copies are drawn, the cell itself and its eight neighbours. A cross centred on (0, 16),
    // for example, also appears at (0, 0) through the copy shifted by -16 in y.
    for (int oy = -CELL; oy <= CELL; oy += CELL) {
        for (int ox = -CELL; ox <= CELL; ox += CELL) {
            auto moved = [&](std::vector<Pt> pts) {
                for (Pt& q : pts) {
                    q = {q.x + ox, q.y + oy};
                }
                return pts;
            };
            for (const auto& l : p.lines) {
                mask_union(ink, shape_stroke(c, moved(l), 1.0));
            }
            for (const auto& l : p.loops) {
                mask_union(ink, shape_stroke(c, moved(l), 1.0, true));
            }
            for (Pt d : p.dots) {
                mask_union(ink, shape(c, ellipse_path(d.x + ox, d.y + oy, 1.2, 1.2, 24)));
            }
        }
    }
    lay(c, ink, line);
    return finish(c);
}

}  // namespace

std::vector<uint8_t> picture_tiles(int sheet)
{
    bool hollow = sheet == 2;
    // Two sets of three rows make 80 by 96 pixels, with the green set starting at row 48.
    Canvas c = make_canvas(5 * CELL, 6 * CELL, TILE_SS, WHITE);
    tile_set(c, 0, BLUE_SINGLE, BLUE_DOUBLE, hollow);
    tile_set(c, 3 * CELL, GREEN_SINGLE, GREEN_DOUBLE, hollow);
    return bmp24(finish(c));
}

std::vector<uint8_t> picture_tiles_back()
{
    // Ground colours of rows 1..4: levels 1-16, then levels 17-32.
    const Rgb first[4] = {{50, 52, 58}, {70, 32, 62}, {40, 50, 84}, {70, 46, 28}};
    const Rgb second[4] = {{28, 66, 38}, {56, 34, 92}, {64, 64, 26}, {84, 36, 26}};
    Image sheet = make_image(32 * CELL, 4 * CELL, rgb(0, 0, 0));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 32; ++col) {
            // Each half of the 32 columns runs through the same 16 patterns on its own grounds:
            // column 20 in row 1 gets pattern 4 on second[1]. A canvas per cell keeps overhanging
            // strokes out of the neighbours.
            Image cell = back_cell(col % 16, col < 16 ? first[row] : second[row]);
            for (int y = 0; y < CELL; ++y) {
                for (int x = 0; x < CELL; ++x) {
                    at(sheet, col * CELL + x, row * CELL + y) = at(cell, x, y);
                }
            }
        }
    }
    return bmp24(sheet);
}

std::vector<uint8_t> picture_anim()
{
    Canvas c = make_canvas(4 * CELL, CELL, FACE_SS, rgb(70, 0, 0));
    for (int i = 0; i < 4; ++i) {
        // Centres and radii match the face row of the tile sheets, so a change to FACE_RADIUS
        // alters both pictures.
        draw_face(c, i * CELL + 8, 8, FACE_RADIUS[i]);
    }
    return bmp24(finish_keyed(c, WHITE));
}

std::vector<uint8_t> picture_icon()
{
    constexpr int SIZE = 32;
    Canvas c = make_canvas(SIZE, SIZE, FACE_SS, WHITE);
    draw_face(c, 16, 16, 14.5);
    Image im = finish(c);
    std::vector<Rgb8> palette;
    std::vector<uint8_t> index;
    // An index entry is one byte, so 256 colours is the most it can address.
    quantize(im, {}, 0, 256, palette, index);
    return bmp8(SIZE, SIZE, index, palette);
}
