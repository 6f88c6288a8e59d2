// The front-end screens. Defined in frontend.cpp.
#pragma once

constexpr int START_DELAY_MS = 5;    // start screen and credits sleep this after each flip
constexpr int MENU_FRAME_MS = 60;    // title menu, difficulty choice, password entry
constexpr int GREET_FRAME_MS = 45;   // greetings
constexpr int PW_RESULT_MS = 1000;   // the password result stays this long

constexpr int GREET_COUNT = 233;     // greeted names
constexpr int GREET_SLOT = 20;       // bytes per name, zero-padded
constexpr int GREET_VISIBLE = 6;     // names on screen at once
constexpr int GREET_LAST_TOP = GREET_COUNT - GREET_VISIBLE;  // lowest scroll position

extern const char greet_names[GREET_COUNT][GREET_SLOT];  // the greetings list, shown in this order

void start_screen();  // notice page, then the makers' logo
void menu();          // START, PASSWORD, CREDITS; the exit button leaves the program
void difficult();     // EASY or DIFFICULT into diff
void enter_pw();      // four letters against pw; sets curr_map on a match
void credits();       // the makers, then the greetings
void greetings();     // the scrolling list of greeted names
