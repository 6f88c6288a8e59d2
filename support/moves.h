// Moves and attempts seen from outside play: the catalogue's move letters
// and the pad bits that choose them, snapshots of an attempt, the replay that
// holds each stored move until the engine begins it, and the pad masks that
// type a password. Defined in moves.cpp.
#pragma once

#include "../src/base/field.h"

#include <cstddef>
#include <cstdint>

int dir_of_letter(char letter);        // IDLE for anything but U, D, L, R
char letter_of_dir(int dir);           // '?' for IDLE
uint32_t pad_of_dir(int dir);          // the pad bit that chooses dir; 0 for IDLE
uint32_t pad_of_letter(char letter);   // the pad bit of a move letter; 0 for anything else

// Everything an attempt changes, so a tool can try a move and take it back.
struct AttemptSnapshot {
    Cell map[MAP_ROWS][MAP_COLS];
    Header header;
    PlayerRecord player;
    int fig_col, fig_row, move_state, step_count, stand_timer, teleported;
    uint32_t second_marker;
    bool attempt_over;
    int held_dir;
    uint32_t held_since;
    bool press_waiting;
    int px, py;
};
void save_attempt(AttemptSnapshot& s);
void restore_attempt(const AttemptSnapshot& s);

// Where a replay of stored moves stands: the move being held, and whether
// the engine's start of it was counted.
struct MoveReplay {
    size_t next = 0;
    bool counted = false;
};

// Called once a frame, after the flip: counts the move the engine has begun
// and returns the pad to hold in the next frame: the next move's bit while
// the figure stands, 0 while it slides (so every move is a fresh press) and
// once `moves` (nullptr for none) is used up.
uint32_t replay_pad(MoveReplay& replay, const char* moves);

// How typing turns a letter: the shorter way round (Up steps back past A to
// Z), or always Down, as the random player's stored inputs were recorded.
enum TypingWay { SHORTER_WAY, DOWN_ONLY };

// Pad masks that type a four-letter word on the password entry from "AAAA",
// one change a press, a frame let go between two presses of one key, ending
// with the cursor on the last letter. A plain record, as the random player
// types during play, where nothing may allocate.
constexpr int TYPING_MAX = 4 * (2 * 25 - 1) + 3 * 2;  // Down only, four Zs (or Right after Right)
struct Typing {
    uint32_t masks[TYPING_MAX];
    int count;
};
Typing typing_masks(const char* word, TypingWay way);
