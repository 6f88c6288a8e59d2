#include "frontend_frames.h"

#include "../src/base/display.h"
#include "../src/main/frontend.h"
#include "../src/render/render.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

Frame blank_frame()
{
    const SDL_PixelFormat* f = screen->format;
    Frame frame(SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, f->BitsPerPixel,
                                     f->Rmask, f->Gmask, f->Bmask, f->Amask));
    SDL_FillRect(frame.get(), nullptr, SDL_MapRGB(frame->format, 0, 0, 0));
    return frame;
}

Frame backdrop_frame()
{
    Frame frame = blank_frame();
    SDL_Rect whole{0, 0, 320, 240};
    SDL_BlitSurface(pelkmenu, &whole, frame.get(), &whole);
    return frame;
}

void cursor(SDL_Surface* s, int x, int y)
{
    put_text(s, x, y, ".");
}

SDL_Surface* real_font = nullptr;

}  // namespace

void install_test_font()
{
    constexpr int GLYPH_W = 14;
    constexpr int GLYPH_H = 24;
    constexpr int GLYPHS = 59;  // codes 32 to 90
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* font = SDL_CreateRGBSurface(SDL_SWSURFACE, GLYPH_W, GLYPH_H * GLYPHS, f->BitsPerPixel,
                                             f->Rmask, f->Gmask, f->Bmask, f->Amask);
    const Uint32 black = SDL_MapRGB(font->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(font->format, 255, 255, 255);
    SDL_FillRect(font, nullptr, black);
    // Glyph k: a row at 2 + k % 20 and a column at 2 + 4 * (k / 20), a pair no other glyph has.
    for (int k = 1; k < GLYPHS; ++k) {
        SDL_Rect row{0, static_cast<Sint16>(GLYPH_H * k + 2 + k % 20), GLYPH_W, 1};
        SDL_Rect col{static_cast<Sint16>(2 + 4 * (k / 20)), static_cast<Sint16>(GLYPH_H * k), 1, GLYPH_H};
        SDL_FillRect(font, &row, white);
        SDL_FillRect(font, &col, white);
    }
    SDL_SetColorKey(font, SDL_SRCCOLORKEY, black);
    real_font = font_1;
    font_1 = font;
}

void remove_test_font()
{
    if (real_font != nullptr) {
        SDL_FreeSurface(font_1);
        font_1 = real_font;
        real_font = nullptr;
    }
}

Frame menu_frame(int selected)
{
    Frame f = backdrop_frame();
    put_text(f.get(), 60, 124, "START");
    put_text(f.get(), 60, 156, "PASSWORD");
    put_text(f.get(), 60, 188, "CREDITS");
    put_text1(f.get(), 40, 220, "A GAME BY VARN, MILSAN AND LU4~");
    const int cursor_y[] = {116, 148, 180};
    cursor(f.get(), 42, cursor_y[selected - 1]);
    return f;
}

Frame difficulty_frame(int selected)
{
    Frame f = backdrop_frame();
    put_text(f.get(), 60, 142, "EASY");
    put_text(f.get(), 60, 174, "DIFFICULT");
    put_text1(f.get(), 40, 220, "A GAME BY VARN, MILSAN AND LU4~");
    const int cursor_y[] = {134, 166};
    cursor(f.get(), 42, cursor_y[selected - 1]);
    return f;
}

Frame password_frame(const char* entry, int cursor_at, int result_level)
{
    Frame f = backdrop_frame();
    put_text(f.get(), 50, 130, "ENTER PASSWORD");
    put_text(f.get(), 130, 160, entry);
    // The dot goes under the selected letter, 16 pixels per letter.
    cursor(f.get(), 130 + 16 * cursor_at, 170);
    if (result_level < 0) {
        put_text(f.get(), 50, 200, "WRONG PASSWORD");
    } else if (result_level > 0) {
        char line[32];
        std::snprintf(line, sizeof line, "LEVEL %d", result_level);
        put_text(f.get(), 105, 200, line);
    }
    return f;
}

Frame credits_frame()
{
    Frame f = blank_frame();
    put_text(f.get(), 90, 40, "CREDITS!");
    put_text(f.get(), 50, 88, "CODE:   VARN");
    put_text(f.get(), 50, 112, "DESIGN: MILSAN");
    put_text(f.get(), 50, 136, "MUSIC:  LU4");
    return f;
}

Frame greetings_frame(int first)
{
    Frame f = blank_frame();
    put_text(f.get(), 90, 10, "GREETINGS!");
    for (int k = 0; k < 6; ++k) {
        put_text(f.get(), 55, 52 + 24 * k, greet_names[first + k]);
    }
    put_text1(f.get(), 70, 212, "GREETINGS IN NO ORDER!~");
    put_text1(f.get(), 60, 220, "USE UP AND DOWN TO SCROLL!~");
    return f;
}

bool screen_equals(SDL_Surface* frame)
{
    SDL_LockSurface(screen);
    SDL_LockSurface(frame);
    bool same = true;
    for (int y = 0; y < screen->h && same; ++y) {
        same = std::memcmp(static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch,
                           static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch,
                           static_cast<size_t>(screen->w) * 2) == 0;
    }
    SDL_UnlockSurface(frame);
    SDL_UnlockSurface(screen);
    return same;
}

std::string screen_label(const Frames& frames)
{
    for (const auto& f : frames) {
        if (screen_equals(f.second.get())) {
            return f.first;
        }
    }
    return "?";
}
