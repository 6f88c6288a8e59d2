/*
 * Turns strings into outline paths through FreeType, placed at a pen position or stretched to fill
 * a box. Text is decoded to code points, each letter is loaded unscaled, and FreeType's outline
 * walk feeds callbacks that append contours to a Path. The open faces are shared state, so
 * fonts_open must succeed before any text is laid out, and fonts_close comes last. The check of
 * the font files against recorded sizes and hashes reads them directly and needs no open font.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <cstdio>

// DejaVu fonts (Bitstream Vera licence with public-domain changes) and
// DejaVu Math TeX Gyre (GUST Font License) allow free use, including
// rendering their letters into pictures.
// Each file with the size and FNV-1a hash of the version the committed
// pictures were drawn from: another version may shape its letters otherwise.
struct FontFile {
    const char* path;
    long bytes;
    uint64_t hash;
};
// The order must follow FontId, because faces is filled in this order and later indexed by font.
static const FontFile FONT_FILES[FONT_COUNT] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 708920, 0x1b3be1b9d0324063ULL},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 667844, 0xcc1a15ac2d1f6b49ULL},
    {"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", 577192, 0x37fb4daaf5132735ULL},
};

constexpr unsigned FRAKTUR_BOLD_CAPITAL_A = 0x1D56C;
constexpr unsigned FRAKTUR_BOLD_SMALL_A = 0x1D586;

static FT_Library library;
// Static, so each starts as null; fonts_close relies on that to skip faces that were not opened.
static FT_Face faces[FONT_COUNT];

bool fonts_open()
{
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "gen_assets: FreeType failed to start\n");
        return false;
    }
    for (int i = 0; i < FONT_COUNT; ++i) {
        if (FT_New_Face(library, FONT_FILES[i].path, 0, &faces[i]) != 0) {
            std::fprintf(stderr, "gen_assets: cannot open %s\n", FONT_FILES[i].path);
            return false;
        }
    }
    return true;
}

bool fonts_as_committed()
{
    // Goes through the whole list even after a mismatch, so one run reports each font that
    // differs.
    bool same = true;
    for (const FontFile& font : FONT_FILES) {
        FILE* f = std::fopen(font.path, "rb");
        long bytes = 0;
        uint64_t hash = 0xcbf29ce484222325ULL;
        int c;
        while (f != nullptr && (c = std::fgetc(f)) != EOF) {
            // FNV-1a takes the xor before the multiply, and the product wraps at 64 bits; swapping
            // the steps would give other hashes than those recorded.
            hash = (hash ^ static_cast<uint64_t>(c)) * 0x100000001b3ULL;
            ++bytes;
        }
        if (f == nullptr || bytes != font.bytes || hash != font.hash) {
            std::printf("%s is %s\n", font.path, f == nullptr ? "missing" : "another version");
            same = false;
        }
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    return same;
}

void fonts_close()
{
    for (FT_Face& f : faces) {
        if (f != nullptr) {
            FT_Done_Face(f);
            f = nullptr;
        }
    }
    FT_Done_FreeType(library);
}

static std::vector<unsigned> decode_utf8(const std::string& s)
{
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow, and the mask below strips its marker bits.
        // For the bytes C3 A9, extra is 1, the lead leaves 3, and 3 * 64 + 0x29 gives 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        // The size test stops a sequence cut off at the end of the string from reading past it.
        for (int k = 1; k <= extra && i + k < s.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The fraktur font is used for plain letters: map them to its bold fraktur range.
static unsigned font_code(FontId font, unsigned cp)
{
    if (font == FRAKTUR) {
        if (cp >= 'A' && cp <= 'Z') {
            // Both ranges run in alphabetical order without gaps, so an offset is enough: 'K'
            // becomes 0x1D56C + 10 = 0x1D576. Other characters pass through unchanged.
            return FRAKTUR_BOLD_CAPITAL_A + (cp - 'A');
        }
        if (cp >= 'a' && cp <= 'z') {
            return FRAKTUR_BOLD_SMALL_A + (cp - 'a');
        }
    }
    return cp;
}

// State handed through FreeType's user pointer. last is kept because the callbacks receive a
// segment's control and end points but not its start, which the curve helpers need.
struct Decompose {
    Path* path;
    double k, x, y;  // font units to pixels, pen
    Pt last;
};

static Pt map_point(const Decompose& d, const FT_Vector* v)
{
    // Font coordinates grow upward and picture rows downward, hence the minus on y.
    return {d.x + v->x * d.k, d.y - v->y * d.k};
}

static int move_to(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decompose*>(user);
    d->last = map_point(*d, to);
    // Opens a new contour; the other callbacks append to the latest one, so they depend on this
    // having run first. Returning 0 tells FreeType to go on.
    d->path->contours.push_back({d->last});
    return 0;
}

static int line_to(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decompose*>(user);
    d->last = map_point(*d, to);
    d->path->contours.back().push_back(d->last);
    return 0;
}

static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decompose*>(user);
    Pt end = map_point(*d, to);
    add_quad(d->path->contours.back(), d->last, map_point(*d, control), end);
    d->last = end;
    return 0;
}

static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decompose*>(user);
    Pt end = map_point(*d, to);
    add_cubic(d->path->contours.back(), d->last, map_point(*d, c1), map_point(*d, c2), end);
    d->last = end;
    return 0;
}

// Appends one letter's outline at the pen; returns its advance in pixels.
static double glyph(FontId font, unsigned cp, double size, double x, double y, Path* into)
{
    FT_Face face = faces[font];
    FT_UInt index = FT_Get_Char_Index(face, font_code(font, cp));
    // Without scaling, coordinates and advance come in font units and no pixel size has to be set.
    // A letter that fails to load adds no outline and no advance.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return 0;
    }
    // size is the height of the em square: with 2048 units per em and size 100, an advance of 1024
    // units is 50 pixels.
    double k = size / face->units_per_EM;
    if (into != nullptr && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        Decompose d{into, k, x, y, {0, 0}};
        FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
    }
    return face->glyph->advance.x * k;
}

Path text_path(FontId font, const std::string& text, double size, double x, double y, double tracking)
{
    Path p;
    for (unsigned cp : decode_utf8(text)) {
        // Spacing is the letter's own advance plus tracking, with no kerning between pairs.
        x += glyph(font, cp, size, x, y, &p) + tracking;
    }
    return p;
}

Path text_in_box(FontId font, const std::string& text, double x0, double y0, double x1, double y1,
                 double tracking)
{
    Path p = text_path(font, text, 100, 0, 0, tracking);
    double bx0, by0, bx1, by1;
    bounds(p, bx0, by0, bx1, by1);
    // The axes are scaled separately, so letters may be stretched to fill the box. Tracking is
    // given at size 100 and shrinks or grows with the width. The text needs ink in both
    // directions, since its bounds are the divisors.
    double sx = (x1 - x0) / (bx1 - bx0), sy = (y1 - y0) / (by1 - by0);
    return transform(p, Affine{sx, 0, x0 - bx0 * sx, 0, sy, y0 - by0 * sy});
}
