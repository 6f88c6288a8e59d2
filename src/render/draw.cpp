#include "render.h"

#include "../base/display.h"
#include "../base/field.h"

constexpr int SECOND_SET_OFFSET = 48;  // levels 17..32 use the lower band of the tile sheet
constexpr int LAST_FIRST_SET_LEVEL = 16;

void drawPic(SDL_Surface* dst, int x, int y, int w, int h,
             SDL_Surface* src, int sx, int sy, int sw, int sh)
{
    SDL_Rect from{static_cast<Sint16>(sx), static_cast<Sint16>(sy),
                  static_cast<Uint16>(sw), static_cast<Uint16>(sh)};
    SDL_Rect to{static_cast<Sint16>(x), static_cast<Sint16>(y),
                static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_UpperBlit(src, &from, dst, &to);
}

void draw_map(SDL_Surface* dst)
{
    SDL_Surface* sheet = diff == 2 ? tiles2 : tiles1;
    const int band = curr_map > LAST_FIRST_SET_LEVEL ? SECOND_SET_OFFSET : 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const Cell& c = Map[row][col];
            const int x = (col - 1) * CELL;
            const int y = FIELD_TOP + (row - 1) * CELL;
            if (c.kind != KIND_HOLE) {
                drawPic(dst, x, y, CELL, CELL, sheet, c.tile_col * CELL - CELL,
                        c.tile_row * CELL - CELL + band, CELL, CELL);
            } else {
                drawPic(dst, x, y, CELL, CELL, tiles_back, curr_map * CELL - CELL, r * CELL, CELL, CELL);
            }
        }
    }
}

void clear_screen()
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}
