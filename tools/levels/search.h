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
                        // the loss shows (hopeless(), or the search's own tests:
                        // the tiles cannot lie on one line of the moves one-way
                        // tiles, arrows and teleporters allow, or the floor's cut
                        // cells leave pockets apart that the line would have to end in)
};

// Searches from the current idle state for at most `seconds`. The state is
// left as it was found.
SearchResult search_clear(double seconds);

// True when the current state can be ruled out at once: a crumbling tile
// that can no longer be reached or left, or no permanent floor to end on.
bool hopeless();

// What a careful player sees at a glance, as hopeless() and more: reading
// the arrows, one-way tiles and teleporter pairs, a tile the figure can no
// longer come to rest on, a tile with no way on, or no permanent floor left
// to end on.
bool visibly_lost();

// The exact search for the analysis: one deterministic pass of at most
// `max_states` states (UNKNOWN beyond), which keeps what it proves, dead
// states and clearable ones, each with the play frames for which the proof
// holds, until search_forget(). No moves are returned.
SearchResult search_exact(long max_states);

// Forgets every proven state and the stored route; call it when another
// level is loaded.
void search_forget();

// Forgets every proven state but keeps the stored route to order the moves
// by; call it when the level's rules change (a special kind taken out).
void search_forget_proofs();

// Records every state along `moves` from the current one as clearable (a
// stored solution); the state is left as it was found.
void search_note_route(const std::string& moves);
