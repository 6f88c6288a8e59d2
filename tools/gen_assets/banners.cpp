// The eight banners: a word or phrase in decorated letters, with a small
// symbol, on the key colour (white, or cyan for game over).
#include "art.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int BANNER_W = 320;
constexpr int BANNER_H = 120;
constexpr int BANNER_SS = 3;
const Rgb WHITE_KEY = key_rgb(KEY_WHITE);
const Rgb CYAN_KEY = key_rgb(KEY_CYAN);

// Text scaled evenly to fit the box and centred in it; `squeeze` narrows it.
Path fit_text(FontId font, const std::string& text, double x0, double y0, double x1, double y1,
              double tracking = 0, double squeeze = 1)
{
    // The size 100 only serves to measure the word; the scale below cancels it, so the box alone
    // sets the final size. The text must have some outline, since its bounds divide.
    Path p = text_path(font, text, 100, 0, 0, tracking);
    double bx0, by0, bx1, by1;
    bounds(p, bx0, by0, bx1, by1);
    // The tighter side decides. A word 400 by 75 in a 230 by 68 box with squeeze 0.8 has 230 / 320
    // = 0.72 across and 0.91 down, so k is 0.72 and the result is 230 wide and 54 high.
    double k = std::min((x1 - x0) / ((bx1 - bx0) * squeeze), (y1 - y0) / (by1 - by0));
    double kx = k * squeeze;
    double ox = (x0 + x1) / 2 - (bx0 + bx1) / 2 * kx, oy = (y0 + y1) / 2 - (by0 + by1) / 2 * k;
    return transform(p, Affine{kx, 0, ox, 0, k, oy});
}

double top_of(const Path& p)
{
    double x0, y0, x1, y1;
    bounds(p, x0, y0, x1, y1);
    return y0;
}

double bottom_of(const Path& p)
{
    double x0, y0, x1, y1;
    bounds(p, x0, y0, x1, y1);
    return y1;
}

// Pass the path in its final place: the gradient runs between its top and bottom in picture
// pixels.
LetterStyle red_gloss(const Path& p)
{
    return glossy_style(rgb(255, 160, 150), rgb(226, 28, 30), rgb(120, 0, 12), rgb(46, 0, 4), top_of(p), bottom_of(p));
}

LetterStyle blue_gloss(const Path& p)
{
    return glossy_style(rgb(176, 224, 255), rgb(34, 112, 232), rgb(10, 36, 120), rgb(0, 12, 46), top_of(p), bottom_of(p));
}

// Polished metal: the letters mirror a bright sky over a dark horizon.
LetterStyle metal_style(const std::vector<Rgb>& upper, const std::vector<Rgb>& lower, Rgb outline, const Path& p)
{
    double top = top_of(p), bottom = bottom_of(p);
    LetterStyle s;
    s.outline = outline;
    s.outline_width = 1.6;
    s.shadow = scale(outline, 0.6f);
    s.shadow_dx = 2.5;
    s.shadow_dy = 3;
    s.bevel_width = 3.5;
    // The fill outlives the colour lists passed in, so it keeps its own copies.
    s.fill = [=](double, double y, float nx, float ny, float nz, float) {
        float t = static_cast<float>((y - top) / (bottom - top));
        // The tilt shifts what the metal mirrors: at t = 0.6 an upper bevel with ny = -0.7 gives u
        // = 0.39 and shows sky colours.
        float u = clamp01(t + 0.3f * ny);
        // The ramps need not agree at u = 0.5; a jump there draws the horizon.
        Rgb col = u < 0.5f ? ramp(upper, u / 0.5f) : ramp(lower, (u - 0.5f) / 0.5f);
        // The exponent keeps this glint to the bevels: a flat face has 0.77, which to the 40th
        // power is almost nothing.
        float specular = std::pow(std::max(0.0f, -0.4f * nx - 0.5f * ny + 0.77f * nz), 40.0f);
        return mix(col, rgb(255, 244, 230), std::min(1.0f, specular * 0.8f));
    };
    return s;
}

void lay_ring(Canvas& c, double cx, double cy, double r, double width, Rgb col)
{
    lay(c, shape_stroke(c, arc_points(cx, cy, r, 0, 2 * PI, 64), width, true), col);
}

// An arc with an arrowhead at its end, turning clockwise.
void curved_arrow(Canvas& c, double cx, double cy, double r, double a0, double a1, double width, Rgb col)
{
    lay(c, shape_stroke(c, arc_points(cx, cy, r, a0, a1, 32), width), col);
    // (tx, ty) points along growing angles and (rx, ry) away from the centre. a1 must be greater
    // than a0, or the head would point back along the arc.
    double tx = -std::sin(a1), ty = std::cos(a1), rx = std::cos(a1), ry = std::sin(a1);
    double head = width * 1.25;
    Pt base = {cx + r * rx, cy + r * ry};
    lay(c, shape(c, polygon_path({{base.x + rx * head, base.y + ry * head},
                                  {base.x + tx * head * 1.4, base.y + ty * head * 1.4},
                                  {base.x - rx * head, base.y - ry * head}})), col);
}

void circular_arrows_sign(Canvas& c, double cx, double cy, double r)
{
    lay(c, shape(c, ellipse_path(cx + 2, cy + 3, r + 1.5, r + 1.5)), rgb(0, 24, 8));
    lay(c, shape(c, ellipse_path(cx, cy, r + 1.5, r + 1.5)), rgb(0, 34, 12));
    double lx = cx - 0.4 * r, ly = cy - 0.45 * r;
    lay_fn(c, shape(c, ellipse_path(cx, cy, r, r)), [=](double x, double y) {
        float d = static_cast<float>(std::hypot(x - lx, y - ly) / (1.5 * r));
        return ramp({rgb(150, 236, 140), rgb(40, 170, 70), rgb(10, 110, 44), rgb(0, 60, 24)}, d);
    });
    lay_ring(c, cx, cy, r - 3, 1.8, rgb(236, 248, 236));
    Rgb arrow = rgb(244, 250, 244);
    // The two arcs have the same span half a turn apart, with 0.13 PI left free after each for the
    // arrowhead.
    curved_arrow(c, cx, cy, r * 0.52, 0.95 * PI, 1.82 * PI, 4.2, arrow);
    curved_arrow(c, cx, cy, r * 0.52, -0.05 * PI, 0.82 * PI, 4.2, arrow);
}

void megaphone(Canvas& c)
{
    // Drawn pointing right, then tilted up a little.
    Affine tilt = rotate_at(-0.32, 36, 62);
    // Parts are given upright and tilted before scaling to the canvas, but the colour functions
    // below get the tilted position, so their shading runs straight down the picture.
    auto part = [&](const Path& p) { return shape(c, transform(p, tilt)); };
    Rgb dark = rgb(4, 20, 60);
    Path cone = polygon_path({{16, 55}, {52, 36}, {52, 88}, {16, 69}});
    Path bell = ellipse_path(52, 62, 7, 27);
    Path grip = polygon_path({{26, 68}, {33, 68}, {30, 84}, {23, 84}});
    Path mouth = round_rect_path(6, 56, 18, 68, 3);
    // All dark borders go down before any fill, or the border of one part would cut across its
    // neighbour.
    for (const Path& p : {grip, cone, bell, mouth}) {
        lay(c, grow(part(p), 1.4f * c.s), dark);
    }
    lay_fn(c, part(grip), [](double, double y) { return mix(rgb(80, 90, 110), rgb(30, 34, 44), static_cast<float>((y - 70) / 20)); });
    lay_fn(c, part(cone), [](double, double y) {
        float t = static_cast<float>((y - 40) / 50);
        return ramp({rgb(150, 200, 255), rgb(40, 110, 230), rgb(20, 60, 170), rgb(8, 30, 100)}, t);
    });
    lay_fn(c, part(mouth), [](double, double y) { return mix(rgb(200, 210, 230), rgb(90, 100, 120), static_cast<float>((y - 56) / 14)); });
    lay(c, part(bell), rgb(24, 70, 180));
    lay(c, part(ellipse_path(52.5, 62, 4.5, 23)), rgb(10, 30, 90));
    lay(c, part(ellipse_path(54, 62, 2.5, 18)), rgb(30, 90, 200));
    // Sound waves.
    for (int i = 0; i < 3; ++i) {
        double rad = 12 + 7 * i;
        std::vector<Pt> arc = arc_points(50, 62, rad + 16, -0.22 * PI, 0.22 * PI, 20);
        for (Pt& p : arc) {
            // shape_stroke takes points and not a path, so the tilt is applied by hand.
            p = {tilt.a * p.x + tilt.b * p.y + tilt.c, tilt.d * p.x + tilt.e * p.y + tilt.f};
        }
        // The wider dark stroke leaves a border of 0.8 on each side of the blue one.
        lay(c, shape_stroke(c, arc, 3.4), dark);
        lay(c, shape_stroke(c, arc, 1.8), rgb(90, 160, 255));
    }
}

void hourglass(Canvas& c, double x, double y)
{
    Rgb wood = rgb(150, 90, 40), dark = rgb(40, 20, 6);
    auto cap = [&](double cy) {
        Path p = round_rect_path(x, cy, x + 36, cy + 7, 2.5);
        lay(c, grow(shape(c, p), 1.4f * c.s), dark);
        lay_fn(c, shape(c, p), [=](double, double py) { return mix(rgb(220, 160, 90), wood, static_cast<float>((py - cy) / 7)); });
    };
    // The whole hourglass is 36 by 64: two caps of 7 and 50 between them. The caps are drawn last
    // to cover the ends of glass and posts.
    double top = y + 7, bottom = y + 57, mid = (top + bottom) / 2;
    std::vector<Pt> glass = {{x + 6, top}, {x + 30, top}, {x + 30, top + 6}, {x + 20, mid - 2}, {x + 20, mid + 2},
                             {x + 30, bottom - 6}, {x + 30, bottom}, {x + 6, bottom}, {x + 6, bottom - 6},
                             {x + 16, mid + 2}, {x + 16, mid - 2}, {x + 6, top + 6}};
    Mask g = shape(c, polygon_path(glass));
    lay(c, grow(g, 1.3f * c.s), rgb(30, 60, 90));
    lay_fn(c, g, [=](double px, double) { return mix(rgb(236, 246, 252), rgb(170, 205, 230), static_cast<float>(std::fabs(px - x - 18) / 14)); });
    Rgb sand = rgb(232, 178, 70);
    // The sand shapes are wider than the glass at some heights and are cut to it by the
    // intersection.
    lay(c, mask_intersect(g, shape(c, polygon_path({{x, mid - 10}, {x + 36, mid - 10}, {x + 18, mid + 1}}))), sand);
    lay(c, shape(c, rect_path(x + 17.3, mid - 2, x + 18.7, bottom - 4)), sand);
    lay(c, mask_intersect(g, shape(c, polygon_path({{x + 18, bottom - 12}, {x + 31, bottom}, {x + 5, bottom}}))), sand);
    for (double px : {x + 2.5, x + 31.5}) {
        Path post = rect_path(px, top, px + 2.5, bottom);
        lay(c, grow(shape(c, post), 1.0f * c.s), dark);
        lay(c, shape(c, post), wood);
    }
    cap(y);
    cap(bottom);
}

void ambulance(Canvas& c, double x, double y)
{
    Rgb dark = rgb(10, 16, 30);
    Path body = polygon_path({{x, y + 8}, {x + 40, y + 8}, {x + 40, y + 12}, {x + 50, y + 14}, {x + 58, y + 24},
                              {x + 60, y + 26}, {x + 60, y + 36}, {x, y + 36}});
    lay(c, grow(shape(c, body), 1.6f * c.s), dark);
    lay_fn(c, shape(c, body), [=](double, double py) {
        return mix(rgb(246, 246, 246), rgb(190, 196, 206), static_cast<float>((py - y - 8) / 28));
    });
    lay(c, shape(c, rect_path(x, y + 27, x + 60, y + 30)), rgb(220, 30, 30));
    lay(c, shape(c, polygon_path({{x + 43, y + 16}, {x + 50, y + 17}, {x + 56, y + 25}, {x + 43, y + 25}})), rgb(120, 170, 214));
    // Red cross on the side.
    lay(c, shape(c, rect_path(x + 14, y + 12, x + 20, y + 26)), rgb(220, 20, 20));
    // Both bars share the centre (x + 17, y + 19): 6 by 14 upright and 14 by 6 across.
    lay(c, shape(c, rect_path(x + 10, y + 16, x + 24, y + 22)), rgb(220, 20, 20));
    // Blue light on the roof.
    lay(c, grow(shape(c, round_rect_path(x + 17, y + 3, x + 25, y + 8.5, 2)), 1.0f * c.s), dark);
    lay(c, shape(c, round_rect_path(x + 17, y + 3, x + 25, y + 8.5, 2)), rgb(60, 120, 255));
    // Wheels come last so that they cover the lower edge of the body and its dark border.
    for (double wx : {x + 13, x + 47}) {
        lay(c, shape(c, ellipse_path(wx, y + 36, 6, 6)), dark);
        lay(c, shape(c, ellipse_path(wx, y + 36, 2.6, 2.6)), rgb(170, 176, 186));
    }
}

// Displaces an outline by smooth noise, as if drawn by hand.
Path wobble(const Path& p, double amount, int seed)
{
    // Only existing points move, so a long side without points between its corners stays straight.
    // Points close together read nearly the same noise and move together, which avoids jagged
    // edges.
    Path out = p;
    for (auto& contour : out.contours) {
        for (Pt& q : contour) {
            float fx = static_cast<float>(q.x * 0.09), fy = static_cast<float>(q.y * 0.09);
            q.x += (value_noise(fx, fy, static_cast<float>(seed)) - 0.5) * 2 * amount;
            // The offset reads another part of the noise, so that x and y do not shift in step.
            q.y += (value_noise(fx + 31.7f, fy + 9.1f, static_cast<float>(seed)) - 0.5) * 2 * amount;
        }
    }
    return out;
}

std::vector<uint8_t> finish_banner(const Canvas& c, Rgb key)
{
    return bmp24(finish_keyed(c, key));
}

}  // namespace

std::vector<uint8_t> picture_paused()
{
    // The ground equals the outline colour of red_gloss, so half-covered rim pixels keep the
    // outline's tone beside the key.
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(46, 0, 4));
    Path word = fit_text(SANS_BOLD, "PAUSED", 14, 30, 236, 90, 2);
    draw_letters(c, word, red_gloss(word));
    circular_arrows_sign(c, 274, 60, 31);
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_congrats()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(50, 20, 4));
    // The outermost wave reaches about x = 93 and the word's box starts at 86, so the letters are
    // drawn second to stay on top.
    megaphone(c);
    Path word = fit_text(SANS_BOLD, "CONGRATS", 86, 26, 316, 94, 1, 0.8);
    draw_letters(c, word,
                 metal_style({rgb(255, 236, 210), rgb(246, 184, 126), rgb(196, 100, 52), rgb(96, 38, 14)},
                             {rgb(70, 26, 8), rgb(170, 84, 40), rgb(236, 160, 100), rgb(255, 214, 170)},
                             rgb(50, 20, 4), word));
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_done()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(46, 0, 4));
    Path word = fit_text(SANS_BOLD, "DONE!", 44, 20, 276, 100, 3);
    draw_letters(c, word, red_gloss(word));
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_welldone()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(46, 0, 4));
    Path word = fit_text(SANS_BOLD, "WELL DONE!", 8, 26, 312, 94, 1, 0.9);
    draw_letters(c, word, red_gloss(word));
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_timeup()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(0, 12, 46));
    Path word = fit_text(SANS_BOLD, "TIME UP", 10, 30, 262, 90, 2);
    draw_letters(c, word, blue_gloss(word));
    hourglass(c, 274, 28);
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_ups()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(40, 0, 0));
    Path word = fit_text(SANS_BOLD, "UUUPS!!", 20, 24, 284, 96, 3);
    // The shear holds the bottom line still. The word is at most 72 high, so its top leans at most
    // about 20 pixels right and stays inside the picture.
    double base = bottom_of(word);
    const double lean = 0.28;
    word = transform(word, shear_x(lean, base));
    LetterStyle s = red_gloss(word);
    double top = top_of(word);
    // Only the fill is replaced; outline, shadow and bevel of the red style stay.
    s.fill = [=](double x, double y, float nx, float ny, float nz, float) {
        // Chequer squares that lean with the letters.
        double u = (x - lean * (base - y)) / 8, v = (y - top) / 8;
        // floor keeps squares even across zero, where a cast alone would join -0.5 and 0.5 in one
        // double square. Odd negative sums give -1 and count as dark.
        bool light = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v))) % 2 == 0;
        Rgb col = light ? rgb(255, 214, 206) : rgb(214, 20, 24);
        float diffuse = std::max(0.0f, -0.45f * nx - 0.62f * ny + 0.64f * nz);
        return scale(col, 0.5f + 0.62f * diffuse);
    };
    draw_letters(c, word, s);
    return finish_banner(c, WHITE_KEY);
}

std::vector<uint8_t> picture_gameover()
{
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, rgb(0, 12, 46));
    Path game = fit_text(SANS_BOLD, "GAME", 44, 6, 236, 56, 3);
    Path over = fit_text(SANS_BOLD, "OVER", 44, 63, 236, 113, 3);
    // Each word gets its own style, since its gradient must span its own height.
    draw_letters(c, game, blue_gloss(game));
    draw_letters(c, over, blue_gloss(over));
    ambulance(c, 250, 66);
    return finish_banner(c, CYAN_KEY);
}

std::vector<uint8_t> picture_letsgo()
{
    const Rgb pen = rgb(56, 56, 62);
    Canvas c = make_canvas(BANNER_W, BANNER_H, BANNER_SS, pen);
    Path lets = fit_text(SANS_BOLD, "LETS", 12, 28, 162, 92, 4);
    Path go = fit_text(SANS_BOLD, "GO!", 178, 22, 310, 98, 4);
    // Felt pen: each word outlined twice with a shaky hand, over a grey
    // shadow, the fill hatched with strokes.
    auto hatch = [](double x, double y) {
        // x + y is constant along a diagonal, so 1.2 of every 6 pixels is darkened: (10, 10) gives
        // 1020, remainder 0, dark; (10, 8) gives 4, plain. The 1000 keeps fmod from going negative
        // just left of or above the picture.
        double d = std::fmod(x + y + 1000, 6.0);
        return d < 1.2 ? 0.8f : 1.0f;
    };
    auto word = [&](const Path& p, int seed, const std::function<Rgb(double, double)>& colour) {
        // Seeds 1 and 11, then 2 and 12, give four different outlines. Only `a` is filled; `b`
        // just roughens the pen line.
        Path a = wobble(p, 2.6, seed), b = wobble(p, 2.6, seed + 10);
        Mask body = shape(c, a);
        Mask rim = grow(body, 2.0f * c.s);
        mask_union(rim, grow(shape(c, b), 1.6f * c.s));
        lay(c, mask_shift(rim, 4 * c.s, 4 * c.s), rgb(150, 150, 158));
        lay(c, rim, pen);
        // Capturing by reference works here because lay_fn calls the function before it returns.
        lay_fn(c, body, [&](double x, double y) { return scale(colour(x, y), hatch(x, y)); });
    };
    word(lets, 1, [](double, double y) {
        return mix(rgb(250, 64, 52), rgb(186, 10, 20), static_cast<float>((y - 28) / 64));
    });
    double x0, y0, x1, y1;
    bounds(go, x0, y0, x1, y1);
    word(go, 2, [=](double x, double y) {
        // Hue runs mostly across the word and a little down it, from 0 at the top left to 0.88 at
        // the bottom right.
        float hue = static_cast<float>((x - x0) / (x1 - x0) * 0.78 + (y - y0) / (y1 - y0) * 0.1);
        return hsv(hue, 0.85f, 0.98f);
    });
    return finish_banner(c, WHITE_KEY);
}
