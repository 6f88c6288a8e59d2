/*
 * Draws shapes at `s` times the picture's size and shrinks the result, so edges come out smooth. A
 * path becomes a mask at canvas size; painting it changes the colours in `im` and usually adds it
 * to `alpha`. Later layers cover earlier ones, so callers draw from back to front. At the end,
 * finish uses the colours alone, while finish_keyed also reads `alpha` to choose which pixels turn
 * into the key.
 */
#include "art.h"

#include <algorithm>
#include <cmath>

constexpr float KEEP = 0.5f;  // a keyed pixel shows when at least this much is drawn

// The ground is mixed into partly covered edge pixels, and finish_keyed keeps those from half
// coverage up. A keyed picture therefore wants a ground near its outline colour, not the key, or a
// fringe of the key would show.
Canvas make_canvas(int w, int h, int s, Rgb ground)
{
    return Canvas{make_image(w * s, h * s, ground), make_mask(w * s, h * s), s};
}

static Affine up(const Canvas& c)
{
    return Affine{static_cast<double>(c.s), 0, 0, 0, static_cast<double>(c.s), 0};
}

Mask shape(const Canvas& c, const Path& p)
{
    return fill_new(c.im.w, c.im.h, transform(p, up(c)));
}

Mask shape_stroke(const Canvas& c, const std::vector<Pt>& pts, double width, bool closed)
{
    std::vector<Pt> big;
    for (const Pt& p : pts) {
        big.push_back({p.x * c.s, p.y * c.s});
    }
    return stroke_new(c.im.w, c.im.h, big, width * c.s, closed);
}

void lay(Canvas& c, const Mask& m, Rgb colour)
{
    paint(c.im, m, colour);
    mask_union(c.alpha, m);
}

void lay_fn(Canvas& c, const Mask& m, const std::function<Rgb(double x, double y)>& colour)
{
    // Canvas pixel centres go back to picture pixels: at s = 3, x = 4 gives 4.5 / 3 = 1.5.
    double k = 1.0 / c.s;
    for (int y = 0; y < c.im.h; ++y) {
        for (int x = 0; x < c.im.w; ++x) {
            size_t i = static_cast<size_t>(y) * c.im.w + x;
            if (m.a[i] > 0) {
                c.im.px[i] = mix(c.im.px[i], colour((x + 0.5) * k, (y + 0.5) * k), m.a[i]);
            }
        }
    }
    mask_union(c.alpha, m);
}

static Rgb rounded(Rgb c)
{
    auto r = [](float v) { return std::round(std::min(255.0f, std::max(0.0f, v))); };
    return {r(c.r), r(c.g), r(c.b)};
}

Image finish(const Canvas& c)
{
    Image out = downsample(c.im, c.s);
    for (Rgb& p : out.px) {
        p = rounded(p);
    }
    return out;
}

Rgb key_rgb(const KeyColour& key)
{
    return rgb(key.red, key.green, key.blue);
}

bool same_565(Rgb a, Rgb b)
{
    auto q = [](Rgb c) {
        int r = static_cast<int>(c.r), g = static_cast<int>(c.g), bl = static_cast<int>(c.b);
        return (r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3);
    };
    return q(a) == q(b);
}

Image finish_keyed(const Canvas& c, Rgb key)
{
    Image out = downsample(c.im, c.s);
    Mask a = downsample(c.alpha, c.s);
    for (size_t i = 0; i < out.px.size(); ++i) {
        if (a.a[i] < KEEP) {
            out.px[i] = key;
            continue;
        }
        Rgb p = rounded(out.px[i]);
        // Step away from the key: darker for a light key, redder for cyan.
        while (same_565(p, key)) {
            // One step is enough, since 8 moves red to the next 5-bit level: beside a white key,
            // 250 becomes 242 and level 31 becomes 30.
            p = key.r > 128 ? rgb(p.r - 8, p.g - 8, p.b - 8) : rgb(p.r + 8, p.g - 8, p.b - 8);
        }
        out.px[i] = p;
    }
    return out;
}

// Treats the distance from the edge as a height map and takes normals from its slope. `width` must
// be above zero, as it divides.
Normals bevel(const Canvas& c, const Mask& m, double width)
{
    std::vector<float> d = distance_inside(m);
    Mask h = make_mask(m.w, m.h);
    float w = static_cast<float>(width);
    for (size_t i = 0; i < d.size(); ++i) {
        float t = std::min(1.0f, d[i] / c.s / w);
        // The height is a rounded shoulder: with width 3, a depth of 1.5 gives t = 0.5 and height
        // 2.25, and from depth 3 inward it stays at 3.
        h.a[i] = w * (1 - (1 - t) * (1 - t));
    }
    h = blur(h, 0.6f * c.s);
    Normals n;
    size_t count = d.size();
    n.x.resize(count);
    n.y.resize(count);
    n.z.resize(count);
    n.depth.resize(count);
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            size_t i = static_cast<size_t>(y) * m.w + x;
            // Neighbours two canvas pixels apart are 2 / s picture pixels apart, so s / 2 turns
            // the difference into slope per picture pixel. y grows downward, so an upper edge gets
            // a negative n.y.
            float gx = (sample(h, x + 1, y) - sample(h, x - 1, y)) * c.s / 2;
            float gy = (sample(h, x, y + 1) - sample(h, x, y - 1)) * c.s / 2;
            float len = std::sqrt(gx * gx + gy * gy + 1);
            n.x[i] = -gx / len;
            n.y[i] = -gy / len;
            n.z[i] = 1 / len;
            n.depth[i] = d[i] / c.s;
        }
    }
    return n;
}

void draw_letters(Canvas& c, const Path& letters, const LetterStyle& style)
{
    Mask body = shape(c, letters);
    // The rim lies under the whole body, so the body's soft edges mix with the outline colour and
    // not with the ground.
    Mask rim = grow(body, static_cast<float>(style.outline_width * c.s));
    Mask drop = mask_shift(rim, static_cast<int>(std::lround(style.shadow_dx * c.s)),
                           static_cast<int>(std::lround(style.shadow_dy * c.s)));
    lay(c, drop, style.shadow);
    lay(c, rim, style.outline);
    Normals n = bevel(c, body, style.bevel_width);
    double k = 1.0 / c.s;
    for (int y = 0; y < c.im.h; ++y) {
        for (int x = 0; x < c.im.w; ++x) {
            size_t i = static_cast<size_t>(y) * c.im.w + x;
            if (body.a[i] > 0) {
                Rgb f = style.fill((x + 0.5) * k, (y + 0.5) * k, n.x[i], n.y[i], n.z[i], n.depth[i]);
                c.im.px[i] = mix(c.im.px[i], f, body.a[i]);
            }
        }
    }
    mask_union(c.alpha, body);
}

// Light from the upper left, in front of the picture.
static void light_dir(float& lx, float& ly, float& lz)
{
    float len = std::sqrt(0.5f * 0.5f + 0.7f * 0.7f + 0.6f * 0.6f);
    lx = -0.5f / len;
    ly = -0.7f / len;
    lz = 0.6f / len;
}

LetterStyle glossy_style(Rgb light, Rgb base, Rgb dark, Rgb outline, double top, double bottom)
{
    LetterStyle s;
    s.outline = outline;
    s.outline_width = 1.6;
    s.shadow = scale(outline, 0.5f);
    s.shadow_dx = 2.5;
    s.shadow_dy = 3;
    s.bevel_width = 3;
    // The fill is called after this function returns, so it captures by value. `top` and `bottom`
    // must differ.
    s.fill = [=](double, double y, float nx, float ny, float nz, float depth) {
        float t = static_cast<float>((y - top) / (bottom - top));
        Rgb col = ramp({light, base, base, dark}, t);
        float lx, ly, lz;
        light_dir(lx, ly, lz);
        float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
        col = scale(col, 0.45f + 0.7f * diffuse);
        // Half-way specular toward the viewer.
        float hx = lx, hy = ly, hz = lz + 1;
        float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        float specular = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 24.0f);
        // The lacquer's reflection: a bright band over the upper part.
        float gloss = (1 - smoothstep(0.38f, 0.46f, t)) * smoothstep(0.6f, 1.6f, depth) * (0.55f - 0.5f * t);
        // The band fades out between t = 0.38 and 0.46 and stays off the outer 0.6 pixels. The cap
        // is needed because gloss and specular can add up to more than 1.
        col = mix(col, rgb(255, 255, 255), std::min(1.0f, gloss + specular * 0.8f));
        return col;
    };
    return s;
}

void draw_face(Canvas& c, double cx, double cy, double r)
{
    // The lower limits keep rim, eyes and mouth visible on a small ball: at r = 5 the rim would be
    // 0.45 wide and becomes 0.7.
    double edge = std::max(0.7, r * 0.09);
    lay(c, shape(c, ellipse_path(cx, cy, r, r)), rgb(70, 0, 0));
    double lx = cx - 0.35 * r, ly = cy - 0.45 * r;
    lay_fn(c, shape(c, ellipse_path(cx, cy, r - edge, r - edge)), [=](double x, double y) {
        float d = static_cast<float>(std::hypot(x - lx, y - ly) / (1.45 * r));
        return ramp({rgb(255, 140, 120), rgb(240, 45, 35), rgb(200, 14, 12), rgb(125, 0, 0)}, d);
    });
    double eye_rx = std::max(0.6, 0.12 * r), eye_ry = std::max(0.9, 0.2 * r);
    Rgb ink = rgb(30, 0, 0);
    lay(c, shape(c, ellipse_path(cx - 0.33 * r, cy - 0.22 * r, eye_rx, eye_ry)), ink);
    lay(c, shape(c, ellipse_path(cx + 0.33 * r, cy - 0.22 * r, eye_rx, eye_ry)), ink);
    double mouth_w = std::max(0.8, 0.13 * r);
    lay(c, shape_stroke(c, arc_points(cx, cy + 0.02 * r, 0.55 * r, 0.2 * PI, 0.8 * PI, 16), mouth_w), ink);
    // A soft shine on the upper left.
    Mask shine = blur(shape(c, ellipse_path(cx - 0.42 * r, cy - 0.55 * r, 0.22 * r, 0.14 * r)), 0.15f * c.s);
    // paint leaves `alpha` as it is, which suffices on a ball already drawn. The constant mask
    // caps the shine at 0.8.
    paint(c.im, mask_intersect(shine, make_mask(shine.w, shine.h, 0.8f)), rgb(255, 225, 215));
}
