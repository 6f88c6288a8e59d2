// 16-bit pictures for the tests of drawing, freed when they go out of scope,
// and a pixel-for-pixel comparison of two of them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// In the game's own format, RGB565.
inline Surface surface16(int w, int h)
{
    return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0));
}

inline bool same_pixels(const SDL_Surface* a, const SDL_Surface* b)
{
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 2) != 0) {
            return false;
        }
    }
    return true;
}
