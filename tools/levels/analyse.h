// Puzzle measures of a level, taken with the engine's own steps: how the
// stored route branches, which wrong moves lose and how late that shows,
// how often a careful player clears it, and which special kinds it needs.
#pragma once

#include "sim.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether a level can be cleared without one of its special kinds.
enum SkipVerdict { KIND_ABSENT, KIND_NEEDED, KIND_SKIPPABLE, KIND_UNDECIDED };

// The special kinds in the order the table shows them.
enum Special { SPECIAL_ARROWS, SPECIAL_ONEWAY, SPECIAL_TELE, SPECIAL_DOUBLES, SPECIAL_COUNT };

struct Measures {
    int level = 0;
    int moves = 0;                // of the stored route
    int forced = 0;               // route moves with one option
    int decisions = 0;            // several options, only the route's move wins
    int free = 0;                 // several options win
    int open = 0;                 // several options, some undecided
    int visible_traps = 0;        // lose, and hopeless() shows it at once
    int deep_traps = 0;           // lose, and only the search shows it
    int open_traps = 0;           // search budget exhausted
    int deepest = 0;              // most moves after a deep trap before it shows
    std::string deepest_at;       // that trap: the route move it replaces and its direction, as "12D"
    std::string deep_list;        // every deep trap as "12D:7" (its moves before it shows), for --traps
    int careful_wins = 0;
    int tries = 0;
    SkipVerdict skip[SPECIAL_COUNT] = {};
    double seconds_per_move = 0;  // countdown per move of the route
    int turns = 0;                // changes of direction along the route
    double pace = 0;              // seconds a player who knows the route needs
    double slack = 0;             // countdown at the first play frame / pace
    double run_seconds = 0;       // time the analysis of this level took
    std::string fault;            // set when the stored route does not clear
};

constexpr int DEFAULT_TRIES = 200;

// Measures one level of the catalogue.
// `repeat_ms` is the key repeat delay the pace is taken with.
Measures analyse_level(int level, int tries, uint32_t repeat_ms = REPEAT_DELAY_MS);

// The countdown at the first play frame over the stored route's pace.
double route_slack(int level, uint32_t repeat_ms, Pace* pace = nullptr);

// The careful player's wins out of `tries` seeded tries at a level.
int careful_wins(int level, int tries);

// Prints the table (text or markdown) and, for a whole band, the rank
// correlations of failures and decisions with the level number.
void print_measures(const std::vector<Measures>& all, bool markdown);

// Spearman's rank correlation of two equally long lists (ties share ranks).
double rank_correlation(const std::vector<double>& a, const std::vector<double>& b);
