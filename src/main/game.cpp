#include "game.h"

#include "../../assets/gfx.h"
#include "../game/engine.h"
#include "../game/field.h"
#include "../map_data.h"
#include "frontend.h"
#include "gp2x.h"

#include <cstdio>
#include <cstdlib>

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

constexpr int START_LIVES = 3;
constexpr Uint32 KEY_FLAGS = SDL_SRCCOLORKEY | SDL_RLEACCEL;
// Sheets are drawn a glyph or a figure frame at a time, and a run-length blit
// of a piece walks every run above and left of it first: for them it costs
// far more than it saves (on the classic library most of a text page's time).
constexpr Uint32 SHEET_KEY_FLAGS = SDL_SRCCOLORKEY;
constexpr Uint32 CONVERT_FLAGS = SDL_HWSURFACE | SDL_DOUBLEBUF;

struct Key {
    bool keyed;
    Uint8 red, green, blue;
};
constexpr Key NO_KEY{false, 0, 0, 0};
constexpr Key BLACK{true, 0, 0, 0};
constexpr Key CYAN{true, 8, 219, 255};
constexpr Key WHITE{true, 255, 255, 255};

struct Picture {
    SDL_Surface** handle;
    const unsigned char* bytes;
    unsigned size;
    Key key;
    bool sheet = false;  // drawn in small pieces
};

// In loading order.
const Picture PICTURES[] = {
    {&tiles1, gfx_tiles1, gfx_tiles1_size, NO_KEY},
    {&tiles2, gfx_tiles2, gfx_tiles2_size, NO_KEY},
    {&tiles_back, gfx_tiles_back, gfx_tiles_back_size, NO_KEY},
    {&top, gfx_top, gfx_top_size, NO_KEY},
    {&font_1, gfx_font_1, gfx_font_1_size, BLACK, true},
    {&font_2, gfx_font_2, gfx_font_2_size, CYAN, true},
    {&anim, gfx_anim, gfx_anim_size, WHITE, true},
    {&orvlogo, gfx_orvlogo, gfx_orvlogo_size, NO_KEY},
    {&pelkmenu, gfx_pelkmenu, gfx_pelkmenu_size, NO_KEY},
    {&paused, gfx_paused, gfx_paused_size, WHITE},
    {&congrats, gfx_congrats, gfx_congrats_size, WHITE},
    {&done, gfx_done, gfx_done_size, WHITE},
    {&welldone, gfx_welldone, gfx_welldone_size, WHITE},
    {&timeup, gfx_timeup, gfx_timeup_size, WHITE},
    {&ups, gfx_ups, gfx_ups_size, WHITE},
    {&gameover, gfx_gameover, gfx_gameover_size, CYAN},
    {&letsgo, gfx_letsgo, gfx_letsgo_size, WHITE},
};

SDL_Surface* load_picture(const Picture& p)
{
    // The stream is closed by the loader.
    SDL_Surface* decoded = SDL_LoadBMP_RW(SDL_RWFromConstMem(p.bytes, static_cast<int>(p.size)), 1);
    if (decoded == nullptr) {
        return nullptr;
    }
    if (p.key.keyed) {
        const Uint32 key = SDL_MapRGB(decoded->format, p.key.red, p.key.green, p.key.blue);
        SDL_SetColorKey(decoded, p.sheet ? SHEET_KEY_FLAGS : KEY_FLAGS, key);
    }
    SDL_Surface* converted = SDL_ConvertSurface(decoded, screen->format, CONVERT_FLAGS);
    SDL_FreeSurface(decoded);
    return converted;
}

}  // namespace

void gp2x_sound_frame(void* opaque, int16_t* samples, int count)
{
    (void)opaque;
    for (int i = 0; i < count; ++i) {
        samples[i] = 0;
    }
}

bool is_confirm(int button)
{
    return button == BTN_START || button == BTN_CONFIRM;
}

void poll_confirm(bool& done)
{
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYBUTTONDOWN && is_confirm(event.jbutton.button)) {
            done = true;
        } else if (event.type == SDL_QUIT) {
            done = true;
            quit_pelk = 1;
        }
    }
}

void wait_since(uint32_t t0, uint32_t ms)
{
    while (SDL_GetTicks() < t0 + ms) {
        SDL_Delay(1);
    }
}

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

void startup()
{
    srandom(SDL_GetTicks());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "SDL konnte nicht initialisiert werden: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_ShowCursor(0);
    SDL_JoystickOpen(0);
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
    if (screen == nullptr) {
        // The message names 640*480 (with Latin-1 umlauts) as it always has; the status
        // is 1, not 0, so that a caller sees the failure.
        std::fprintf(stderr, "Ich konnte kein Fenster mit der Aufl\xF6sung 640*480 \xF6""ffnen: %s\n",
                     SDL_GetError());
        std::exit(1);
    }
    gp2x_init(1000, 16, 11025, 16, 1, 60, 1);
    load_pictures();
}

void main_loop()
{
    while (quit_pelk == 0) {
        if (cont == 0) {
            curr_map = 1;
            menu();
            difficult();
            // A quit (or an exit whose hand-over failed) in these screens plays
            // no level: the level-start banner would draw, maybe into freed pictures.
            if (quit_pelk) {
                break;
            }
        }
        new_game();
        do {
            init_maps(curr_map);
            engine();
        } while (Player.lives != 0 && fin != 1 && quit_pelk == 0);
    }
}

void new_game()
{
    Player.score = 0;
    Player.lives = START_LIVES;
    Player.lost_life = 0;
    end_game = 0;
    fin = 0;
}

void freestuff()
{
    for (const Picture& p : PICTURES) {
        SDL_FreeSurface(*p.handle);
        *p.handle = nullptr;
    }
    SDL_Quit();
    screen = nullptr;
}

int run_game()
{
    startup();
    start_screen();
    main_loop();
    freestuff();
    gp2x_deinit();
    return 0;
}
