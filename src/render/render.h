// Picture blits, the play field, both bitmap fonts and the status bar.
// Defined in draw.cpp and text.cpp.
#pragma once

#include <SDL.h>

extern char tmp_string[256];  // shared line buffer; each screen formats into it just before drawing
extern const char ENDCHAR;    // '~', where every small-font text ends
extern const char EXCLMCHAR;  // '!'

// Copies a source rectangle of src to (x, y) of dst; w and h are carried but do not scale.
void drawPic(SDL_Surface* dst, int x, int y, int w, int h,
             SDL_Surface* src, int sx, int sy, int sw, int sh);

// Draws the 20x12 play area of Map below the top panel.
void draw_map(SDL_Surface* dst);

// Large font, NUL-terminated text, 16 pixels per character.
void put_text(SDL_Surface* dst, int x, int y, const char* text);

// Small font, text ending at ENDCHAR (or a NUL before it), 8 pixels per character.
void put_text1(SDL_Surface* dst, int x, int y, const char* text);

// The status bar: level, time, score and lives over the top panel.
void show_text();

// Fills the whole screen with black.
void clear_screen();
