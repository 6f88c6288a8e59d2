// The full-width pictures: the top panel, the menu backdrop and the logo page.
#include "art.h"

#include <algorithm>
#include <cmath>

namespace {

const Rgb BLACK = {0, 0, 0};
const Rgb WHITE = {255, 255, 255};

// --- top panel ---

constexpr int TOP_W = 320;
constexpr int TOP_H = 48;
// Handed to make_canvas as its scale. Shapes, strokes and bevels are given in picture pixels, but
// blur and grow radii are multiplied by it, since those two work on the enlarged mask.
constexpr int TOP_SS = 4;
constexpr int STRIPE_TOP = 32;
// Rows 32 to 44 inclusive, so 13 rows. As a rectangle edge the end is STRIPE_BOTTOM + 1.
constexpr int STRIPE_BOTTOM = 44;  // last row of the stripe
constexpr int STATUS_X = 140;      // black from here on above the stripe

// The title as circuit traces: thick strokes for the letters, thin traces
// that run off them and end in round pads.
void circuit_title(Canvas& c)
{
    const std::vector<std::vector<Pt>> letters = {
        {{10, 28}, {10, 9}, {24, 9}, {28, 13}, {28, 18}, {24, 22}, {10, 22}},          // p
        {{35, 16}, {52, 16}, {52, 13}, {48, 9}, {39, 9}, {35, 13}, {35, 18}, {39, 22}, {51, 22}},  // e
        {{59, 2}, {59, 19}, {62, 22}, {65, 22}},                                        // l
        {{71, 2}, {71, 22}},                                                            // k
        {{71, 17}, {79, 9}, {85, 9}},
        {{75.5, 13}, {84.5, 22}},
    };
    // Most traces start exactly on a letter's corner or stroke end, such as {10, 28} at the foot
    // of the first letter, so the union below joins them without a gap. Moving a letter point
    // means moving its trace too.
    const std::vector<std::vector<Pt>> traces = {
        {{10, 28}, {10, 31}, {14, 35}, {20, 35}},
        {{51, 22}, {55, 26}, {55, 32}, {58, 35}},
        {{85, 9}, {97, 9}, {103, 15}, {116, 15}},
        {{84.5, 22}, {93, 22}, {97, 26}, {97, 36}},
        {{65, 22}, {65, 26}, {68, 29}, {78, 29}},
        {{59, 2}, {59, 0.5}, {46, 0.5}, {43, 3.5}, {34, 3.5}},
        {{28, 13}, {31, 10}, {31, 5}},
        {{116, 15}, {120, 11}, {120, 6}, {128, 6}},
    };
    // One pad for each trace's last point, copied by hand: if a trace's end moves, its pad must
    // follow. {116, 15} is also where the last trace starts.
    const std::vector<Pt> pads = {{20, 35}, {58, 35}, {97, 36}, {78, 29}, {34, 3.5}, {31, 5}, {128, 6},
                                  {116, 15}};
    Mask body = make_mask(c.im.w, c.im.h);
    for (const auto& l : letters) {
        mask_union(body, shape_stroke(c, l, 3.6));
    }
    Mask thin = make_mask(c.im.w, c.im.h);
    for (const auto& t : traces) {
        mask_union(thin, shape_stroke(c, t, 1.2));
    }
    // The holes are kept apart and not cut out of the body, so the bevel sees solid pads. They are
    // painted on after the shading.
    Mask holes = make_mask(c.im.w, c.im.h);
    for (Pt p : pads) {
        mask_union(thin, shape(c, ellipse_path(p.x, p.y, 2.5, 2.5, 32)));
        mask_union(holes, shape(c, ellipse_path(p.x, p.y, 1.0, 1.0, 24)));
    }
    // Letters and traces become one mask before the bevel, so they are shaded as a single raised
    // surface with no seams where they meet.
    mask_union(body, thin);
    // A faint red glow behind the board.
    Mask glow = blur(body, 2.5f * TOP_SS);
    for (float& v : glow.a) {
        v *= 0.45f;
    }
    lay(c, glow, rgb(150, 0, 0));
    Normals n = bevel(c, body, 1.4);
    // Laid under the shaded body, so what stays visible is a dark edge about half a picture pixel
    // wide.
    lay(c, grow(body, 0.5f * TOP_SS), rgb(70, 0, 0));
    for (size_t i = 0; i < body.a.size(); ++i) {
        if (body.a[i] <= 0) {
            continue;
        }
        // The light comes from the upper left, with y growing downward. A flat spot with normal
        // (0, 0, 1) gets 0.66, which gives a brightness of 0.35 + 0.85 * 0.66 = 0.91 on the next
        // lines.
        float diffuse = std::max(0.0f, -0.45f * n.x[i] - 0.6f * n.y[i] + 0.66f * n.z[i]);
        // The power of 30 keeps highlights to slopes that face the light: a flat spot gets 0.84 to
        // the 30th, about 0.005.
        float specular = std::pow(std::max(0.0f, -0.3f * n.x[i] - 0.45f * n.y[i] + 0.84f * n.z[i]), 30.0f);
        Rgb col = scale(rgb(236, 38, 30), 0.35f + 0.85f * diffuse);
        col = mix(col, rgb(255, 200, 180), specular * 0.7f);
        // Coverage is the mixing weight, so partly covered edge samples blend into the outline and
        // glow already there.
        c.im.px[i] = mix(c.im.px[i], col, body.a[i]);
    }
    paint(c.im, mask_intersect(holes, body), rgb(20, 0, 0));
}

// Colour runs along the stripe with x, while v, from 0 at the top edge to 1 at the foot, drives
// the shading and the shine.
void top_stripe(Canvas& c)
{
    lay_fn(c, shape(c, rect_path(0, STRIPE_TOP, TOP_W, STRIPE_BOTTOM + 1)), [](double x, double y) {
        Rgb col = ramp({rgb(255, 214, 222), rgb(244, 128, 140), rgb(196, 34, 48), rgb(96, 0, 12)},
                       static_cast<float>(x / TOP_W));
        // Rounded like a tube: light along the top, darker toward the foot.
        float v = static_cast<float>((y - STRIPE_TOP) / (STRIPE_BOTTOM + 1 - STRIPE_TOP));
        // Goes from 1.08 at the top to 0.63 at the foot. Squaring v keeps the upper half nearly
        // even: v = 0.5 still gives 0.97.
        float shade = 1.08f - 0.45f * v * v;
        col = scale(col, shade);
        // A bell curve centred at v = 0.22, about row 34.9, that mixes in at most 45 percent
        // white.
        float shine = std::exp(-std::pow((v - 0.22f) / 0.1f, 2.0f)) * 0.45f;
        return mix(col, WHITE, shine);
    });
}

// --- faces ---

void grinning_face(Canvas& c, double cx, double cy, double r)
{
    // A disc 1.2 pixels larger than the face; the face drawn over it leaves a dark rim.
    lay(c, shape(c, ellipse_path(cx, cy, r + 1.2, r + 1.2)), rgb(40, 0, 0));
    // Centre of the gradient, up and left of the face's own centre by 0.57 r. The farthest edge
    // point is then 1.57 r away, so d ends just past 1 after dividing by 1.5 r.
    double lx = cx - 0.35 * r, ly = cy - 0.45 * r;
    lay_fn(c, shape(c, ellipse_path(cx, cy, r, r)), [=](double x, double y) {
        float d = static_cast<float>(std::hypot(x - lx, y - ly) / (1.5 * r));
        return ramp({rgb(255, 150, 128), rgb(242, 52, 38), rgb(206, 16, 14), rgb(140, 0, 4), rgb(90, 0, 0)}, d);
    });
    // Eyes: dark ovals with a spark of light.
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * 0.34 * r, ey = cy - 0.28 * r;
        lay(c, shape(c, ellipse_path(ex, ey, 0.12 * r, 0.2 * r)), rgb(30, 0, 0));
        // The spark is shifted left in both eyes, not mirrored with side, so both appear lit from
        // the same direction as the face.
        lay(c, shape(c, ellipse_path(ex - 0.03 * r, ey - 0.08 * r, 0.04 * r, 0.06 * r)), rgb(255, 230, 220));
        // Brows raised in glee.
        lay(c, shape_stroke(c, arc_points(ex, ey + 0.02 * r, 0.3 * r, 1.3 * PI, 1.7 * PI, 16), 0.06 * r),
            rgb(60, 0, 0));
    }
    // The grin: a wide crescent with a row of teeth along the top.
    Pt left = {cx - 0.64 * r, cy + 0.06 * r}, right = {cx + 0.64 * r, cy + 0.06 * r};
    // The outline runs left to right along the upper lip and back along the lower one. A quadratic
    // curve's middle lies halfway between its ends and its control point, so the lips pass 0.21 r
    // and 0.57 r below the centre.
    std::vector<Pt> mouth = {left};
    add_quad(mouth, left, {cx, cy + 0.36 * r}, right);
    add_quad(mouth, right, {cx, cy + 1.08 * r}, left);
    Mask m = shape(c, polygon_path(mouth));
    lay(c, grow(m, 0.9f * c.s), rgb(70, 0, 0));
    lay_fn(c, m, [=](double, double y) {
        return mix(rgb(70, 0, 8), rgb(150, 24, 44), static_cast<float>((y - cy) / (0.6 * r)));
    });
    // Shares the upper lip's curve but returns along a shallower one, 0.34 r below the centre at
    // the middle, so the teeth are 0.13 r deep there. The intersection with the mouth keeps them
    // inside it.
    std::vector<Pt> gums = {left};
    add_quad(gums, left, {cx, cy + 0.36 * r}, right);
    add_quad(gums, right, {cx, cy + 0.62 * r}, left);
    Mask teeth = mask_intersect(m, shape(c, polygon_path(gums)));
    lay_fn(c, teeth, [=](double x, double y) {
        // Distance to the nearest line between teeth, which repeat every 0.16 r with one line at
        // the face's centre. Adding 100 r, a whole number of periods (625), keeps fmod's argument
        // positive left of the centre without moving the lines. For r = 34 a tooth is 5.4 pixels
        // wide.
        float gap = static_cast<float>(std::fabs(std::fmod(x - cx + 100 * r + 0.08 * r, 0.16 * r) - 0.08 * r));
        Rgb tooth = mix(rgb(255, 250, 240), rgb(200, 190, 180), static_cast<float>((y - (cy + 0.16 * r)) / (0.22 * r)));
        return mix(rgb(110, 80, 80), tooth, smoothstep(0.0f, 0.025f * static_cast<float>(r), gap));
    });
    // Shine on the upper left.
    Mask shine = blur(shape(c, ellipse_path(cx - 0.45 * r, cy - 0.58 * r, 0.25 * r, 0.14 * r)), 0.08f * r * c.s);
    for (float& v : shine.a) {
        v *= 0.75f;
    }
    paint(c.im, shine, rgb(255, 226, 214));
}

// --- menu backdrop ---

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int MENU_SS = 3;
constexpr int BAND_X = 164;       // the olive band starts here
constexpr int BAND_END = 199;     // black from this row down
constexpr int MENU_TEXT_TOP = 119;  // black left of the band from this row down
// The face sits beside the title, above every line the menu, difficulty and
// password screens write (the lowest title line starts at row 116).
constexpr double FACE_X = 279;
constexpr double FACE_Y = 68;
constexpr double FACE_R = 34;

// Maps 0 at the top of the reflected scene to 1 at the bottom. The two ramps do not meet at 0.5:
// the jump from dark blue to dark brown is what draws the horizon.
Rgb chrome(float u)
{
    // Sky above the horizon, a dark horizon line, warm ground below.
    if (u < 0.5f) {
        return ramp({rgb(250, 252, 255), rgb(196, 220, 246), rgb(110, 150, 210), rgb(40, 60, 110)}, u / 0.5f);
    }
    return ramp({rgb(60, 40, 24), rgb(150, 100, 56), rgb(226, 188, 130), rgb(250, 236, 200)}, (u - 0.5f) / 0.5f);
}

void chrome_title(Canvas& c)
{
    // Laid out at an arbitrary size of 100, then measured and fitted, so the result depends on the
    // letters' inked bounds and not on the font's own margins.
    Path p = text_path(SANS_BOLD, "pelk", 100, 0, 0, -4);
    double x0, y0, x1, y1;
    bounds(p, x0, y0, x1, y1);
    double k = 90 / (y1 - y0);
    const double left = 14, top = 5;
    // Subtracting the scaled old bounds puts the ink's left edge at 14 and its top at 5. The
    // height becomes 90, so it ends at row 95; the width is stretched a further 8 percent.
    p = transform(p, Affine{k * 1.08, 0, left - x0 * k * 1.08, 0, k, top - y0 * k});
    // The bounds must be taken again: the fill below works in the moved coordinates, where y0 = 5
    // and y1 = 95.
    bounds(p, x0, y0, x1, y1);
    LetterStyle s;
    s.outline = rgb(16, 18, 30);
    s.outline_width = 2.2;
    s.shadow = rgb(0, 0, 0);
    s.shadow_dx = 0;
    s.shadow_dy = 0;
    s.bevel_width = 5;
    // With those bounds the band runs from 27.5 to 75.2. Parts above or below it give t outside 0
    // to 1, which tanh flattens out.
    double cap_top = y0 + (y1 - y0) * 0.25, base = y0 + (y1 - y0) * 0.78;  // x-height band
    s.fill = [=](double, double y, float nx, float ny, float nz, float) {
        float t = static_cast<float>((y - cap_top) / (base - cap_top));
        // Position in the band picks the reflected height, and the surface tilt shifts it: slopes
        // facing up (ny below 0) move toward the sky. A flat face gives about 0.20 at t = 0 and
        // 0.80 at t = 1. Tilt can push the sum past the ends, hence the clamp.
        float u = 0.5f + 0.5f * std::tanh((t - 0.5f) * 1.6f) * 0.9f + 0.35f * ny;
        Rgb col = chrome(clamp01(u));
        float specular = std::pow(std::max(0.0f, -0.4f * nx - 0.5f * ny + 0.77f * nz), 40.0f);
        // Zero on flat faces, where nz is 1, and up to 0.35 on the steepest edges, which darkens
        // the letters' sides.
        float rim = (1 - nz) * 0.35f;
        col = mix(col, WHITE, std::min(1.0f, specular * 0.9f));
        return mix(col, rgb(30, 40, 70), rim);
    };
    // A thin light rim outside the dark outline lifts the letters off the black.
    Mask body = shape(c, p);
    // Grown 3.3 pixels against the outline's 2.2, so about 1.1 pixels stay visible. It has to be
    // laid before the letters, which cover the rest.
    Mask halo = grow(body, 3.3f * c.s);
    lay(c, halo, rgb(120, 130, 150));
    draw_letters(c, p, s);
}

// --- logo page: a stone sculpture group, ray-marched ---

constexpr int LOGO_SS = 2;
constexpr int NAME_W = 96;        // the makers' name column at the left
constexpr int BAND_TOP = 212;     // the bottom band starts here

// A point, direction or linear colour. In the scene y points up and the ground is the plane y = 0,
// unlike picture rows, which grow downward.
struct V3 {
    double x, y, z;
};

V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

V3 operator*(V3 a, double k)
{
    return {a.x * k, a.y * k, a.z * k};
}

double dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double length(V3 a)
{
    return std::sqrt(dot(a, a));
}

// Needs a vector of non-zero length, because the length is the divisor.
V3 normalize(V3 a)
{
    return a * (1 / length(a));
}

V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double capsule(V3 p, V3 a, V3 b, double r)
{
    V3 pa = p - a, ba = b - a;
    // Finds the nearest point on the segment as a fraction, clamped so that points beyond an end
    // measure to that end and give it a round cap. The two ends must differ, since their squared
    // distance is the divisor.
    double h = std::max(0.0, std::min(1.0, dot(pa, ba) / dot(ba, ba)));
    return length(pa - ba * h) - r;
}

double sphere(V3 p, V3 c, double r)
{
    return length(p - c) - r;
}

// An estimate, not the exact distance: k0 is 1 on the surface, and k0 / k1 turns the relative
// error into a length. It is exact along an axis: at twice r.x, k0 = 2 and k1 = 2 / r.x give r.x.
// At the centre k1 is 0, so minus the smallest radius is returned.
double ellipsoid(V3 p, V3 c, V3 r)
{
    V3 q = p - c;
    V3 a = {q.x / r.x, q.y / r.y, q.z / r.z};
    V3 b = {q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)};
    double k0 = length(a), k1 = length(b);
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

// The rounding is added outside half. The plinth, with half height 0.2 around y = 0.2 and rounding
// 0.02, therefore reaches up to 0.42, and figures that start at 0.4 stand slightly sunk in it.
double box(V3 p, V3 c, V3 half, double round)
{
    V3 q = {std::fabs(p.x - c.x) - half.x, std::fabs(p.y - c.y) - half.y, std::fabs(p.z - c.z) - half.z};
    V3 o = {std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return length(o) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0) - round;
}

// A standing robe: a vertical cone from radius r0 at y0 to r1 at y1.
double robe(V3 p, double cx, double cz, double y0, double y1, double r0, double r1)
{
    double h = std::max(0.0, std::min(1.0, (p.y - y0) / (y1 - y0)));
    // Stretching z by 1.3 makes the robe shallower than it is wide: a radius of 0.4 reaches about
    // 0.31 in depth. The stretch also overstates distance, so it is scaled down below; a ray that
    // steps too far could pass through the cloth.
    double d = std::hypot(p.x - cx, (p.z - cz) * 1.3) - (r0 + (r1 - r0) * h);
    return std::max(d * 0.6, std::max(y0 - p.y, p.y - y1));  // kept short of the true distance
}

// A minimum with a fillet. Where a and b differ by k or more it is the plain minimum; where they
// are equal it dips k / 4 below, so k = 0.1 adds 0.025 of material at a joint.
double smin(double a, double b, double k)
{
    double h = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

// Three figures on a plinth; 0 ground, 1 stone.
double scene(V3 p, int& material)
{
    double ground = p.y;
    double plinth = box(p, {0, 0.2, 0}, {1.4, 0.2, 0.6}, 0.02);
    // Left: a standing figure reaching to the middle one.
    double a = capsule(p, {-0.86, 0.4, 0.02}, {-0.8, 1.15, 0}, 0.1);
    a = smin(a, capsule(p, {-0.62, 0.4, 0.08}, {-0.7, 1.15, 0}, 0.1), 0.08);
    a = smin(a, ellipsoid(p, {-0.76, 1.42, 0}, {0.22, 0.36, 0.16}), 0.1);
    a = smin(a, sphere(p, {-0.74, 1.95, 0.02}, 0.14), 0.08);
    a = smin(a, capsule(p, {-0.6, 1.65, 0.02}, {-0.32, 1.42, 0.16}, 0.065), 0.06);
    a = smin(a, capsule(p, {-0.92, 1.62, 0}, {-1.02, 1.2, 0.06}, 0.065), 0.06);
    // Middle: a tall robed figure, one arm raised.
    double b = robe(p, 0.02, 0, 0.4, 1.72, 0.4, 0.17);
    b = smin(b, sphere(p, {0.02, 1.98, 0}, 0.155), 0.1);
    b = smin(b, capsule(p, {0.14, 1.66, 0}, {0.36, 2.18, 0.04}, 0.07), 0.07);
    b = smin(b, capsule(p, {-0.12, 1.64, 0.02}, {-0.28, 1.38, 0.18}, 0.07), 0.07);
    // Right: a kneeling figure turned to the others.
    double k = ellipsoid(p, {0.82, 0.6, 0.04}, {0.34, 0.2, 0.3});
    k = smin(k, capsule(p, {0.8, 0.72, 0}, {0.72, 1.22, 0}, 0.17), 0.12);
    k = smin(k, sphere(p, {0.68, 1.45, 0.02}, 0.13), 0.08);
    k = smin(k, capsule(p, {0.6, 1.12, 0.08}, {0.36, 0.98, 0.22}, 0.06), 0.06);
    k = smin(k, capsule(p, {0.88, 1.12, 0}, {1.02, 0.84, 0.1}, 0.06), 0.06);
    double stone = std::min(plinth, std::min(a, std::min(b, k)));
    material = stone < ground ? 1 : 0;
    return std::min(stone, ground);
}

double scene(V3 p)
{
    int m;
    return scene(p, m);
}

// Central differences give the gradient of the distance, which points out of the surface. Dividing
// by 2 * e is left out because normalize removes the scale anyway.
V3 scene_normal(V3 p)
{
    const double e = 0.0015;
    return normalize({scene({p.x + e, p.y, p.z}) - scene({p.x - e, p.y, p.z}),
                      scene({p.x, p.y + e, p.z}) - scene({p.x, p.y - e, p.z}),
                      scene({p.x, p.y, p.z + e}) - scene({p.x, p.y, p.z - e})});
}

// The group and its plinth lie inside this box; rays that miss it see
// only the lawn or the sky.
bool through_group(V3 o, V3 d, double& t0, double& t1)
{
    // Must enclose all of the stone in scene, or the part outside would be cut off. The highest
    // point is the raised hand, at 2.18 + 0.07 = 2.25, under the limit of 2.45.
    const double lo[3] = {-1.5, -0.01, -0.75}, hi[3] = {1.5, 2.45, 0.75};
    const double org[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
    // Starting at 0 ignores whatever lies behind the origin; a ray that starts inside the box gets
    // t0 = 0.
    t0 = 0;
    t1 = 1e9;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this pair of planes does not cross them: it either lies between them
        // all along or misses the box. This also avoids dividing by zero.
        if (std::fabs(dir[k]) < 1e-12) {
            if (org[k] < lo[k] || org[k] > hi[k]) {
                return false;
            }
            continue;
        }
        double a = (lo[k] - org[k]) / dir[k], b = (hi[k] - org[k]) / dir[k];
        // A negative direction meets the planes in reverse order, so min and max sort them. What
        // is left of t0 to t1 after three axes is the stretch inside the box.
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    return t0 <= t1;
}

double soft_shadow(V3 p, V3 dir)
{
    // Marches toward the light and returns 1 for full light down to 0 for full shadow. The start
    // at 0.02 keeps the surface being lit from shadowing itself.
    double light = 1, t = 0.02, enter, leave;
    if (!through_group(p, dir, enter, leave)) {
        return 1;
    }
    t = std::max(t, enter);
    for (int i = 0; i < 40 && t < leave; ++i) {
        double d = scene(p + dir * t);
        if (d < 0.0005) {
            return 0;
        }
        // A near miss dims the light in proportion to clearance over distance: passing 0.05 from
        // the stone at t = 1 leaves 0.5. The smallest value along the ray wins.
        light = std::min(light, 10 * d / t);
        // The least step of 0.01 keeps a grazing ray moving, so that it does not spend its 40
        // steps almost in place.
        t += std::max(0.01, d);
    }
    return light;
}

double occlusion(V3 p, V3 n)
{
    double occ = 0, w = 1;
    for (int i = 1; i <= 5; ++i) {
        double h = 0.03 * i;
        // In the open, a probe h above the surface reads a distance of h and adds nothing; nearby
        // stone makes it read less. If all five read 0, the sum is about 0.144 and the result
        // 0.57.
        occ += w * (h - scene(p + n * h));
        w *= 0.6;
    }
    return std::max(0.0, std::min(1.0, 1 - 3 * occ));
}

V3 sky(V3 dir)
{
    double up = std::max(0.0, dir.y);
    V3 horizon = {0.66, 0.67, 0.66}, zenith = {0.30, 0.37, 0.48};
    double k = std::pow(up, 0.55);
    V3 col = horizon * (1 - k) + zenith * k;
    // Dividing by the height spreads the noise like a flat cloud layer, finer toward the horizon.
    // The 0.15 keeps the divisor above zero for level rays.
    float cloud = fbm(static_cast<float>(dir.x / (up + 0.15) * 2), static_cast<float>(dir.z / (up + 0.15) * 2 + 3), 0, 5);
    col = col + V3{0.16, 0.16, 0.15} * (smoothstep(0.42f, 0.72f, cloud) * (1 - up));
    // A line of trees far behind the group.
    double crown = 0.05 + 0.06 * fbm(static_cast<float>(dir.x * 9), 4, 0, 4);
    if (dir.y < crown) {
        float leaves = fbm(static_cast<float>(dir.x * 60), static_cast<float>(dir.y * 60), 1, 4);
        col = V3{0.13, 0.16, 0.11} * (0.55 + 0.9 * leaves);
    }
    return col;
}

// Rough stone: the normal bent by a little noise.
V3 rough(V3 p, V3 n)
{
    const double f = 18, e = 0.01;
    auto h = [&](V3 q) { return fbm(static_cast<float>(q.x * f), static_cast<float>(q.y * f), static_cast<float>(q.z * f), 3); };
    double h0 = h(p);
    // Slope of the noise by forward differences, sharing the one sample h0. Subtracting a little
    // of it tilts the normal away from rising noise, while the shape itself stays smooth.
    V3 g = {(h({p.x + e, p.y, p.z}) - h0) / e, (h({p.x, p.y + e, p.z}) - h0) / e, (h({p.x, p.y, p.z + e}) - h0) / e};
    return normalize(n - g * 0.006);
}

// Colour of one camera ray, linear light.
V3 trace(V3 origin, V3 dir)
{
    double t = 0, enter, leave;
    int material = 0;
    bool hit = false;
    // Marching starts at the box's near face and ends at its far face, so rays that miss the group
    // cost no scene calls here.
    if (through_group(origin, dir, enter, leave)) {
        t = enter;
        for (int i = 0; i < 160 && t <= leave; ++i) {
            // Each step is as long as the distance to the nearest surface, so it should not jump
            // over one. The call also sets material, which on a hit belongs to the point just
            // reached.
            double d = scene(origin + dir * t, material);
            if (d < 0.0008 * (1 + t)) {
                hit = true;
                break;
            }
            t += d;
        }
    }
    if (!hit && dir.y < 0) {
        // A downward ray that met nothing in the box meets the plane y = 0 directly: from height
        // 1.2 with dir.y = -0.1 that is t = 12. The material is reset because the march may have
        // left another value.
        t = -origin.y / dir.y;
        material = 0;
        hit = true;
    }
    if (!hit) {
        return sky(dir);
    }
    V3 p = origin + dir * t;
    V3 n = scene_normal(p);
    const V3 sun = normalize({-0.85, 0.55, 0.3});
    V3 albedo;
    if (material == 1) {
        n = rough(p, n);
        float grain = fbm(static_cast<float>(p.x * 7), static_cast<float>(p.y * 7), static_cast<float>(p.z * 7), 4);
        float streak = fbm(static_cast<float>(p.x * 8), static_cast<float>(p.y * 1.5), static_cast<float>(p.z * 8), 3);
        // One random value per cell of 1/300 unit gives fine grain. The floor keeps cells the same
        // size on both sides of zero, where a plain cast would merge two.
        float speck = hash01(static_cast<int>(std::floor(p.x * 300)), static_cast<int>(std::floor(p.y * 300)),
                             static_cast<int>(std::floor(p.z * 300)));
        double g = (0.78 + 0.44 * grain) * (1 - 0.28 * smoothstep(0.55f, 0.78f, streak)) * (0.93 + 0.14 * speck);
        albedo = V3{0.43, 0.42, 0.40} * g;
    } else {
        float patch = fbm(static_cast<float>(p.x * 1.5), static_cast<float>(p.z * 1.5), 7, 4);
        albedo = V3{0.13, 0.16, 0.09} * (0.75 + 0.5 * patch);
    }
    // The shadow ray starts 0.01 off the surface along the normal, so that it does not hit the
    // stone it leaves.
    double diffuse = std::max(0.0, dot(n, sun)) * soft_shadow(p + n * 0.01, sun);
    double ao = occlusion(p, n);
    // A face turned up sees the whole sky, a vertical one half and one facing down none, each
    // reduced by nearby stone.
    double sky_light = (0.5 + 0.5 * n.y) * ao;
    // The separate channel weights make sunlight warm (1.45 red to 1.18 blue) and skylight cool
    // (0.30 to 0.42).
    V3 lit = {albedo.x * (1.45 * diffuse + 0.30 * sky_light), albedo.y * (1.36 * diffuse + 0.34 * sky_light),
              albedo.z * (1.18 * diffuse + 0.42 * sky_light)};
    // Haze with distance.
    double fog = 1 - std::exp(-0.0012 * t * t);
    return lit * (1 - fog) + V3{0.42, 0.47, 0.44} * fog;
}

void sculpture(Canvas& c)
{
    const V3 eye = {0.15, 1.2, 4.7}, target = {0.0, 1.12, 0};
    V3 fwd = normalize(target - eye);
    // The view must not be straight up or down, or this cross product has no length. The up vector
    // below needs no normalize, being the product of two perpendicular unit vectors.
    V3 right = normalize(cross(fwd, {0, 1, 0}));
    V3 up = cross(right, fwd);
    const int x0 = NAME_W, w = SCREEN_W - NAME_W, h = BAND_TOP;
    const double half = std::tan(19.5 * PI / 180);
    auto shoot = [&](double x, double y) {
        // Both axes are divided by half the height, which keeps proportions true: the view is 39
        // degrees high and slightly wider, 224 by 212 pixels. The minus sign turns rows, which
        // grow downward, into upward v.
        double u = (x - w / 2.0) / (h / 2.0) * half, v = -(y - h / 2.0) / (h / 2.0) * half;
        V3 col = trace(eye, normalize(fwd + right * u + up * v));
        // A photograph's falloff toward the corners.
        double vignette = 1 - 0.35 * (u * u + v * v) / (2 * half * half);
        return col * vignette;
    };
    // One ray through each pixel's centre, then four more where the
    // picture changes sharply (the figures' edges).
    std::vector<V3> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px[static_cast<size_t>(y) * w + x] = shoot(x + 0.5, y + 0.5);
        }
    }
    // Refined pixels go into a copy, so every comparison below uses the first pass and does not
    // depend on pixels already replaced.
    std::vector<V3> out = px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            V3 me = px[static_cast<size_t>(y) * w + x];
            double most = 0;
            for (int k = 0; k < 4; ++k) {
                // k walks right, left, down and up. Neighbours outside the picture are skipped by
                // the next test.
                int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                if (nx >= 0 && ny >= 0 && nx < w && ny < h) {
                    V3 d = px[static_cast<size_t>(ny) * w + nx] - me;
                    most = std::max(most, std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z));
                }
            }
            if (most > 0.08) {
                V3 sum = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    // Samples the centres of the pixel's four quarters, at 0.25 and 0.75 each way.
                    // Their mean replaces the first ray's colour.
                    sum = sum + shoot(x + 0.25 + 0.5 * (k % 2), y + 0.25 + 0.5 * (k / 2));
                }
                out[static_cast<size_t>(y) * w + x] = sum * 0.25;
            }
        }
    }
    // Linear light to picture values: clamped to 0 to 1, then a gamma of 2.2, so 0.5 becomes about
    // 186. Averaging has to be done before this step.
    auto tone = [](double v) { return static_cast<float>(255 * std::pow(std::max(0.0, std::min(1.0, v)), 1 / 2.2)); };
    // Each traced pixel fills a block of c.s by c.s samples, overwriting whatever was there, so
    // the picture goes in before the name and the band.
    for (int y = 0; y < h * c.s; ++y) {
        for (int x = 0; x < w * c.s; ++x) {
            V3 col = out[static_cast<size_t>(y / c.s) * w + x / c.s];
            at(c.im, x0 * c.s + x, y) = {tone(col.x), tone(col.y), tone(col.z)};
        }
    }
}

void makers_name(Canvas& c)
{
    const char* lines[2] = {"Orvenholm", "Kollektiv"};
    Path paths[2];
    double length = 0, thick = 0;
    for (int i = 0; i < 2; ++i) {
        paths[i] = text_path(FRAKTUR, lines[i], 100, 0, 0);
        double x0, y0, x1, y1;
        bounds(paths[i], x0, y0, x1, y1);
        length = std::max(length, x1 - x0);
        thick = std::max(thick, y1 - y0);
    }
    // One scale for both lines, so their letters match in size: the longer line must fit 196
    // pixels and the taller one 40.
    double k = std::min(196 / length, 40 / thick);
    for (int i = 0; i < 2; ++i) {
        double x0, y0, x1, y1;
        bounds(paths[i], x0, y0, x1, y1);
        // Reads from the bottom up: the letters' tops face left.
        double base_x = 8 + i * 44 + (-y0) * k;
        double bottom = 8 + (196 + (x1 - x0) * k) / 2;
        // A quarter turn: the old y becomes x and the old x becomes minus y. The line's left end
        // lands on bottom and its top edge on x = 8 + i * 44, so the two columns are 44 apart.
        Path p = transform(paths[i], Affine{0, k, base_x, -k, 0, bottom + x0 * k});
        Mask m = shape(c, p);
        lay(c, blur(mask_shift(m, 3 * c.s, 2 * c.s), 0.8f * c.s), rgb(190, 0, 0));
        lay(c, grow(m, 0.6f * c.s), rgb(40, 0, 0));
        lay_fn(c, m, [](double, double y) { return mix(WHITE, rgb(214, 214, 220), static_cast<float>(y / 220)); });
    }
}

void bottom_band(Canvas& c)
{
    lay_fn(c, shape(c, rect_path(0, BAND_TOP, SCREEN_W, SCREEN_H)), [](double, double y) {
        // Four rows of red fading darker, twenty of black for the words, then four more of red
        // down to the picture's edge.
        double v = y - BAND_TOP;
        if (v < 4) {
            return mix(rgb(255, 70, 50), rgb(150, 0, 0), static_cast<float>(v / 4));
        }
        if (v >= 24) {
            return mix(rgb(200, 10, 10), rgb(110, 0, 0), static_cast<float>((v - 24) / 4));
        }
        return BLACK;
    });
    // The box is centred across the screen at x = 160 and sits within the black rows 216 to 235.
    Path words = text_in_box(SANS_BOLD, "PROUDLY PRESENTS", 104, 221, 216, 229, 12);
    lay(c, shape(c, words), WHITE);
}

}  // namespace

std::vector<uint8_t> picture_top()
{
    Canvas c = make_canvas(TOP_W, TOP_H, TOP_SS, BLACK);
    // The stripe goes first because some of the title's traces reach down to row 36 and must lie
    // over it.
    top_stripe(c);
    circuit_title(c);
    Image im = finish(c);
    // The status bar is written here.
    paint_rect(im, STATUS_X, 0, TOP_W, STRIPE_TOP, BLACK);
    return bmp24(im);
}

std::vector<uint8_t> picture_pelkmenu()
{
    Canvas c = make_canvas(SCREEN_W, SCREEN_H, MENU_SS, BLACK);
    // Olive band fading to black, with a red glow band across it.
    lay_fn(c, shape(c, rect_path(BAND_X, 0, SCREEN_W, BAND_END)), [](double x, double y) {
        // The clamp matters because raising a negative number to 1.4 gives no valid result.
        // Halfway down, f is 0.5 to the 1.4th, about 0.38.
        float f = std::pow(clamp01(1 - static_cast<float>(y / BAND_END)), 1.4f);
        Rgb olive = scale(rgb(112, 116, 40), f);
        float streak = 0.9f + 0.1f * std::sin(static_cast<float>(x) * 0.9f + static_cast<float>(y) * 0.15f);
        olive = scale(olive, streak);
        // Centred on the face's row and 24 rows wide: at row 92 it has dropped to 0.37. The olive
        // is dimmed where the glow is strong, so the red does not turn muddy.
        float glow = std::exp(-std::pow(static_cast<float>((y - FACE_Y) / 24), 2.0f));
        return add(scale(olive, 1 - 0.6f * glow), scale(rgb(210, 24, 10), glow * 0.85f));
    });
    chrome_title(c);
    // Subtitle below the title's left end.
    Path sub = text_in_box(SANS_COND_BOLD, "A TILE PUZZLE", 14, 109.5, 98, 117.5, 8);
    lay(c, mask_shift(shape(c, sub), c.s, c.s), rgb(70, 70, 80));
    lay(c, shape(c, sub), WHITE);
    grinning_face(c, FACE_X, FACE_Y, FACE_R);
    // The small square with a ring, top right.
    lay(c, shape_stroke(c, {{298, 3}, {316, 3}, {316, 21}, {298, 21}}, 1.5, true), rgb(150, 152, 160));
    lay(c, shape_stroke(c, arc_points(307, 12, 4.8, 0, 2 * PI, 40), 1.5, true), rgb(150, 152, 160));
    Image im = finish(c);
    // Cleared after finish, at the picture's own size, so both edges are sharp and the cleared
    // pixels are exactly BLACK.
    for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
            if (y >= BAND_END || (x < BAND_X && y >= MENU_TEXT_TOP)) {
                at(im, x, y) = BLACK;
            }
        }
    }
    return bmp24(im);
}

std::vector<uint8_t> picture_orvlogo()
{
    Canvas c = make_canvas(SCREEN_W, SCREEN_H, LOGO_SS, BLACK);
    sculpture(c);
    makers_name(c);
    bottom_band(c);
    return bmp24(finish(c));
}
