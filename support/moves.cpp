/*
 * Links move letters, engine directions and pad bits, copies an attempt's globals out and back,
 * and turns stored moves or a password into pad input. The letter and pad lookups go through the
 * direction number, so both tables must keep the same order. The replay is fed frame by frame and
 * keeps its place in the caller's record, while typing is worked out in one go.
 */
#include "moves.h"

#include "../src/game/engine.h"
#include "gp2x.h"

#include <cstring>

namespace {

constexpr char MOVE_LETTERS[] = "?UDLR";  // indexed by direction
constexpr uint32_t MOVE_PADS[] = {0, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};
constexpr int WORD_LETTERS = 4;
constexpr int ALPHABET = 26;

}  // namespace

int dir_of_letter(char letter)
{
    for (int dir = MOVE_UP; dir <= MOVE_RIGHT; ++dir) {
        if (MOVE_LETTERS[dir] == letter) {
            return dir;
        }
    }
    return IDLE;
}

char letter_of_dir(int dir)
{
    return dir >= MOVE_UP && dir <= MOVE_RIGHT ? MOVE_LETTERS[dir] : '?';
}

uint32_t pad_of_dir(int dir)
{
    return dir >= MOVE_UP && dir <= MOVE_RIGHT ? MOVE_PADS[dir] : 0;
}

uint32_t pad_of_letter(char letter)
{
    return pad_of_dir(dir_of_letter(letter));
}

void save_attempt(AttemptSnapshot& s)
{
    std::memcpy(s.map, Map, sizeof Map);
    s.header = MapData;
    s.player = Player;
    s.fig_col = fig_col;
    s.fig_row = fig_row;
    s.move_state = move_state;
    s.step_count = step_count;
    s.stand_timer = stand_timer;
    s.teleported = teleported;
    s.second_marker = second_marker;
    s.held_dir = held_dir;
    s.held_since = held_since;
    s.press_waiting = press_waiting;
    s.attempt_over = attempt_over;
    s.px = px;
    s.py = py;
}

// Mirrors save_attempt field for field; px and py must go back together with the cell, move_state
// and step_count, since the sprite's place follows from them.
void restore_attempt(const AttemptSnapshot& s)
{
    std::memcpy(Map, s.map, sizeof Map);
    MapData = s.header;
    Player = s.player;
    fig_col = s.fig_col;
    fig_row = s.fig_row;
    move_state = s.move_state;
    step_count = s.step_count;
    stand_timer = s.stand_timer;
    teleported = s.teleported;
    second_marker = s.second_marker;
    held_dir = s.held_dir;
    held_since = s.held_since;
    press_waiting = s.press_waiting;
    attempt_over = s.attempt_over;
    px = s.px;
    py = s.py;
}

uint32_t replay_pad(MoveReplay& replay, const char* moves)
{
    // A move counts once, on the first frame that finds the figure moving.
    if (move_state != IDLE) {
        // A slide spans several frames, so without this flag each of them would skip a move. For
        // "UR", standing gives Up, the first sliding frame makes next 1, and standing again gives
        // Right.
        if (!replay.counted) {
            ++replay.next;
            replay.counted = true;
        }
    } else {
        replay.counted = false;
    }
    // Each move is a new press: let go while the figure slides.
    const size_t count = moves == nullptr ? 0 : std::strlen(moves);
    const bool held = move_state == IDLE && replay.next < count;
    return held ? pad_of_letter(moves[replay.next]) : 0;
}

Typing typing_masks(const char* word, TypingWay way)
{
    Typing typing{};
    // Each change is a press of its own: a key is let go for a frame before
    // it is pressed again.
    auto press = [&typing](uint32_t mask) {
        // Two Downs in a row become Down, 0, Down.
        if (typing.count > 0 && typing.masks[typing.count - 1] == mask) {
            typing.masks[typing.count++] = 0;
        }
        typing.masks[typing.count++] = mask;
    };
    for (int i = 0; i < WORD_LETTERS; ++i) {
        if (i > 0) {
            press(PAD_RIGHT);
        }
        // The word needs four capitals, as other characters give step counts the mask array is not
        // sized for.
        const int steps = word[i] - 'A';
        // By the shorter way N takes 13 Downs, but O takes 12 Ups instead of 14 Downs.
        const bool down = way == DOWN_ONLY || steps <= ALPHABET / 2;
        for (int k = 0; k < (down ? steps : ALPHABET - steps); ++k) {
            press(down ? PAD_DOWN : PAD_UP);
        }
    }
    return typing;
}
