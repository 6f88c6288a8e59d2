// The display, the built-in pictures and the helpers every screen's frame
// loop uses, at the bottom of the game: drawing, the engine and the screens
// build on it. Defined in display.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

extern SDL_Surface* screen;  // the 320x240 16-bit display; startup sets it, freestuff clears it
extern SDL_Event event;      // the one event record every screen polls into

// The 17 pictures in the display's format; load_pictures sets them, free_pictures clears them.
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

void load_pictures();  // decodes, keys and converts the 17 pictures
void free_pictures();  // frees them and clears their handles

// Start and button 13 both confirm.
bool is_confirm(int button);

// Drains the events of a screen that only waits: a confirm press sets
// confirmed; a quit request sets confirmed and quit_pelk.
void poll_confirm(bool& confirmed);

// The milliseconds from tick `then` to tick `now`, by their signed
// difference, so that it holds across the counter's wrap after 49.7 days.
inline int32_t ticks_since(uint32_t then, uint32_t now)
{
    return static_cast<int32_t>(now - then);
}

// Waits, one millisecond at a time, until ms have passed since t0.
void wait_since(uint32_t t0, uint32_t ms);
