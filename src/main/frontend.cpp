#include "frontend.h"

#include "../game/field.h"
#include "../render/render.h"
#include "game.h"
#include "gp2x.h"

#include <SDL.h>

namespace {

// A confirm press (Start or button 13) sets done; a quit request sets done and quit_pelk.
void poll_confirm(bool& done)
{
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYBUTTONDOWN &&
            (event.jbutton.button == BTN_START || event.jbutton.button == BTN_CONFIRM)) {
            done = true;
        } else if (event.type == SDL_QUIT) {
            done = true;
            quit_pelk = 1;
        }
    }
}

const struct {
    int x, y;
    const char* text;
} NOTICE[] = {
    {14, 100, "THIS GAME IS FREEWARE AND COMES WITH~"},
    {43, 110, "NO WARRANTY OF ANY KIND. ALSO~"},
    {14, 120, "ANY COMMERCIAL USE OR SELLING IT FOR~"},
    {8, 130, "PROFIT IS STRICTLY PROHIBITED, WITHOUT~"},
    {10, 140, "WRITTEN PERMISSION BY ITS RIGHTHOLDERS~"},
    {10, 150, "~"},
    {75, 160, "WWW.PELK-GAME.EXAMPLE~"},
};

}  // namespace

void start_screen()
{
    bool done = false;
    while (!done) {
        poll_confirm(done);
        if (quit_pelk) {
            return;
        }
        clear_screen();
        for (const auto& line : NOTICE) {
            put_text1(screen, line.x, line.y, line.text);
        }
        SDL_Flip(screen);
        SDL_Delay(START_DELAY_MS);
    }
    done = false;
    while (!done) {
        poll_confirm(done);
        if (quit_pelk) {
            return;
        }
        drawPic(screen, 0, 0, SCREEN_W, SCREEN_H, orvlogo, 0, 0, SCREEN_W, SCREEN_H);
        SDL_Flip(screen);
        SDL_Delay(START_DELAY_MS);
    }
}

// Until the title menu is built, START is chosen at once on EASY.
void menu()
{
}

void difficult()
{
    diff = 1;
}

void enter_pw()
{
}

void credits()
{
}

void greetings()
{
}
