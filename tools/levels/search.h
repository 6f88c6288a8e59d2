// A bounded depth-first search for a way to clear the loaded level from the
// state the engine is in now, trying moves through sim_move.
#pragma once

#include <string>

enum SearchVerdict { FOUND, DEAD, UNKNOWN };

struct SearchResult {
    SearchVerdict verdict = UNKNOWN;
    std::string moves;  // when FOUND: the moves from the state searched
    long nodes = 0;
    int height = 0;     // when DEAD: the longest line of moves from the state before
                        // the loss shows (hopeless(), or no tile left within the
                        // moves one-way tiles, arrows and teleporters allow)
};

// Searches from the current idle state for at most `seconds`. The state is
// left as it was found.
SearchResult search_clear(double seconds);

// True when the current state can be ruled out at once: a crumbling tile
// that can no longer be reached or left, or no permanent floor to end on.
bool hopeless();

// The exact search for the analysis: one deterministic pass of at most
// `max_states` states (UNKNOWN beyond), which keeps what it proves, dead
// states and clearable ones, until search_forget(). No moves are returned.
SearchResult search_exact(long max_states);

// Forgets every proven state; call it when another level or rule set is loaded.
void search_forget();

// Records the current state as clearable (a state on a stored solution).
void search_note_win();
