#include "harness.h"

#include "desktop_view.h"
#include <cstdio>

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "moves.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

std::vector<std::function<void(int)>> flip_hooks;

// Plain copies of the pictures' pixels: locking a run-length encoded picture
// decodes and re-encodes it, far too slow to do per pixel.
std::map<SDL_Surface*, std::vector<uint16_t>> picture_pixels;

void run_flip_hooks(int frame)
{
    // Hooks may add hooks; index so that growth is safe.
    for (size_t i = 0; i < flip_hooks.size(); ++i) {
        flip_hooks[i](frame);
    }
}

}  // namespace

void add_flip_hook(std::function<void(int frame)> hook)
{
    flip_hooks.push_back(std::move(hook));
    script_on_flip(run_flip_hooks);
}

void clear_flip_hooks()
{
    flip_hooks.clear();
    script_on_flip(nullptr);
}

void reset_state()
{
    std::memset(Map, 0, sizeof Map);
    MapData = Header{};
    Player = PlayerRecord{};
    curr_map = 1;
    maxmap = LEVEL_COUNT;
    diff = 1;
    px = py = r = 0;
    end_game = fin = cont = quit_pelk = 0;
    attempt_reset();
}

void harness_stop()
{
    picture_pixels.clear();
    if (screen != nullptr) {
        freestuff();
    }
}

void harness_start()
{
    harness_stop();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    script_reset();
    clear_flip_hooks();
    reset_state();
    startup();
    script_reset();
}

uint16_t surface_raw(SDL_Surface* s, int x, int y)
{
    if (s == screen) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint16_t v;
        std::memcpy(&v, row + x * 2, sizeof v);
        return v;
    }
    auto found = picture_pixels.find(s);
    if (found == picture_pixels.end()) {
        std::vector<uint16_t> copy(static_cast<size_t>(s->w * s->h));
        SDL_LockSurface(s);
        for (int j = 0; j < s->h; ++j) {
            std::memcpy(&copy[static_cast<size_t>(j * s->w)], static_cast<const uint8_t*>(s->pixels) + j * s->pitch,
                        static_cast<size_t>(s->w) * 2);
        }
        SDL_UnlockSurface(s);
        found = picture_pixels.emplace(s, std::move(copy)).first;
    }
    return found->second[static_cast<size_t>(y * s->w + x)];
}

uint16_t screen_raw(int x, int y)
{
    return surface_raw(screen, x, y);
}

Rgb screen_pixel(int x, int y)
{
    Uint8 red = 0;
    Uint8 green = 0;
    Uint8 blue = 0;
    SDL_GetRGB(screen_raw(x, y), screen->format, &red, &green, &blue);
    return {red, green, blue};
}

bool screen_shows(int x, int y, SDL_Surface* pic, int sx, int sy, int w, int h)
{
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (screen_raw(x + i, y + j) != surface_raw(pic, sx + i, sy + j)) {
                return false;
            }
        }
    }
    return true;
}

bool screen_shows_keyed(int x, int y, SDL_Surface* pic, int sx, int sy, int w, int h)
{
    const bool keyed = (pic->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = pic->format->colorkey;
    int matched = 0;
    for (int j = 0; j < h && y + j < screen->h; ++j) {
        for (int i = 0; i < w && x + i < screen->w; ++i) {
            const uint16_t p = surface_raw(pic, sx + i, sy + j);
            if (keyed && p == key) {
                continue;
            }
            if (screen_raw(x + i, y + j) != p) {
                return false;
            }
            ++matched;
        }
    }
    return matched > 0;
}

bool screen_shows_small_glyph(int x, int y, int cell)
{
    constexpr int SMALL = 8;  // the small font's cell edge
    return screen_shows_keyed(x, y, font_2, cell * SMALL, 0, SMALL, SMALL);
}

std::vector<SDL_Surface**> picture_handles()
{
    return {
#define PICTURE(name, ...) &name,
#define ICON(...)
#include "pictures.def"
#undef PICTURE
    };
}

void press_in(int delay, int button)
{
    script_press(script_frame() + delay, button);
}

void hold_each(int first, const uint32_t* masks, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const int f = first + static_cast<int>(i);
        script_hold(f, f, masks[i]);
    }
}

void replay_moves(const std::string& moves, size_t* begun)
{
    struct Replay {
        std::string moves;
        MoveReplay at;
        size_t* begun;
    };
    auto state = std::make_shared<Replay>(Replay{moves, {}, begun});
    script_set_pad(moves.empty() ? 0 : pad_of_letter(moves[0]));
    add_flip_hook([state](int) {
        script_set_pad(replay_pad(state->at, state->moves.c_str()));
        if (state->begun != nullptr) {
            *state->begun = state->at.next;
        }
    });
}

bool write_ppm(const std::string& path, int x, int y, int w, int h)
{
    w = w < 0 ? screen->w - x : w;
    h = h < 0 ? screen->h - y : h;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const uint16_t v = screen_raw(x + i, y + j);
            const unsigned char rgb[3] = {expand5(v >> 11), expand6((v >> 5) & 0x3F), expand5(v & 0x1F)};
            std::fwrite(rgb, 1, 3, f);
        }
    }
    return std::fclose(f) == 0;
}
