// The desktop and web machines' drawing into the game's picture.
// The game redraws its whole screen every frame, nearly always the same
// picture as the frame before; its blits and fills into the picture are
// noted (frame_record.h) rather than done, and the flip draws only where the
// frame's calls differ from the last frame's. A call that cannot be noted
// (a blit from the picture, a call into another surface, or one more than
// the record holds) makes the rest of its frame drawn at once, its noted
// calls first, and the next frame in full. The rows drawn tell showing
// which rows to compare. Defined in desktop_draw.cpp.
#pragma once

#include "frame_record.h"

#include <SDL.h>

constexpr int MAX_PICTURE_ROWS = 240;               // the console's screen: the largest picture
constexpr int MAX_PICTURE_PIXELS = 320 * MAX_PICTURE_ROWS;

// The drawing job's state; the desktop machine has one, a test its own.
struct Drawing {
    SDL_Surface* picture = nullptr;  // the game's screen; null while there is none
    BlitCall blit = nullptr;         // SDL's own blit and fill, which draw
    FillCall fill = nullptr;
    FrameOps frames[2];              // the frame being drawn and the last one drawn
    FrameOps* now = &frames[0];
    FrameOps* last = &frames[1];
    bool direct = false;                  // this frame draws at once: a call came that could not be noted
    bool row_drawn[MAX_PICTURE_ROWS]{};   // rows drawn since showing last looked; showing clears them
};

// Draws into picture from now on through SDL's blit and fill (null: none);
// the next frame is drawn in full.
void drawing_start(Drawing& d, SDL_Surface* picture, BlitCall blit, FillCall fill);

// The game's blit and fill: noted when they go into the picture and can be,
// otherwise done at once. Return what SDL's call returns (0 when noted).
int drawing_blit(Drawing& d, SDL_Surface* src, SDL_Rect* from, SDL_Surface* dst, SDL_Rect* to);
int drawing_fill(Drawing& d, SDL_Surface* dst, SDL_Rect* to, Uint32 colour);

// At the flip: draws the frame's calls where they differ from the last
// frame's, and marks the rows drawn. Writes the areas drawn to `areas`
// (room for MAX_DAMAGE) and returns their count.
int drawing_flip(Drawing& d, SDL_Rect* areas);
