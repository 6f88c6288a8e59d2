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
