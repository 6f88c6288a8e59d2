// The front-end screens. Defined in frontend.cpp.
#pragma once

constexpr int START_DELAY_MS = 5;    // start screen and credits sleep this after each flip
constexpr int MENU_FRAME_MS = 60;    // title menu, difficulty choice, password entry
constexpr int GREET_FRAME_MS = 45;   // greetings

void start_screen();  // notice page, then the makers' logo
void menu();          // START, PASSWORD, CREDITS; the exit button leaves the program
void difficult();     // EASY or DIFFICULT into diff
void enter_pw();      // four letters against pw; sets curr_map on a match
void credits();       // the makers, then the greetings
void greetings();     // the scrolling list of greeted names
