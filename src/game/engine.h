// The level engine: one attempt at the loaded level, frame by frame.
// The attempt's own state lives here as globals, which attempt_reset resets,
// so a test or a level tool can set them, run one step and look at the result.
// Defined in engine.cpp.
#pragma once

#include "../base/field.h"

#include <cstdint>

constexpr int IDLE = 0;        // movement states; also the directions of a move
constexpr int MOVE_UP = 1;
constexpr int MOVE_DOWN = 2;
constexpr int MOVE_LEFT = 3;
constexpr int MOVE_RIGHT = 4;

constexpr int SLIDE_FRAMES = 5;     // frames to slide one cell
constexpr int SLIDE_STEP = 3;       // pixels per slide frame; the fifth adds one more
constexpr int STAND_FRAMES = 50;    // standing this long crumbles a tile
constexpr int ENGINE_FRAME_MS = 10; // wait after each play frame's flip
constexpr int SCORE_CAP = 99999;    // points are added only while the score is at most this
constexpr int CLEAR_BONUS = 100;    // added with the seconds left when a level is cleared
constexpr int ANIM_FRAME_MS = 100;  // the figure changes its picture this often
constexpr int ANIM_FRAMES = 3;
constexpr int BACKGROUND_ROWS = 4;  // rows of the hole backgrounds; each attempt draws one
// A new press moves the figure at once; a direction kept held moves again
// only this long after its press, then on every idle frame. Tried with real
// key presses: a deliberate press lasts up to about 250 ms and must stay one
// cell (at 200 ms, presses of 195 ms took two), a 400 ms hold walks on.
constexpr uint32_t REPEAT_DELAY_MS = 320;

// Outcome codes; the engine passes them to aktion.
constexpr int OUTCOME_NONE = 0;
constexpr int OUTCOME_TIME_UP = 1;
constexpr int OUTCOME_FELL = 3;
constexpr int OUTCOME_START = 4;
constexpr int OUTCOME_DONE = 5;
constexpr int OUTCOME_GAME_OVER = 6;

extern int fig_col;        // figure's cell; the destination once a move begins
extern int fig_row;
extern int move_state;     // IDLE or the MOVE_* direction being slid
extern int step_count;     // frames of the current slide, 0..4
extern int stand_timer;    // idle frames on a crumbling tile, 0..50
extern int teleported;     // set during one arrival once the figure was sent on
extern uint32_t second_marker;  // last whole second counted; 0 at the start of an attempt
extern bool attempt_over;  // an end test fired; engine returns
extern int held_dir;       // direction the pad chose at the last read, IDLE when none
extern uint32_t held_since;  // tick of the read that first chose held_dir
extern bool press_waiting; // held_dir is a new press the input step has not tried yet

// Plays one attempt of the loaded level; returns after its outcome screen or a quit.
void engine();

// Resets the attempt's state and puts the figure on the start cell (no screen).
void attempt_reset();

// The frame's steps, in the order the engine runs them.
void engine_events();                 // pause on Start or button 13, quit request
void engine_draw();                   // panel, field, figure, status bar
void countdown_step(uint32_t ticks);  // a new whole second takes one off, down to 0
int choose_direction(uint32_t pad);   // IDLE when no direction is held
uint32_t repeat_step(uint32_t pad, uint32_t ticks);  // the pad as the input step may use it, or 0
bool move_allowed(int from_kind, int to_kind, int dir);
void input_step(uint32_t pad);        // idle frames: may begin a move
void begin_move(int dir);             // also an arrow's push, which skips the checks
void standing_step();                 // idle frames: the 50-frame timer
void move_step();                     // moving frames: slide, then arrive
void arrival();                       // teleporters and arrows
void crumble_scan();                  // tiles stepped off crumble and score
void play_step(uint32_t pad);         // input or move step, then the crumble scan
int attempt_outcome();                // the end test that holds now, or OUTCOME_NONE
void end_tests();                     // applies the outcome: lives, aktion, score, level
void add_points(int points);          // only while the score is at most SCORE_CAP

// The cell next to (col, row) in direction dir.
void step_cell(int dir, int& col, int& row);
