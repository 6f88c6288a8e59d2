// Frame cost of showing the 320x240 picture on the desktop, to choose how
// to enlarge it. Run under a real X display (Xvfb will do):
//   flip_bench scaler          the whole-number scaler alone, 2x..4x, no display
//   flip_bench plain           a 320x240 16-bit window, SDL_Flip per frame
//   flip_bench scaled N        our scaler into an N-times window, then the update
//   flip_bench full            our scaler centred on the desktop-sized fullscreen
// With the compatibility layer over SDL2, "plain" with SDL12COMPAT_WINDOW_SCALING
// and SDL12COMPAT_SCALE_METHOD=nearest measures its own enlargement.
#include "desktop_view.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int W = 320;
constexpr int H = 240;
constexpr int FRAMES = 300;

uint32_t lut[65536];

// A picture that changes every frame, as the game's does.
void draw_frame(SDL_Surface* s, int n)
{
    SDL_LockSurface(s);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < W; ++x) {
            row[x] = static_cast<uint16_t>((x + n) * 33 + y * 2049);
        }
    }
    SDL_UnlockSurface(s);
}

double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

SDL_Surface* new_picture()
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
}

int bench_scaler()
{
    SDL_Surface* pic = new_picture();
    draw_frame(pic, 0);
    for (int scale = 2; scale <= 4; ++scale) {
        SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, W * scale, H * scale, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        build_palette(lut, out->format);
        const auto t0 = std::chrono::steady_clock::now();
        for (int n = 0; n < FRAMES; ++n) {
            scale_picture(pic, out, lut, {scale, 0, 0});
        }
        std::printf("scaler %dx: %.3f ms per frame\n", scale, ms_since(t0) / FRAMES);
        SDL_FreeSurface(out);
    }
    SDL_FreeSurface(pic);
    return 0;
}

int bench_display(bool scaled, int scale, bool full = false)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* window = full     ? SDL_SetVideoMode(0, 0, 32, SDL_SWSURFACE | SDL_FULLSCREEN)
                          : scaled ? SDL_SetVideoMode(W * scale, H * scale, 32, SDL_SWSURFACE)
                                   : SDL_SetVideoMode(W, H, 16, SDL_SWSURFACE);
    SDL_Surface* pic = scaled ? new_picture() : window;
    if (window == nullptr || pic == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    Placement at{scale, 0, 0};
    if (scaled) {
        build_palette(lut, window->format);
        at = centred_placement(W, H, window->w, window->h);
    }
    double draw_ms = 0;
    double show_ms = 0;
    for (int n = 0; n < FRAMES; ++n) {
        auto t0 = std::chrono::steady_clock::now();
        draw_frame(pic, n);
        draw_ms += ms_since(t0);
        t0 = std::chrono::steady_clock::now();
        if (scaled) {
            SDL_LockSurface(window);
            scale_picture(pic, window, lut, at);
            SDL_UnlockSurface(window);
            SDL_UpdateRect(window, at.x, at.y, static_cast<Uint32>(W * at.scale), static_cast<Uint32>(H * at.scale));
        } else {
            SDL_Flip(window);
        }
        // As the game does every frame; the compatibility layer shows a
        // partial update only then.
        SDL_PumpEvents();
        show_ms += ms_since(t0);
    }
    const int shown_w = window->w;
    const int shown_h = window->h;
    std::printf("%s window %dx%d (%d bpp): show %.3f ms per frame (drawing the test picture %.3f ms)\n",
                scaled ? "scaled" : "plain", shown_w, shown_h, window->format->BitsPerPixel, show_ms / FRAMES,
                draw_ms / FRAMES);
    if (scaled) {
        SDL_FreeSurface(pic);
    }
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "scaler") == 0) {
        return bench_scaler();
    }
    if (argc >= 2 && std::strcmp(argv[1], "plain") == 0) {
        return bench_display(false, 1);
    }
    if (argc >= 2 && std::strcmp(argv[1], "full") == 0) {
        return bench_display(true, 1, true);
    }
    if (argc >= 3 && std::strcmp(argv[1], "scaled") == 0) {
        return bench_display(true, std::atoi(argv[2]));
    }
    std::fprintf(stderr, "usage: flip_bench scaler | plain | scaled N | full\n");
    return 2;
}
