/*
 * Shows the outcome and pause screens, each in a loop of its own that polls events, redraws and
 * flips until a confirm or a quit. aktion keeps the continue answer twice, as text in tmp_string_c
 * and as a number in cont, and calls itself once for the game-over screen when no lives are left.
 * Both loops return without drawing once quit_pelk is set, leaving the caller to see it.
 */
#include "screens.h"

#include "../base/display.h"
#include "../base/field.h"
#include "../map_data.h"
#include "../render/render.h"
#include "engine.h"
#include "gp2x.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

char tmp_string_c[256];

constexpr int BANNER_W = 320;
constexpr int BANNER_H = 120;
// A banner at 70 covers rows 70 to 189, so the password line at 195 lies clear below it.
constexpr int BANNER_Y = 70;
constexpr int GAMEOVER_Y = 60;
// Higher than the others: the banner ends at row 159, above the three text lines that start at
// 170.
constexpr int CONGRATS_Y = 40;

static void draw_top_panel()
{
    drawPic(screen, 0, 0, SCREEN_W, FIELD_TOP, top, 0, 0, SCREEN_W, FIELD_TOP);
}

static void draw_banner(SDL_Surface* banner, int y)
{
    drawPic(screen, 0, y, BANNER_W, BANNER_H, banner, 0, 0, BANNER_W, BANNER_H);
}

// The level's password line, shown from level 2 on.
static void draw_password(int x)
{
    if (curr_map > 1) {
        std::snprintf(tmp_string, sizeof tmp_string, "%s %s", "PASSWORD", pw[curr_map - 1]);
        put_text(screen, x, 195, tmp_string);
    }
}

static void draw_outcome(int code)
{
    clear_screen();
    draw_top_panel();
    if (code == OUTCOME_DONE) {
        draw_map(screen);
    }
    show_text();
    if (code == OUTCOME_GAME_OVER) {
        put_text1(screen, 130, 200, "CONTINUE~");
        put_text1(screen, 130, 210, tmp_string_c);
    }
    switch (code) {
    case OUTCOME_TIME_UP: draw_banner(timeup, BANNER_Y); break;
    case OUTCOME_FELL: draw_banner(ups, BANNER_Y); break;
    case OUTCOME_START: draw_banner(letsgo, BANNER_Y); break;
    case OUTCOME_DONE:
        // curr_map is still the level just cleared, since end_tests raises it after this screen.
        if (curr_map != maxmap) {
            draw_banner(Player.lost_life == 0 ? welldone : done, BANNER_Y);
        } else {
            // The completion screen replaces everything drawn so far.
            clear_screen();
            draw_banner(congrats, CONGRATS_Y);
            put_text1(screen, 94, 170, "Congratulations!~");
            put_text1(screen, 115, 185, "You did it!~");
            put_text1(screen, 60, 200, "Thanks for playing pelk!~");
        }
        break;
    case OUTCOME_GAME_OVER: draw_banner(gameover, GAMEOVER_Y); break;
    default: break;
    }
    if (code == OUTCOME_START) {
        draw_password(14);
    }
}

// The completion screen ends the game with no continue, on every frame it
// shows (a YES press in between is undone by the next frame).
static void completion_step(int code)
{
    if (code == OUTCOME_DONE && curr_map == maxmap) {
        fin = 1;
        cont = 0;
    }
}

// Each call starts from YES, so answers given on an earlier screen don't carry over to the
// game-over screen.
void aktion(int code)
{
    std::strcpy(tmp_string_c, "YES~");
    cont = 1;
    bool confirmed = false;
    while (!confirmed) {
        completion_step(code);
        draw_outcome(code);
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN) {
                switch (event.jbutton.button) {
                case BTN_UP:
                    std::strcpy(tmp_string_c, "YES~");
                    cont = 1;
                    break;
                case BTN_DOWN:
                    std::strcpy(tmp_string_c, "NO~");
                    cont = 0;
                    break;
                case BTN_START:
                case BTN_CONFIRM:  // both confirm
                    // Cleared only now, as the banner drawn each frame depends on it; the next
                    // level can then earn its extra life.
                    if (code == OUTCOME_DONE) {
                        Player.lost_life = 0;
                    }
                    // end_game is set before the nested call, so that the confirm there, with
                    // lives still at 0, doesn't open the screen again. When it returns, this
                    // screen ends too.
                    if (Player.lives <= 0 && end_game == 0) {
                        end_game = 1;
                        aktion(OUTCOME_GAME_OVER);
                    }
                    confirmed = true;
                    break;
                default:
                    break;
                }
            } else if (event.type == SDL_QUIT) {
                confirmed = true;
                quit_pelk = 1;
            }
        }
        if (quit_pelk) {
            return;
        }
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), OUTCOME_FRAME_MS);
    }
}

// Runs inside the event loop of engine_events and drains the same queue, so a second confirm
// already queued resumes at once.
void pelk_pause()
{
    bool resume = false;
    while (!resume) {
        poll_confirm(resume);
        // A quit also sets resume, so it is tested separately to leave without another frame.
        if (quit_pelk) {
            return;
        }
        clear_screen();
        draw_top_panel();
        show_text();
        draw_banner(paused, BANNER_Y);
        draw_password(55);
        SDL_Flip(screen);
        SDL_Delay(PAUSE_DELAY_MS);
    }
}
