#include "render.h"

#include "../base/display.h"
#include "../base/field.h"

#include <cstdio>

char tmp_string[256];
const char ENDCHAR = '~';
const char EXCLMCHAR = '!';

constexpr int BIG_W = 16;  // pen advance of the large font
constexpr int BIG_H = 24;
constexpr int SMALL = 8;   // glyph edge and pen advance of the small font
constexpr int FIRST_BIG_CODE = 32;

// Glyph cell of the small font for a character; -1 draws nothing. Any other
// character draws the cell of its own code: past the font's 60 cells that is
// nothing, below it whatever the cell holds ('/' draws cell 47's stroke).
static int small_glyph(unsigned char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return 10 + (c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return 10 + (c - 'a');
    }
    switch (c) {
    case static_cast<unsigned char>(EXCLMCHAR): return 36;
    case ',': return 37;
    case '.': return 38;
    case '+': return 39;
    case '-': return 40;
    case '&': return 41;
    case '?': return 42;
    case '*': return 43;
    case ' ': return -1;
    default: return c;
    }
}

void put_text(SDL_Surface* dst, int x, int y, const char* text)
{
    for (int i = 0; text[i] != '\0'; ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        drawPic(dst, x + BIG_W * i, y, BIG_W, BIG_H, font_1, 0, (code - FIRST_BIG_CODE) * BIG_H, BIG_W, BIG_H);
    }
}

void put_text1(SDL_Surface* dst, int x, int y, const char* text)
{
    // Every text of the game ends at ENDCHAR; a NUL before it stops safely too.
    for (int i = 0; text[i] != ENDCHAR && text[i] != '\0'; ++i) {
        const int cell = small_glyph(static_cast<unsigned char>(text[i]));
        if (cell >= 0) {
            drawPic(dst, x + SMALL * i, y, SMALL, SMALL, font_2, SMALL * cell, 0, SMALL, SMALL);
        }
    }
}

void show_text()
{
    std::snprintf(tmp_string, sizeof tmp_string, "LEVEL    %02d~", curr_map);
    put_text1(screen, 150, 6, tmp_string);
    std::snprintf(tmp_string, sizeof tmp_string, "TIME  %02d~", MapData.time);
    put_text1(screen, 250, 6, tmp_string);
    std::snprintf(tmp_string, sizeof tmp_string, "SCORE %05d~", Player.score);
    put_text1(screen, 150, 20, tmp_string);
    std::snprintf(tmp_string, sizeof tmp_string, "LIVES %02d~", Player.lives);
    put_text1(screen, 250, 20, tmp_string);
}
