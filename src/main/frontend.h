// The front-end screens. Defined in frontend.cpp.
#pragma once

#include <cstdint>

constexpr int START_DELAY_MS = 5;    // start screen and credits sleep this after each flip
constexpr int MENU_FRAME_MS = 60;    // title menu, difficulty choice, password entry
constexpr int GREET_FRAME_MS = 45;   // greetings
constexpr int PW_RESULT_MS = 1000;   // the password result stays this long
constexpr int DIRECTION_BUTTONS = 8; // joystick buttons 0..7 are the pad's directions

constexpr int GREET_COUNT = 233;     // greeted names
constexpr int GREET_SLOT = 20;       // bytes per name, zero-padded
constexpr int GREET_VISIBLE = 6;     // names on screen at once
constexpr int GREET_LAST_TOP = GREET_COUNT - GREET_VISIBLE;  // lowest scroll position

// The password entry's keys are pressed and held as the figure's directions
// are: a press changes the entry once, and a key kept held changes it again
// only REPEAT_DELAY_MS after its press, then once a frame; a key already
// held as the entry opens is not a press. Owned by enter_pw.
extern uint32_t pw_key;        // the key acted on while it is held (a PAD_ bit), or 0
extern uint32_t pw_key_since;  // the tick of its press
extern uint32_t pw_pressed;    // direction bits pressed in this frame's events

// A key that acts while held, as the figure's directions do: a press (a
// new key, or `pressed` again) acts at once, and the key kept held acts
// again only REPEAT_DELAY_MS after its press, then every frame. held and
// since are the screen's own: the key acted on (or 0) and its press's tick.
// Returns the key when it acts this frame, else 0.
uint32_t key_repeat(uint32_t key, bool pressed, uint32_t ticks, uint32_t& held, uint32_t& since);

// The key the entry acts on this frame, from the pad mask, the directions
// pressed in the frame's events (a second press within a held stretch is a
// press too) and the clock; 0 for none.
uint32_t password_repeat(uint32_t pad, uint32_t pressed, uint32_t ticks);

extern const char greet_names[GREET_COUNT][GREET_SLOT];  // the greetings list, shown in this order
extern uint32_t greet_key;        // PAD_UP or PAD_DOWN while it scrolls the greetings, else 0; owned by greetings
extern uint32_t greet_key_since;  // the tick of its press

void start_screen();  // notice page, then the makers' logo
void menu();          // START, PASSWORD, CREDITS; the exit button leaves the program
void difficult();     // EASY or DIFFICULT into diff
void enter_pw();      // four letters against pw; sets curr_map on a match
void credits();       // the makers, then the greetings
void greetings();     // the scrolling list of greeted names
