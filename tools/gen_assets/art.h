// Shared pieces of the pictures: a supersampled canvas, the step that turns
// it into a keyed picture, letter styles and the figure's face.
#pragma once

#include "bmp.h"
#include "draw.h"
#include "pictures.h"
#include "text.h"

#include <functional>
#include <string>
#include <vector>

// A picture drawn at `s` times its size. Shapes are given in picture pixels.
struct Canvas {
    Image im;
    Mask alpha;  // what has been drawn, for keyed pictures
    int s;
};

Canvas make_canvas(int w, int h, int s, Rgb ground);
// Path in picture pixels to a mask at canvas size.
Mask shape(const Canvas& c, const Path& p);
Mask shape_stroke(const Canvas& c, const std::vector<Pt>& pts, double width, bool closed = false);
// Paints and marks the mask as drawn.
void lay(Canvas& c, const Mask& m, Rgb colour);
void lay_fn(Canvas& c, const Mask& m, const std::function<Rgb(double x, double y)>& colour);
// Opaque picture at its real size.
Image finish(const Canvas& c);
// Keyed picture: pixels drawn less than half become exactly the key; the rest
// keep their colour, moved off the key where 16-bit display colour would
// match it.
Image finish_keyed(const Canvas& c, Rgb key);
// A key colour of the picture table as a drawing colour.
Rgb key_rgb(const KeyColour& key);
// True when two colours are the same 5-6-5 display colour.
bool same_565(Rgb a, Rgb b);

// Surface normal of a rounded edge of `width` picture pixels inside the mask.
struct Normals {
    std::vector<float> x, y, z;
    std::vector<float> depth;  // distance from the edge, picture pixels
};
Normals bevel(const Canvas& c, const Mask& m, double width);

// Banner lettering: outline, drop shadow and a shaded fill given per pixel
// from the position and the normal.
struct LetterStyle {
    Rgb outline;
    double outline_width;  // picture pixels
    Rgb shadow;
    double shadow_dx, shadow_dy;
    double bevel_width;
    std::function<Rgb(double x, double y, float nx, float ny, float nz, float depth)> fill;
};
void draw_letters(Canvas& c, const Path& letters, const LetterStyle& style);

// Glossy lacquer (red, blue ...) between a light and a dark tone, lit from the top left.
LetterStyle glossy_style(Rgb light, Rgb base, Rgb dark, Rgb outline, double top, double bottom);

// The figure: a red ball with a smiling face, radius r, centred at cx, cy.
void draw_face(Canvas& c, double cx, double cy, double r);

// The pictures, each as its BMP file's bytes.
std::vector<uint8_t> picture_tiles(int sheet);  // 1 solid marks, 2 outlined marks
std::vector<uint8_t> picture_tiles_back();
std::vector<uint8_t> picture_top();
std::vector<uint8_t> picture_font_1();
std::vector<uint8_t> picture_font_2();
std::vector<uint8_t> picture_anim();
std::vector<uint8_t> picture_icon();
std::vector<uint8_t> picture_orvlogo();
std::vector<uint8_t> picture_pelkmenu();
std::vector<uint8_t> picture_paused();
std::vector<uint8_t> picture_congrats();
std::vector<uint8_t> picture_done();
std::vector<uint8_t> picture_welldone();
std::vector<uint8_t> picture_timeup();
std::vector<uint8_t> picture_ups();
std::vector<uint8_t> picture_gameover();
std::vector<uint8_t> picture_letsgo();

constexpr double PI = 3.14159265358979323846;
