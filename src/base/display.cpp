#include "display.h"

#include "field.h"
#include "gfx.h"
#include "gp2x.h"
#include "pictures.h"

SDL_Surface* screen = nullptr;
SDL_Event event;

SDL_Surface* tiles1 = nullptr;
SDL_Surface* tiles2 = nullptr;
SDL_Surface* tiles_back = nullptr;
SDL_Surface* top = nullptr;
SDL_Surface* font_1 = nullptr;
SDL_Surface* font_2 = nullptr;
SDL_Surface* anim = nullptr;
SDL_Surface* orvlogo = nullptr;
SDL_Surface* pelkmenu = nullptr;
SDL_Surface* paused = nullptr;
SDL_Surface* congrats = nullptr;
SDL_Surface* done = nullptr;
SDL_Surface* welldone = nullptr;
SDL_Surface* timeup = nullptr;
SDL_Surface* ups = nullptr;
SDL_Surface* gameover = nullptr;
SDL_Surface* letsgo = nullptr;

namespace {

constexpr Uint32 KEY_FLAGS = SDL_SRCCOLORKEY | SDL_RLEACCEL;
// Sheets are drawn a glyph or a figure frame at a time, and a run-length blit
// of a piece walks every run above and left of it first: for them it costs
// far more than it saves (on the classic library most of a text page's time).
constexpr Uint32 SHEET_KEY_FLAGS = SDL_SRCCOLORKEY;
constexpr Uint32 CONVERT_FLAGS = SDL_HWSURFACE | SDL_DOUBLEBUF;

struct Picture {
    SDL_Surface** handle;
    const unsigned char* bytes;
    unsigned size;
    KeyColour key;
};

// In loading order; the icon is the desktop machine's.
const Picture PICTURES[] = {
#define PICTURE(name, bytes, w, h, bits, key) {&name, gfx_##name, gfx_##name##_size, key},
#define ICON(...)
#include "pictures.def"
#undef PICTURE
};

// The two fonts and the figure's frames.
bool is_sheet(const Picture& p)
{
    return p.handle == &font_1 || p.handle == &font_2 || p.handle == &anim;
}

SDL_Surface* load_picture(const Picture& p)
{
    // The stream is closed by the loader.
    SDL_Surface* decoded = SDL_LoadBMP_RW(SDL_RWFromConstMem(p.bytes, static_cast<int>(p.size)), 1);
    if (decoded == nullptr) {
        return nullptr;
    }
    if (p.key.keyed) {
        const Uint32 key = SDL_MapRGB(decoded->format, p.key.red, p.key.green, p.key.blue);
        SDL_SetColorKey(decoded, is_sheet(p) ? SHEET_KEY_FLAGS : KEY_FLAGS, key);
    }
    SDL_Surface* converted = SDL_ConvertSurface(decoded, screen->format, CONVERT_FLAGS);
    SDL_FreeSurface(decoded);
    return converted;
}

}  // namespace

void load_pictures()
{
    for (const Picture& p : PICTURES) {
        *p.handle = load_picture(p);
    }
    // SDL builds a picture's blit map for the display, and the run-length copy
    // of a keyed one, at its first blit; both allocate. Blit one pixel of each
    // now, so that no frame allocates, and leave the display black again.
    for (const Picture& p : PICTURES) {
        if (*p.handle != nullptr) {
            SDL_Rect from{0, 0, 1, 1};
            SDL_Rect to{0, 0, 1, 1};
            SDL_UpperBlit(*p.handle, &from, screen, &to);
        }
    }
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}

void free_pictures()
{
    for (const Picture& p : PICTURES) {
        SDL_FreeSurface(*p.handle);
        *p.handle = nullptr;
    }
}

bool is_confirm(int button)
{
    return button == BTN_START || button == BTN_CONFIRM;
}

void poll_confirm(bool& confirmed)
{
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYBUTTONDOWN && is_confirm(event.jbutton.button)) {
            confirmed = true;
        } else if (event.type == SDL_QUIT) {
            confirmed = true;
            quit_pelk = 1;
        }
    }
}

void wait_since(uint32_t t0, uint32_t ms)
{
    while (ticks_since(t0, SDL_GetTicks()) < static_cast<int32_t>(ms)) {
        SDL_Delay(1);
    }
}
