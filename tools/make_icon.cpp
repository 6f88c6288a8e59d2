// Writes the game's icon picture as a PNG for the desktop's menus, enlarged
// by a whole number with sharp pixels; white, the icon's background, becomes
// transparent.
//   make_icon ICON.bmp SCALE OUT.png
#include "png.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon ICON.bmp SCALE OUT.png\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, which the scale < 1 test below turns away.
    const int scale = std::atoi(argv[2]);
    SDL_Surface* loaded = SDL_LoadBMP(argv[1]);
    if (loaded == nullptr || scale < 1) {
        std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    // The blit converts whatever pixel format the BMP has to 32 bits with red, green and blue at
    // fixed places, which the shifts in the loop rely on.
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(loaded, nullptr, icon, nullptr);
    const int w = icon->w * scale;
    const int h = icon->h * scale;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // pitch counts bytes, so the row offset is added before the cast to 32-bit pixels.
        // Dividing by scale repeats source pixels: at scale 4, output rows 0 to 3 all read source
        // row 0.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(icon->pixels) +
                                                            (y / scale) * icon->pitch);
        for (int x = 0; x < w; ++x) {
            // The top byte belongs to no colour mask; dropping it lets white compare equal to
            // 0xFFFFFF.
            const uint32_t p = row[x / scale] & 0xFFFFFF;
            uint8_t* out = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = p == 0xFFFFFF ? 0 : 255;
        }
    }
    SDL_FreeSurface(icon);
    SDL_FreeSurface(loaded);
    if (!png_write_rgba(argv[3], w, h, rgba)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
