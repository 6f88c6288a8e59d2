// Drawing helpers for the picture generator: float colour images, coverage
// masks, vector paths with an anti-aliased rasteriser, distance fields,
// blurs and noise. Everything is deterministic: no clock, no threads, and
// the only randomness is the integer hash below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r, g, b;  // 0..255
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;  // row-major, top row first
};

struct Mask {
    int w = 0, h = 0;
    std::vector<float> a;  // coverage 0..1, row-major
};

struct Pt {
    double x, y;
};

// Closed contours; filled with the non-zero winding rule.
struct Path {
    std::vector<std::vector<Pt>> contours;
};

// Affine map: x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
    double a, b, c, d, e, f;
};

// --- colours ---
Rgb rgb(float r, float g, float b);
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float k);
Rgb add(Rgb a, Rgb b);
Rgb hsv(float h, float s, float v);  // h in turns (0..1)
float clamp01(float v);
float smoothstep(float e0, float e1, float v);
// Piecewise-linear colour ramp over evenly spaced stops.
Rgb ramp(const std::vector<Rgb>& stops, float t);

// --- images and masks ---
Image make_image(int w, int h, Rgb fill);
Mask make_mask(int w, int h, float fill = 0);
Rgb& at(Image& im, int x, int y);
float& at(Mask& m, int x, int y);
float sample(const Mask& m, int x, int y);  // 0 outside
// Lays colour over the image where the mask covers it.
void paint(Image& im, const Mask& m, Rgb c);
void paint_rect(Image& im, int x0, int y0, int x1, int y1, Rgb c);  // x1, y1 exclusive
// Mask arithmetic: union (max), intersection (product).
void mask_union(Mask& into, const Mask& m);
Mask mask_intersect(const Mask& a, const Mask& b);
Mask mask_shift(const Mask& m, int dx, int dy);
// Averages factor x factor blocks.
Image downsample(const Image& im, int factor);
Mask downsample(const Mask& m, int factor);

// --- paths ---
Path rect_path(double x0, double y0, double x1, double y1);
Path ellipse_path(double cx, double cy, double rx, double ry, int segments = 96);
Path polygon_path(const std::vector<Pt>& pts);
Path round_rect_path(double x0, double y0, double x1, double y1, double radius);
// A thick polyline as separate quads and round joints (fill each into a mask).
std::vector<Path> stroke_paths(const std::vector<Pt>& pts, double width, bool closed = false);
// Arc from angle a0 to a1 (radians, y down), as points.
std::vector<Pt> arc_points(double cx, double cy, double r, double a0, double a1, int segments = 48);
Path transform(const Path& p, Affine t);
Affine rotate_at(double radians, double cx, double cy);
Affine shear_x(double k, double y0);  // x += k (y0 - y): leans right above y0
void bounds(const Path& p, double& x0, double& y0, double& x1, double& y1);
void add_quad(std::vector<Pt>& c, Pt p0, Pt p1, Pt p2);
void add_cubic(std::vector<Pt>& c, Pt p0, Pt p1, Pt p2, Pt p3);

// Fills a path into a mask (union with what is there), anti-aliased.
void fill(Mask& m, const Path& p);
Mask fill_new(int w, int h, const Path& p);
Mask stroke_new(int w, int h, const std::vector<Pt>& pts, double width, bool closed = false);

// --- fields ---
// Euclidean distance in pixels to the nearest covered (>= 0.5) pixel; 0 there.
std::vector<float> distance_outside(const Mask& m);
// Distance to the nearest uncovered pixel; 0 outside.
std::vector<float> distance_inside(const Mask& m);
// Pixels within `radius` of the mask (soft-edged by one pixel).
Mask grow(const Mask& m, float radius);
Mask blur(const Mask& m, float sigma);

// --- noise ---
uint32_t hash3(int x, int y, int z);
float hash01(int x, int y, int z = 0);  // 0..1
float value_noise(float x, float y, float z = 0);
float fbm(float x, float y, float z, int octaves);

// --- output ---
// Picture bytes as 24-bit rows, top row first.
std::vector<uint8_t> to_bytes(const Image& im);
