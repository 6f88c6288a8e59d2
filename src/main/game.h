// The program's spine: start-up, the main loop and shut-down. Defined in
// game.cpp; the display and pictures it starts are in base/display.h.
#pragma once

constexpr int START_LIVES = 3;  // lives at the start of every game

// Whole program: start-up, start screen, main loop, shut-down. Returns only
// through gp2x_deinit, or with 1 when SDL or the display cannot be started.
int run_game();

void startup();    // SDL, display, console library and pictures; exits 1 on failure
void main_loop();  // games until a quit request
void new_game();   // score 0, three lives, no fall, end_game and fin cleared
void freestuff();  // frees the pictures and shuts SDL down
