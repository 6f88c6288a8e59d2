// A bounded depth-first search for a way to clear the loaded level from the
// state the engine is in now, trying moves through sim_move.
#pragma once

#include <string>

enum SearchVerdict { FOUND, DEAD, UNKNOWN };

struct SearchResult {
    SearchVerdict verdict = UNKNOWN;
    std::string moves;  // when FOUND: the moves from the state searched
    long nodes = 0;
};

// Searches from the current idle state for at most `seconds`. The state is
// left as it was found.
SearchResult search_clear(double seconds);

// True when the current state can be ruled out at once: a crumbling tile
// that can no longer be reached or left, or no permanent floor to end on.
bool hopeless();
