/*
 * Builds shapes as closed outlines, turns them into per-pixel coverage and lays colour over float
 * images through that coverage. The path builders flatten curves to points, fill() scans those
 * points into a Mask, and grow, blur and the distance fields derive further masks or per-pixel
 * values from it. paint() then mixes a colour into an Image, and to_bytes() rounds the result to
 * bytes at the very end. Nothing here keeps state between calls, so a result depends on the
 * arguments alone. Functions that combine two masks, or a mask and an image, walk both by one
 * index and need equal sizes.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>

static constexpr double PI = 3.14159265358979323846;

// Each sub-row adds 1/16 of coverage. That fraction is exact in a float, so a fully covered pixel
// sums to exactly 1.
constexpr int SUBROWS = 16;          // vertical samples per pixel row in the rasteriser

// Must stay above the largest squared distance in a picture, because edt() starts every pixel that
// is not a seed at this value.
constexpr float FAR = 1e9f;          // "no covered pixel" in the distance transform

// --- colours ---

Rgb rgb(float r, float g, float b)
{
    return {r, g, b};
}

// t is not limited here: 0 gives a, 1 gives b, and values outside that range run past the two
// colours. Callers clamp first where that matters, as ramp() does.
Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}

Rgb add(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Passing e0 greater than e1 gives a falling edge: with 5, 3 and v = 4 the fraction is -1 / -2 =
// 0.5. The two edges must differ, since their distance is the divisor.
float smoothstep(float e0, float e1, float v)
{
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgb hsv(float h, float s, float v)
{
    // Wraps any hue into one turn, so -0.25 becomes 0.75.
    h = h - std::floor(h);
    float k = h * 6;
    // The remainder matters for a tiny negative hue: adding 1 can round to exactly 1.0, which
    // makes k equal 6 and has to land in sector 0 again.
    int i = static_cast<int>(k) % 6;
    float f = k - std::floor(k);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float r = 0, g = 0, b = 0;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return {r * 255, g * 255, b * 255};
}

// Needs at least one stop. With five stops, t = 0.3 scales to 1.2 and mixes stop 1 and stop 2 by
// 0.2.
Rgb ramp(const std::vector<Rgb>& stops, float t)
{
    t = clamp01(t) * static_cast<float>(stops.size() - 1);
    size_t i = static_cast<size_t>(t);
    // At t = 1 there is no following stop to mix with, and a ramp of one stop always ends here.
    if (i >= stops.size() - 1) {
        return stops.back();
    }
    return mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

// --- images and masks ---

Image make_image(int w, int h, Rgb fill)
{
    Image im;
    im.w = w;
    im.h = h;
    im.px.assign(static_cast<size_t>(w) * h, fill);
    return im;
}

Mask make_mask(int w, int h, float fill)
{
    Mask m;
    m.w = w;
    m.h = h;
    m.a.assign(static_cast<size_t>(w) * h, fill);
    return m;
}

// No range check, unlike sample(): x and y must lie inside the picture. The reference points into
// the pixel vector, so it lasts only as long as that storage.
Rgb& at(Image& im, int x, int y)
{
    return im.px[static_cast<size_t>(y) * im.w + x];
}

float& at(Mask& m, int x, int y)
{
    return m.a[static_cast<size_t>(y) * m.w + x];
}

// Reading zero beyond the edges lets mask_shift() and blur() look past the border without checks
// of their own.
float sample(const Mask& m, int x, int y)
{
    if (x < 0 || y < 0 || x >= m.w || y >= m.h) {
        return 0;
    }
    return m.a[static_cast<size_t>(y) * m.w + x];
}

// Coverage acts as opacity: 0.25 moves a pixel a quarter of the way towards c. Painting the same
// mask twice therefore darkens or strengthens its soft edge further.
void paint(Image& im, const Mask& m, Rgb c)
{
    for (size_t i = 0; i < im.px.size(); ++i) {
        if (m.a[i] > 0) {
            im.px[i] = mix(im.px[i], c, m.a[i]);
        }
    }
}

void paint_rect(Image& im, int x0, int y0, int x1, int y1, Rgb c)
{
    // The limits are clipped to the image, so a rectangle partly or wholly outside is allowed.
    for (int y = std::max(0, y0); y < std::min(im.h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(im.w, x1); ++x) {
            at(im, x, y) = c;
        }
    }
}

void mask_union(Mask& into, const Mask& m)
{
    for (size_t i = 0; i < into.a.size(); ++i) {
        into.a[i] = std::max(into.a[i], m.a[i]);
    }
}

// The product treats the two coverages as independent, so two half-covered pixels give 0.25 and
// not 0.5.
Mask mask_intersect(const Mask& a, const Mask& b)
{
    Mask m = a;
    for (size_t i = 0; i < m.a.size(); ++i) {
        m.a[i] *= b.a[i];
    }
    return m;
}

// Each target pixel looks back by (dx, dy), so positive values move the shape right and down. What
// leaves the mask is lost and the uncovered border becomes 0.
Mask mask_shift(const Mask& m, int dx, int dy)
{
    Mask out = make_mask(m.w, m.h);
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            at(out, x, y) = sample(m, x - dx, y - dy);
        }
    }
    return out;
}

Image downsample(const Image& im, int factor)
{
    // The division drops a remainder: a width of 115 with factor 8 gives 14 columns, and the last
    // 3 source columns are ignored.
    Image out = make_image(im.w / factor, im.h / factor, rgb(0, 0, 0));
    float n = static_cast<float>(factor * factor);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            Rgb s{0, 0, 0};
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    s = add(s, im.px[static_cast<size_t>(y * factor + j) * im.w + x * factor + i]);
                }
            }
            at(out, x, y) = scale(s, 1 / n);
        }
    }
    return out;
}

Mask downsample(const Mask& m, int factor)
{
    Mask out = make_mask(m.w / factor, m.h / factor);
    float n = static_cast<float>(factor * factor);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            float s = 0;
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    s += m.a[static_cast<size_t>(y * factor + j) * m.w + x * factor + i];
                }
            }
            at(out, x, y) = s / n;
        }
    }
    return out;
}

// --- paths ---

Path rect_path(double x0, double y0, double x1, double y1)
{
    return Path{{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}};
}

// The first point is not repeated at the end, because fill() joins the last point of each contour
// to its first.
Path ellipse_path(double cx, double cy, double rx, double ry, int segments)
{
    std::vector<Pt> c;
    for (int i = 0; i < segments; ++i) {
        double t = 2 * PI * i / segments;
        c.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
    return Path{{c}};
}

Path polygon_path(const std::vector<Pt>& pts)
{
    return Path{{pts}};
}

Path round_rect_path(double x0, double y0, double x1, double y1, double radius)
{
    std::vector<Pt> c;
    // Adds nine points over a quarter turn, both ends included. The straight sides need no points
    // of their own: they appear where one corner's last point joins the next corner's first.
    auto corner = [&](double cx, double cy, double a0) {
        for (int i = 0; i <= 8; ++i) {
            double t = a0 + PI / 2 * i / 8;
            c.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
        }
    };
    // The order top right, bottom right, bottom left, top left keeps the outline running one way
    // round. Another order would make the joining sides cross.
    corner(x1 - radius, y0 + radius, -PI / 2);
    corner(x1 - radius, y1 - radius, 0);
    corner(x0 + radius, y1 - radius, PI / 2);
    corner(x0 + radius, y0 + radius, PI);
    return Path{{c}};
}

// The pieces must be filled one at a time. The quads and the round joints run in opposite
// directions, so inside a single path their windings would add up to 0 and cut holes where they
// overlap.
std::vector<Path> stroke_paths(const std::vector<Pt>& pts, double width, bool closed)
{
    std::vector<Path> out;
    double h = width / 2;
    size_t n = pts.size();
    // A closed line has one more segment, from the last point back to the first, which the index
    // modulo n below provides.
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        Pt a = pts[i], b = pts[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y;
        double len = std::sqrt(dx * dx + dy * dy);
        // Repeated points have no direction to take a normal from and would divide by zero. Their
        // joint is still drawn, so a single point gives a dot.
        if (len <= 0) {
            continue;
        }
        // The normal scaled to half the width. For a line from (0, 0) to (10, 0) with width 4 it
        // is (0, 2), giving a quad from y = -2 to y = 2.
        double nx = -dy / len * h, ny = dx / len * h;
        out.push_back(polygon_path({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny},
                                    {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}));
    }
    // The end points get a disc too, so an open line has round caps reaching half the width beyond
    // its ends.
    for (const Pt& p : pts) {
        out.push_back(ellipse_path(p.x, p.y, h, h, 24));
    }
    return out;
}

std::vector<Pt> arc_points(double cx, double cy, double r, double a0, double a1, int segments)
{
    std::vector<Pt> pts;
    // Both ends are included, so the result has segments + 1 points.
    for (int i = 0; i <= segments; ++i) {
        double t = a0 + (a1 - a0) * i / segments;
        pts.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return pts;
}

Path transform(const Path& p, Affine t)
{
    Path out = p;
    for (auto& c : out.contours) {
        for (Pt& q : c) {
            Pt o = q;
            q = {t.a * o.x + t.b * o.y + t.c, t.d * o.x + t.e * o.y + t.f};
        }
    }
    return out;
}

// Combines moving (cx, cy) to the origin, turning, and moving back, so that point stays fixed.
// Because y grows downwards, a positive angle turns clockwise on the picture.
Affine rotate_at(double radians, double cx, double cy)
{
    double c = std::cos(radians), s = std::sin(radians);
    return {c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy};
}

Affine shear_x(double k, double y0)
{
    return {1, -k, k * y0, 0, 1, 0};
}

void bounds(const Path& p, double& x0, double& y0, double& x1, double& y1)
{
    // A path without points keeps these inverted limits, with x0 greater than x1, so a caller that
    // divides by the width needs a path with points.
    x0 = y0 = 1e30;
    x1 = y1 = -1e30;
    for (const auto& c : p.contours) {
        for (const Pt& q : c) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
    }
}

// Curves are cut into a number of pieces fixed by their control polygon's
// length, so the same outline always gives the same points.
static int curve_pieces(double len)
{
    // A length of 40 gives 24 pieces, and from a length of 120 on the count stays at 64.
    return std::max(4, std::min(64, static_cast<int>(len / 2) + 4));
}

// Leaves p0 out, so the contour must already end there. Chained curves then share their joints
// without doubled points, and the last step has t = 1 and adds exactly p2.
void add_quad(std::vector<Pt>& c, Pt p0, Pt p1, Pt p2)
{
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y);
    int n = curve_pieces(len);
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        c.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                     u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
}

// Follows the same rule as add_quad(): p0 is expected in the contour already and p3 is the last
// point added.
void add_cubic(std::vector<Pt>& c, Pt p0, Pt p1, Pt p2, Pt p3)
{
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y);
    int n = curve_pieces(len);
    for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        c.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                     u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
}

// Adds the part of [xa, xb) that lies in each pixel of the row.
static void add_span(std::vector<float>& acc, double xa, double xb, float weight)
{
    int w = static_cast<int>(acc.size());
    // Clipping to zero first also makes the integer casts below round down, as they would not for
    // negative values.
    xa = std::max(xa, 0.0);
    xb = std::min(xb, static_cast<double>(w));
    if (xb <= xa) {
        return;
    }
    int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
    if (ia == ib) {
        acc[ia] += static_cast<float>(xb - xa) * weight;
        return;
    }
    // A span from 2.25 to 4.5 adds 0.75 to pixel 2, 1 to pixel 3 and 0.5 to pixel 4, each times
    // the weight.
    acc[ia] += static_cast<float>(ia + 1 - xa) * weight;
    for (int i = ia + 1; i < ib; ++i) {
        acc[i] += weight;
    }
    // A span ending exactly at the right border has ib equal to w, one past the last pixel, and
    // nothing left to add.
    if (ib < w) {
        acc[ib] += static_cast<float>(xb - ib) * weight;
    }
}

// Scans sixteen lines per pixel row. Along each line the covered length is exact, and only the
// vertical direction is sampled. Edges enter the active list when the scan reaches their top and
// leave at their bottom, so each line looks only at edges near it.
void fill(Mask& m, const Path& p)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double ymin = 1e30, ymax = -1e30, xmin = 1e30, xmax = -1e30;
    for (const auto& c : p.contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            Pt a = c[i], b = c[(i + 1) % c.size()];
            xmin = std::min(xmin, a.x);
            xmax = std::max(xmax, a.x);
            // A horizontal edge never crosses a scan line, and its zero height would be a divisor
            // later. Its end still counts for the horizontal limits above.
            if (a.y == b.y) {
                continue;
            }
            // Stores every edge from top to bottom and keeps the original direction as +1 or -1
            // for the winding count.
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
            ymin = std::min(ymin, std::min(a.y, b.y));
            ymax = std::max(ymax, std::max(a.y, b.y));
        }
    }
    if (edges.empty()) {
        return;
    }
    // The scan takes edges in order of their top with one forward index, so y0 must be the first
    // key.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
        if (a.y0 != b.y0) {
            return a.y0 < b.y0;
        }
        if (a.x0 != b.x0) {
            return a.x0 < b.x0;
        }
        return a.y1 < b.y1;
    });
    int row0 = std::max(0, static_cast<int>(std::floor(ymin)));
    int row1 = std::min(m.h - 1, static_cast<int>(std::floor(ymax)));
    int col0 = std::max(0, static_cast<int>(std::floor(xmin)));
    int col1 = std::min(m.w - 1, static_cast<int>(std::floor(xmax)));
    // A path wholly left or right of the mask ends here. Past this point the column range is used
    // to address acc.
    if (col1 < col0) {
        return;
    }
    std::vector<float> acc(static_cast<size_t>(m.w));
    std::vector<std::pair<double, int>> hits;
    std::vector<const Edge*> active;
    size_t next = 0;
    for (int row = row0; row <= row1; ++row) {
        std::fill(acc.begin() + col0, acc.begin() + col1 + 1, 0.0f);
        for (int s = 0; s < SUBROWS; ++s) {
            // Samples the middle of each sub-row: in row 3 the first line is at 3.03125.
            double y = row + (s + 0.5) / SUBROWS;
            while (next < edges.size() && edges[next].y0 <= y) {
                active.push_back(&edges[next++]);
            }
            hits.clear();
            size_t keep = 0;
            for (const Edge* e : active) {
                // An edge covers its top but not its bottom. A corner shared by two edges that
                // continue downwards is thus counted once, not twice.
                if (e->y1 <= y) {
                    continue;
                }
                // Compacts the list in place. This is sound because keep never gets ahead of the
                // element being read.
                active[keep++] = e;
                if (y >= e->y0) {
                    hits.push_back({e->x0 + (e->x1 - e->x0) * (y - e->y0) / (e->y1 - e->y0), e->dir});
                }
            }
            active.resize(keep);
            std::sort(hits.begin(), hits.end());
            int winding = 0;
            double start = 0;
            for (const auto& h : hits) {
                int before = winding;
                winding += h.second;
                // A span opens when the winding leaves 0 and closes when it returns. Crossings of
                // +1, +1, -1, -1 give one span from the first to the last, while +1, -1, +1, -1
                // gives two with a gap.
                if (before == 0 && winding != 0) {
                    start = h.first;
                } else if (before != 0 && winding == 0) {
                    add_span(acc, start, h.first, 1.0f / SUBROWS);
                }
            }
        }
        for (int x = col0; x <= col1; ++x) {
            float& v = at(m, x, row);
            // Taking the maximum makes repeated fills harmless, but two paths that cover different
            // halves of one pixel leave 0.5, not 1.
            v = std::max(v, std::min(1.0f, acc[x]));
        }
    }
}

Mask fill_new(int w, int h, const Path& p)
{
    Mask m = make_mask(w, h);
    fill(m, p);
    return m;
}

Mask stroke_new(int w, int h, const std::vector<Pt>& pts, double width, bool closed)
{
    Mask m = make_mask(w, h);
    for (const Path& p : stroke_paths(pts, width, closed)) {
        fill(m, p);
    }
    return m;
}

// --- fields ---

// One-dimensional squared distance transform (lower envelope of parabolas).
static void edt_1d(const float* f, float* d, int n, int* v, float* z)
{
    int k = 0;
    v[0] = 0;
    z[0] = -FAR;
    z[1] = FAR;
    // The place where the parabolas of q and p meet: left of it p is lower, right of it q.
    auto cut = [&](int q, int p) {
        return ((f[q] + static_cast<float>(q) * q) - (f[p] + static_cast<float>(p) * p)) / (2.0f * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        float s = cut(q, v[k]);
        // Drops parabolas that the new one hides completely. k cannot fall below 0: f lies between
        // 0 and FAR, so a cut is never lower than about -FAR / 2, which is above z[0].
        while (s <= z[k]) {
            --k;
            s = cut(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = FAR;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) {
            ++k;
        }
        float dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

static std::vector<float> edt(const Mask& m, bool inside)
{
    int w = m.w, h = m.h;
    std::vector<float> g(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < g.size(); ++i) {
        // Seeds are the pixels with distance 0. The area beyond the picture is no seed, so a fully
        // covered mask has no edge to measure inside distances from.
        bool seed = inside ? m.a[i] < 0.5f : m.a[i] >= 0.5f;
        g[i] = seed ? 0 : FAR;
    }
    // One set of work buffers serves both columns and rows, so it takes the longer side.
    int n = std::max(w, h);
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    // Columns first, then rows on those results. Squared distances add across the two directions,
    // so the root is taken only after the second pass. Without any seed every pixel ends near
    // 31623, the root of FAR.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[y] = g[static_cast<size_t>(y) * w + x];
        }
        edt_1d(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y) {
            g[static_cast<size_t>(y) * w + x] = d[y];
        }
    }
    for (int y = 0; y < h; ++y) {
        edt_1d(&g[static_cast<size_t>(y) * w], d.data(), w, v.data(), z.data());
        for (int x = 0; x < w; ++x) {
            g[static_cast<size_t>(y) * w + x] = std::sqrt(d[x]);
        }
    }
    return g;
}

std::vector<float> distance_outside(const Mask& m)
{
    return edt(m, false);
}

std::vector<float> distance_inside(const Mask& m)
{
    return edt(m, true);
}

Mask grow(const Mask& m, float radius)
{
    std::vector<float> d = distance_outside(m);
    Mask out = m;
    for (size_t i = 0; i < d.size(); ++i) {
        // With radius 2 a pixel at distance 1.5 is full, at 2 half covered and at 2.5 empty. The
        // maximum keeps the mask's own faint edge pixels, which are not seeds below 0.5.
        out.a[i] = std::max(m.a[i], clamp01(radius + 0.5f - d[i]));
    }
    return out;
}

// Runs a horizontal and then a vertical pass, which equals the full two-dimensional Gaussian at
// far less work. sigma must be above 0, as it is a divisor.
Mask blur(const Mask& m, float sigma)
{
    // Three sigmas to each side: 1.5 gives a radius of 5 and eleven weights.
    int r = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> k(2 * r + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i) {
        k[i + r] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += k[i + r];
    }
    // Makes the weights sum to 1, so the inside of a large shape keeps its coverage. Near the
    // border the zeros from outside still pull values down.
    for (float& v : k) {
        v /= sum;
    }
    Mask tmp = make_mask(m.w, m.h), out = make_mask(m.w, m.h);
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                s += k[i + r] * sample(m, x + i, y);
            }
            at(tmp, x, y) = s;
        }
    }
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                s += k[i + r] * sample(tmp, x, y + i);
            }
            at(out, x, y) = s;
        }
    }
    return out;
}

// --- noise ---

uint32_t hash3(int x, int y, int z)
{
    // The casts to unsigned make negative coordinates and overflowing products wrap in a defined
    // way, so the same inputs give the same picture everywhere.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 static_cast<uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float hash01(int x, int y, int z)
{
    // Uses the low 24 bits, which a float holds exactly. Both 0 and 1 can occur.
    return static_cast<float>(hash3(x, y, z) & 0xFFFFFF) / 16777215.0f;
}

float value_noise(float x, float y, float z)
{
    // Rounding down, not towards zero, keeps cells continuous over negative coordinates: -0.25
    // lies in cell -1 at 0.75.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y)),
        iz = static_cast<int>(std::floor(z));
    float fx = x - ix, fy = y - iy, fz = z - iz;
    // Eases the fraction so that the slope is 0 at cell borders, which hides the grid lines that
    // plain linear blending would show.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    fz = fz * fz * (3 - 2 * fz);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float c[2];
    for (int k = 0; k < 2; ++k) {
        float a = lerp(hash01(ix, iy, iz + k), hash01(ix + 1, iy, iz + k), fx);
        float b = lerp(hash01(ix, iy + 1, iz + k), hash01(ix + 1, iy + 1, iz + k), fx);
        c[k] = lerp(a, b, fy);
    }
    return lerp(c[0], c[1], fz);
}

// Each octave has about twice the detail and half the strength. Needs at least one octave, because
// the sum of strengths is the divisor.
float fbm(float x, float y, float z, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * value_noise(x, y, z);
        norm += amp;
        // The offsets move each octave's grid. Without them the origin would be a grid point in
        // every octave.
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.7f;
        z = z * 2.03f + 11.3f;
        amp *= 0.5f;
    }
    // Three octaves have a total strength of 0.875, and dividing by it brings the result back to
    // 0..1.
    return sum / norm;
}

// --- output ---

std::vector<uint8_t> to_bytes(const Image& im)
{
    std::vector<uint8_t> out;
    out.reserve(im.px.size() * 3);
    auto byte = [](float v) {
        // Limits before converting, since a highlight of 300 would otherwise wrap to 44.
        return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
    };
    for (const Rgb& c : im.px) {
        out.push_back(byte(c.r));
        out.push_back(byte(c.g));
        out.push_back(byte(c.b));
    }
    return out;
}
