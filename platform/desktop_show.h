// Internal to the desktop machine: showing the game's picture, enlarged, in
// the window. A flip only marks the picture new; it is shown as the game's
// next wait begins (desktop_clock.h asks), at most about 60 times a second
// as a display shows no more, and only the rows that changed since the last
// picture shown. So showing never lengthens a frame, whose time runs from
// the flip. The target is SDL's own window surface, updated through SDL, or,
// below the compatibility layer on X11, the canvas of desktop_x11.h, whose
// pixels go straight into the window. Defined in desktop_show.cpp.
#pragma once

#include <SDL.h>

// Shows the game's picture from now on, the rows its drawing marks
// (desktop_draw.h) being the only ones that can have changed; null: none.
void show_picture(SDL_Surface* picture, bool* row_drawn);

// The enlarged picture goes to target from now on, at the largest whole
// scale that fits, centred on black; shown through the canvas, or else
// SDL_UpdateRects. False, and nothing shown, when the picture does not fit.
bool show_target(SDL_Surface* target, bool via_canvas);

// Shows nothing until the next target.
void show_no_target();

// The width and height of the target; 0 without one.
int show_target_w();
int show_target_h();

// A flip: the picture is new.
void show_flipped();

// What was shown is gone (an expose): the whole picture is shown again.
void show_all_again();

// A wait begins: the new picture is shown now unless one was shown less
// than an interval ago.
void show_wait_begins();

// A new picture is waiting: true, and the tick from which it may be shown.
bool show_due(Uint32* tick);

// Shows what changed, now.
void show_now();
