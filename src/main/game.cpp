#include "game.h"

#include "../base/display.h"
#include "../base/field.h"
#include "../game/engine.h"
#include "../map_data.h"
#include "frontend.h"
#include "gp2x.h"

#include <cstdio>
#include <cstdlib>

void gp2x_sound_frame(void* opaque, int16_t* samples, int count)
{
    (void)opaque;
    for (int i = 0; i < count; ++i) {
        samples[i] = 0;
    }
}

void startup()
{
    // rand() is what the engine draws from; some C libraries keep srandom's generator apart.
    std::srand(SDL_GetTicks());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "SDL konnte nicht initialisiert werden: %s\n", SDL_GetError());
        SDL_Quit();  // what did start gives the terminal and display back
        std::exit(1);
    }
    SDL_ShowCursor(0);
    SDL_JoystickOpen(0);
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
    if (screen == nullptr) {
        // The message names 640*480 as it always has, in UTF-8 as terminals
        // and logs read it; the status is 1, not 0, so that a caller sees the failure.
        std::fprintf(stderr, "Ich konnte kein Fenster mit der Auflösung 640*480 öffnen: %s\n", SDL_GetError());
        SDL_Quit();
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
    free_pictures();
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
