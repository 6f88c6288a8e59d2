// Start-up, the main loop and shut-down, and the display and pictures that
// every screen draws with. Defined in game.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

extern SDL_Surface* screen;  // the 320x240 16-bit display; set once at start-up
extern SDL_Event event;      // the one event record every screen polls into

// The 17 pictures in the display's format; loaded at start-up, freed by freestuff.
extern SDL_Surface* tiles1;
extern SDL_Surface* tiles2;
extern SDL_Surface* tiles_back;
extern SDL_Surface* top;
extern SDL_Surface* font_1;
extern SDL_Surface* font_2;
extern SDL_Surface* anim;
extern SDL_Surface* orvlogo;
extern SDL_Surface* pelkmenu;
extern SDL_Surface* paused;
extern SDL_Surface* congrats;
extern SDL_Surface* done;
extern SDL_Surface* welldone;
extern SDL_Surface* timeup;
extern SDL_Surface* ups;
extern SDL_Surface* gameover;
extern SDL_Surface* letsgo;

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 240;
constexpr int SCREEN_BPP = 16;

// Whole program: start-up, start screen, main loop, shut-down. Returns only
// through gp2x_deinit, or with 1 when SDL or the display cannot be started.
int run_game();

void startup();        // SDL, display, console library and pictures; exits 1 on failure
void load_pictures();  // decodes, keys and converts the 17 pictures
void main_loop();      // games until a quit request
void new_game();       // score 0, three lives, no fall, end_game and fin cleared
void freestuff();      // frees the pictures and shuts SDL down

// Start and button 13 both confirm.
bool is_confirm(int button);

// Drains the events of a screen that only waits: a confirm press sets done;
// a quit request sets done and quit_pelk.
void poll_confirm(bool& done);

// Waits, one millisecond at a time, until ms have passed since t0.
void wait_since(uint32_t t0, uint32_t ms);
