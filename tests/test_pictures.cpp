// The built-in pictures: their files, how they load and key, the layout
// the drawing code relies on, and that the generator reproduces them.
#include "frontend_frames.h"
#include "harness.h"

#include "../src/base/display.h"
#include "../src/render/render.h"
#include "gfx.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct PictureCase {
    const char* name;
    const unsigned char* bytes;
    unsigned size;
    SDL_Surface** surface;
    int w, h, bits;
    KeyColour key;
};

// The game's 17 pictures, from the picture table.
const PictureCase PICTURES[] = {
#define PICTURE(name, bytes, w, h, bits, key) {#name, gfx_##name, gfx_##name##_size, &name, w, h, bits, key},
#define ICON(...)
#include "pictures.def"
#undef PICTURE
};

const PictureInfo& ICON_INFO = PICTURE_INFO[std::size(PICTURE_INFO) - 1];

uint32_t le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

SDL_Surface* decode(const unsigned char* bytes, unsigned size)
{
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_Surface* s = SDL_LoadBMP_RW(rw, 1);
    return s;
}

Rgb decoded_pixel(SDL_Surface* s, int x, int y)
{
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 v = 0;
    if (s->format->BytesPerPixel == 1) {
        v = row[x];
    } else {
        // A 3-byte pixel's value is read in the machine's byte order.
        const uint8_t* p = row + x * 3;
        v = SDL_BYTEORDER == SDL_BIG_ENDIAN ? p[0] << 16 | p[1] << 8 | p[2] : p[0] | p[1] << 8 | p[2] << 16;
    }
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return {r, g, b};
}

// A 16-bit pixel read without locking each time (the caller locks).
uint16_t raw16(SDL_Surface* s, int x, int y)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 2, sizeof v);
    return v;
}

Rgb key_rgb(KeyColour k)
{
    return {k.red, k.green, k.blue};
}

}  // namespace

TEST(Pictures, FilesHaveTheirByteCountSizeAndDepth)
{
    for (const PictureCase& p : PICTURES) {
        SCOPED_TRACE(p.name);
        ASSERT_GE(p.size, 54u);
        EXPECT_EQ(p.bytes[0], 'B');
        EXPECT_EQ(p.bytes[1], 'M');
        EXPECT_EQ(le32(p.bytes + 2), p.size);
        EXPECT_EQ(le32(p.bytes + 10), p.bits == 8 ? 1078u : 54u);
        const unsigned row = (p.w * p.bits / 8 + 3) & ~3u;
        EXPECT_EQ(le32(p.bytes + 10) + row * p.h, p.size);
        SDL_Surface* s = decode(p.bytes, p.size);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_EQ(s->w, p.w);
        EXPECT_EQ(s->h, p.h);
        EXPECT_EQ(s->format->BitsPerPixel, p.bits);
        if (p.bits == 8) {
            ASSERT_NE(s->format->palette, nullptr);
            EXPECT_EQ(s->format->palette->ncolors, 256);
        }
        SDL_FreeSurface(s);
    }
    EXPECT_STREQ(ICON_INFO.name, "icon");
    EXPECT_EQ(le32(gfx_icon + 2), gfx_icon_size);
    SDL_Surface* icon = decode(gfx_icon, gfx_icon_size);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, ICON_INFO.w);
    EXPECT_EQ(icon->h, ICON_INFO.h);
    EXPECT_EQ(icon->format->BitsPerPixel, ICON_INFO.bits);
    SDL_FreeSurface(icon);
}

// Draws each picture over a fill, piece by piece, and checks every pixel:
// the fill shows exactly where the file holds the key colour.
TEST(Pictures, KeyedPicturesShowTheBackgroundExactlyAtTheKeyColour)
{
    harness_start();
    const uint16_t fill = static_cast<uint16_t>(SDL_MapRGB(screen->format, 40, 80, 120));
    for (const PictureCase& p : PICTURES) {
        SCOPED_TRACE(p.name);
        SDL_Surface* loaded = *p.surface;
        SDL_Surface* original = decode(p.bytes, p.size);
        ASSERT_NE(original, nullptr);
        EXPECT_EQ((loaded->flags & SDL_SRCCOLORKEY) != 0, p.key.keyed);
        const Rgb key = key_rgb(p.key);
        long holes = 0, shown = 0, wrong = 0;
        for (int sy = 0; sy < p.h; sy += 240) {
            for (int sx = 0; sx < p.w; sx += 320) {
                SDL_FillRect(screen, nullptr, fill);
                drawPic(screen, 0, 0, 320, 240, loaded, sx, sy, 320, 240);
                SDL_LockSurface(original);
                SDL_LockSurface(loaded);
                SDL_LockSurface(screen);
                for (int y = sy; y < std::min(p.h, sy + 240); ++y) {
                    for (int x = sx; x < std::min(p.w, sx + 320); ++x) {
                        const bool is_key = p.key.keyed && decoded_pixel(original, x, y) == key;
                        const uint16_t want = is_key ? fill : raw16(loaded, x, y);
                        if (raw16(screen, x - sx, y - sy) != want) {
                            ++wrong;
                        }
                        (is_key ? holes : shown) += 1;
                    }
                }
                SDL_UnlockSurface(screen);
                SDL_UnlockSurface(loaded);
                SDL_UnlockSurface(original);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(shown, 0);
        if (p.key.keyed) {
            EXPECT_GT(holes, 0);
        }
        SDL_FreeSurface(original);
    }
    harness_stop();
}

namespace {

// Counts pixels of a decoded picture's rectangle that are not `key`.
int count_not(SDL_Surface* s, int x0, int y0, int w, int h, Rgb key)
{
    int n = 0;
    SDL_LockSurface(s);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            n += decoded_pixel(s, x, y) == key ? 0 : 1;
        }
    }
    SDL_UnlockSurface(s);
    return n;
}

bool cells_equal(SDL_Surface* a, SDL_Surface* b, int x0, int y0)
{
    for (int y = y0; y < y0 + 16; ++y) {
        for (int x = x0; x < x0 + 16; ++x) {
            if (!(decoded_pixel(a, x, y) == decoded_pixel(b, x, y))) {
                return false;
            }
        }
    }
    return true;
}

Rgb cell_mean(SDL_Surface* s, int x0, int y0)
{
    long red = 0, green = 0, blue = 0;
    for (int y = y0 + 3; y < y0 + 13; ++y) {
        for (int x = x0 + 3; x < x0 + 13; ++x) {
            Rgb c = decoded_pixel(s, x, y);
            red += c.r;
            green += c.g;
            blue += c.b;
        }
    }
    return {static_cast<int>(red / 100), static_cast<int>(green / 100), static_cast<int>(blue / 100)};
}

}  // namespace

TEST(Pictures, SheetsFollowTheirLayout)
{
    SDL_Surface* t1 = decode(gfx_tiles1, gfx_tiles1_size);
    SDL_Surface* t2 = decode(gfx_tiles2, gfx_tiles2_size);
    SDL_LockSurface(t1);
    SDL_LockSurface(t2);
    for (int set = 0; set < 2; ++set) {
        const int y = set * 48;
        // Crumbling tiles are the same on both sheets; the marks differ.
        EXPECT_TRUE(cells_equal(t1, t2, 0, y));
        EXPECT_TRUE(cells_equal(t1, t2, 16, y));
        EXPECT_TRUE(cells_equal(t1, t2, 32, y));
        for (int c = 3; c < 5; ++c) {
            EXPECT_FALSE(cells_equal(t1, t2, c * 16, y)) << "bar " << c;
        }
        for (int c = 0; c < 5; ++c) {
            EXPECT_FALSE(cells_equal(t1, t2, c * 16, y + 16)) << "arrow or pad " << c;
        }
        // Solid marks are darker than their outlines.
        EXPECT_LT(cell_mean(t1, 48, y).r, cell_mean(t2, 48, y).r);
        // Blue set first, green set second.
        for (int c = 0; c < 2; ++c) {
            Rgb m = cell_mean(t1, c * 16, y);
            if (set == 0) {
                EXPECT_GT(m.b, m.g + 30) << "cell " << c;
            } else {
                EXPECT_GT(m.g, m.b + 30) << "cell " << c;
            }
        }
        // The empty cell is white.
        EXPECT_EQ(count_not(t1, 64, y + 32, 16, 16, {255, 255, 255}), 0);
    }
    SDL_UnlockSurface(t1);
    SDL_UnlockSurface(t2);
    SDL_FreeSurface(t1);
    SDL_FreeSurface(t2);

    // Large font: glyphs only for the listed characters.
    SDL_Surface* f1 = decode(gfx_font_1, gfx_font_1_size);
    const std::string drawn = "!+,.0123456789:?ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int code = 32; code <= 90; ++code) {
        const int ink = count_not(f1, 0, (code - 32) * 24, 14, 24, {0, 0, 0});
        if (drawn.find(static_cast<char>(code)) != std::string::npos) {
            EXPECT_GT(ink, 4) << "code " << code;
        } else {
            EXPECT_EQ(ink, 0) << "code " << code;
        }
    }
    // The full stop carries its dot in the lower rows of its cell.
    EXPECT_EQ(count_not(f1, 0, ('.' - 32) * 24, 14, 14, {0, 0, 0}), 0);
    SDL_FreeSurface(f1);

    // Small font: cells 0-44, 46 and 47 hold glyphs, 45 and 48-59 are empty.
    SDL_Surface* f2 = decode(gfx_font_2, gfx_font_2_size);
    for (int cell = 0; cell < 60; ++cell) {
        const int ink = count_not(f2, cell * 8, 0, 8, 8, key_rgb(KEY_CYAN));
        const bool empty = cell == 45 || cell >= 48;
        EXPECT_EQ(ink == 0, empty) << "cell " << cell;
    }
    SDL_FreeSurface(f2);

    // The figure grows from frame to frame.
    SDL_Surface* a = decode(gfx_anim, gfx_anim_size);
    int last = 0;
    for (int frame = 0; frame < 4; ++frame) {
        const int body = count_not(a, frame * 16, 0, 16, 16, {255, 255, 255});
        EXPECT_GT(body, last) << "frame " << frame;
        last = body;
    }
    SDL_FreeSurface(a);
}

// Where the game writes its texts the backdrops are plain black.
TEST(Pictures, TextAreasStayBlack)
{
    SDL_Surface* menu = decode(gfx_pelkmenu, gfx_pelkmenu_size);
    EXPECT_EQ(count_not(menu, 0, 119, 164, 240 - 119, {0, 0, 0}), 0);
    EXPECT_EQ(count_not(menu, 0, 199, 320, 41, {0, 0, 0}), 0);
    EXPECT_GT(count_not(menu, 0, 0, 320, 103, {0, 0, 0}), 10000);  // the title is there
    SDL_FreeSurface(menu);
    SDL_Surface* panel = decode(gfx_top, gfx_top_size);
    EXPECT_EQ(count_not(panel, 150, 6, 170, 22, {0, 0, 0}), 0);
    EXPECT_EQ(count_not(panel, 0, 32, 320, 13, {0, 0, 0}), 320 * 13);  // the stripe
    SDL_FreeSurface(panel);
}

// The texts of the title menu, the difficulty choice and the password entry
// never touch the backdrop's face, nor come within two pixels of it. The
// face is the picture's only strong red (red at least 200 and less than half
// as much green); the glow across the band stays darker.
TEST(Pictures, MenuScreenTextsStayClearOfTheFace)
{
    harness_start();
    SDL_Surface* menu = decode(gfx_pelkmenu, gfx_pelkmenu_size);
    auto face = [&](int x, int y) {
        const Rgb c = decoded_pixel(menu, x, y);
        return c.r >= 200 && 2 * c.g < c.r;
    };
    int face_pixels = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            face_pixels += face(x, y);
        }
    }
    EXPECT_GT(face_pixels, 1000);  // the face is there at all
    std::vector<std::pair<std::string, Frame>> pages;
    for (int item = 1; item <= 3; ++item) {
        pages.emplace_back("menu item " + std::to_string(item), menu_frame(item));
    }
    for (int item = 1; item <= 2; ++item) {
        pages.emplace_back("difficulty item " + std::to_string(item), difficulty_frame(item));
    }
    for (int cursor = 0; cursor < 4; ++cursor) {
        pages.emplace_back("password, wrong, letter " + std::to_string(cursor), password_frame("WWWW", cursor, -1));
    }
    pages.emplace_back("password, level 32", password_frame("WWWW", 3, 32));
    constexpr int MARGIN = 2;
    for (const auto& page : pages) {
        SDL_Surface* f = page.second.get();
        int touching = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (raw16(f, x, y) == surface_raw(pelkmenu, x, y)) {
                    continue;  // backdrop, not text
                }
                for (int dy = -MARGIN; dy <= MARGIN; ++dy) {
                    for (int dx = -MARGIN; dx <= MARGIN; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        touching += nx >= 0 && nx < 320 && ny >= 0 && ny < 240 && face(nx, ny);
                    }
                }
            }
        }
        EXPECT_EQ(touching, 0) << page.first;
    }
    SDL_FreeSurface(menu);
    harness_stop();
}

#ifdef GEN_ASSETS_BIN
// Byte for byte only from the font files the pictures were drawn with; a
// system update that brings other versions skips the comparison, saying so.
TEST(Pictures, GeneratorReproducesTheCommittedFiles)
{
    const std::string fonts = std::string(GEN_ASSETS_BIN) + " --fonts-as-committed";
    if (std::system(fonts.c_str()) != 0) {
        GTEST_SKIP() << "the font files are not the versions the committed pictures were drawn from";
    }
    char dir[] = "/tmp/pelk_assets_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string command = std::string(GEN_ASSETS_BIN) + " " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto read = [](const std::string& path) {
        std::vector<unsigned char> bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f != nullptr) {
            int c;
            while ((c = std::fgetc(f)) != EOF) {
                bytes.push_back(static_cast<unsigned char>(c));
            }
            std::fclose(f);
        }
        return bytes;
    };
    for (const PictureInfo& p : PICTURE_INFO) {
        const std::string name = p.name;
        const std::string made = std::string(dir) + "/" + name + ".bmp";
        const std::vector<unsigned char> fresh = read(made);
        EXPECT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == read(std::string(ASSETS_DIR) + "/" + name + ".bmp")) << name;
        std::remove(made.c_str());
    }
    rmdir(dir);
}
#endif
