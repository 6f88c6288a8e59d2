// Plays a loaded level through the engine's own step functions at the
// fastest pace: every move starts on the first idle frame, and every frame
// takes 10 ms of the countdown.
#pragma once

#include "game/engine.h"
#include "moves.h"

#include <cstdint>
#include <string>

constexpr uint32_t FIRST_TICK = 1000;  // the first play frame enters a new second
constexpr int SIM_FRAME_MS = ENGINE_FRAME_MS;

extern int sim_frames;       // play frames since the attempt began
extern int sim_pushes;       // arrow pushes in the move just made
extern bool passed[MAP_ROWS][MAP_COLS];  // cells the figure has been on or sent to

// Loads level n and puts the figure on its start, clock at the first frame.
void sim_start(int level);

// One engine frame with this pad mask; returns the end test that holds.
int sim_frame(uint32_t pad);

// Starts a move in dir on an idle frame and runs until the figure is idle
// again or an end test holds. Returns that end test, or -1 if the move is refused.
int sim_move(int dir);

// What a tool needs of one attempt at a level, plus its own clock.
struct SimSnapshot {
    AttemptSnapshot attempt;
    int frames;
};
void sim_save(SimSnapshot& s);
void sim_restore(const SimSnapshot& s);

// Replay of a move string at the fastest pace.
struct Replay {
    bool cleared = false;
    std::string fault;     // why it did not clear, empty when it did
    int moves_used = 0;
    int frames = 0;
    int time_left = 0;     // countdown when the level was cleared
    int points = 0;        // points scored on tiles
    int longest_push = 0;  // most pushes in one move
};
Replay replay_solution(int level, const std::string& moves);

// A player who knows the route: a run of moves in one direction is walked
// by holding its key (the engine's repeat), and each fresh press, the first
// and every change of direction, goes down REACTION_MS after the last move
// of the run before began (the figure is seen setting off, then the next key
// is found), or at once if the figure is still carried then. Arrows and
// teleporters take the engine's own time.
constexpr int REACTION_MS = 550;

struct Pace {
    double seconds = 0;  // first play frame to the clear
    int turns = 0;       // changes of direction along the route
    std::string fault;   // why the paced route does not clear, empty when it does
};

// The route at a player's pace; `repeat_ms` plays it as if the engine's
// repeat delay were that long (the clock the repeat step sees runs slower).
Pace route_pace(int level, const std::string& moves, uint32_t repeat_ms = REPEAT_DELAY_MS);
// The same from the attempt as it stands, freshly reset.
Pace pace_from_here(const std::string& moves, uint32_t repeat_ms = REPEAT_DELAY_MS);
