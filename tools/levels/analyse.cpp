/*
 * Measures how hard each level is by playing it in the engine's global state. analyse_level()
 * branches off the stored route at every step, times that route, lets a seeded random player try
 * the level, and searches for a way through with each special kind removed. All of these work on
 * the same Map, MapData and figure position, so each part loads the level again before it starts
 * and leaves the state changed. The search also keeps proofs between calls, which must be dropped
 * whenever the level or its cells change. print_measures() then turns the collected results into a
 * table and rank correlations.
 */
#include "analyse.h"

#include "base/field.h"
#include "game/engine.h"
#include "map_data.h"
#include "moves.h"
#include "search.h"
#include "sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// careful_try() collects equal moves in this order and draws one by index, so reordering the
// directions changes the results of the seeded tries.
constexpr int DIRS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};
constexpr long ROUTE_STATES = 12000;   // search budget for one wrong move along the route
constexpr int ROUTE_PASSES = 2;        // passes over the wrong moves still undecided
constexpr long SKIP_STATES = 200000;   // search budget for clearing without a kind
constexpr int CAREFUL_MOVE_SLACK = 200;  // beyond tiles x 4 moves a try counts as lost
constexpr int CAREFUL_SEED = 7919;     // try t at level n uses seed n x CAREFUL_SEED + t

bool crumbling(int kind)
{
    return kind == KIND_SINGLE || kind == KIND_DOUBLE;
}

bool lands_on_floor(int dir)
{
    // Works on copies of the position, so the figure does not move. Holes are ruled out separately
    // from the move_allowed() test.
    int col = fig_col;
    int row = fig_row;
    step_cell(dir, col, row);
    const int to = Map[row][col].kind;
    return to != KIND_HOLE && move_allowed(Map[fig_row][fig_col].kind, to, dir);
}

// Moves the figure could start from where it stands now that are not refused.
int exits_here()
{
    int n = 0;
    for (int dir : DIRS) {
        n += lands_on_floor(dir) ? 1 : 0;
    }
    return n;
}

// One try of the careful player: of the moves that neither fall nor leave
// visibly_lost() true, it takes one onto a crumbling tile if it can, then the
// one whose cell has the fewest exits, and draws among equals.
bool careful_try(int level, std::mt19937& rng)
{
    sim_start(level);
    // A level with 40 tiles allows 360 moves. The limit is needed because a player on cells that
    // do not crumble could wander for ever.
    const int limit = MapData.tiles_left * 4 + CAREFUL_MOVE_SLACK;
    SimSnapshot here;
    for (int move = 0; move < limit; ++move) {
        // Each direction is really played and then undone from this snapshot, so the chosen move
        // at the end of the loop also starts from here.
        sim_save(here);
        int best[4];
        int best_count = 0;
        int best_rank = 0;
        for (int dir : DIRS) {
            if (!lands_on_floor(dir)) {
                continue;
            }
            const int outcome = sim_move(dir);
            if (outcome == OUTCOME_DONE) {
                return true;
            }
            if (outcome == OUTCOME_NONE && !visibly_lost()) {
                // Exits are counted after the move, from the new cell. They number at most 4, so
                // the 10 puts every crumbling tile ahead of every other cell: a crumbling one with
                // 3 exits ranks 3, a solid one with 1 exit ranks 11.
                const int rank = (crumbling(Map[fig_row][fig_col].kind) ? 0 : 10) + exits_here();
                // A better rank empties the list and an equal one joins it. There are four
                // directions, so best never overflows.
                if (best_count == 0 || rank < best_rank) {
                    best_count = 0;
                    best_rank = rank;
                }
                if (rank == best_rank) {
                    best[best_count++] = dir;
                }
            }
            sim_restore(here);
        }
        if (best_count == 0) {
            return false;
        }
        // best_count is at least 1 here, so the remainder is defined. Taking the raw mt19937
        // output, whose sequence the C++ standard fixes, gives the same draws with every library,
        // which a standard distribution would not promise.
        sim_move(best[rng() % static_cast<unsigned>(best_count)]);
    }
    return false;
}

// Takes the special kind out of the loaded level: its cells become holes
// (the figure that would use them falls), or its doubles become singles.
void take_out(Special special)
{
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            Cell& c = Map[row][col];
            bool hole = false;
            switch (special) {
            // The range test relies on the four arrow kinds having consecutive values from KIND_UP
            // to KIND_RIGHT.
            case SPECIAL_ARROWS: hole = c.kind >= KIND_UP && c.kind <= KIND_RIGHT; break;
            case SPECIAL_ONEWAY: hole = c.kind == KIND_VERT || c.kind == KIND_HORIZ; break;
            case SPECIAL_TELE: hole = c.tele_flag == 1; break;
            case SPECIAL_DOUBLES:
                if (c.kind == KIND_DOUBLE) {
                    // Kind and tile position change together, so that the cell's picture agrees
                    // with how it behaves.
                    c.kind = KIND_SINGLE;
                    c.tile_col = 1;
                    c.tile_row = 1;
                }
                break;
            default: break;
            }
            if (hole) {
                c.kind = KIND_HOLE;
                c.tile_col = HOLE_COL;
                c.tile_row = HOLE_ROW;
            }
        }
    }
}

bool has_special(Special special)
{
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const Cell& c = Map[row][col];
            // These tests must pick the same cells as take_out(). If they differed, a level could
            // be judged with nothing removed, or a kind reported absent that is there.
            const bool found = special == SPECIAL_ARROWS   ? c.kind >= KIND_UP && c.kind <= KIND_RIGHT
                               : special == SPECIAL_ONEWAY ? c.kind == KIND_VERT || c.kind == KIND_HORIZ
                               : special == SPECIAL_TELE   ? c.tele_flag == 1
                                                           : c.kind == KIND_DOUBLE;
            if (found) {
                return true;
            }
        }
    }
    return false;
}

SkipVerdict skip_verdict(int level, Special special)
{
    init_maps(level);
    if (!has_special(special)) {
        return KIND_ABSENT;
    }
    sim_start(level);
    // This has to follow sim_start(), which loads the level and would bring the removed cells
    // back.
    take_out(special);
    // Proofs found on the full level, or with another kind removed, do not hold for the changed
    // cells.
    search_forget_proofs();
    // The cheap test comes first and saves a search of up to SKIP_STATES states.
    if (hopeless()) {
        return KIND_NEEDED;
    }
    const SearchResult found = search_exact(SKIP_STATES);
    // Only a finished search decides. When it ends with neither FOUND nor DEAD, the answer stays
    // undecided rather than counting as needed.
    return found.verdict == FOUND ? KIND_SKIPPABLE : found.verdict == DEAD ? KIND_NEEDED : KIND_UNDECIDED;
}

// A move off the stored route that only a search can sort.
struct Alternative {
    size_t step;  // route moves made before it
    int dir;
    SearchVerdict verdict;
    int height;
};

// Walks the stored route and sorts every move a player could make instead.
// The searches run from the end of the route back to its start, so that
// what the late ones prove (on fewer tiles) is there for the early ones,
// and then once more for those still undecided.
void measure_route(int level, Measures& m)
{
    // Levels count from 1 and the catalogue from 0.
    const std::string moves = levels[level - 1].solution;
    const Replay rep = replay_solution(level, moves);
    // On a fault m.moves stays 0, which analyse_level() checks before dividing by it.
    if (!rep.cleared) {
        m.fault = rep.fault;
        return;
    }
    m.moves = static_cast<int>(moves.size());
    // Every state on the route can be cleared: the rest of the route does it.
    sim_start(level);
    search_note_route(moves);
    std::vector<SimSnapshot> route(moves.size());
    std::vector<int> options(moves.size(), 0);
    std::vector<int> wins(moves.size(), 0);
    std::vector<Alternative> searched;
    for (size_t step = 0; step < moves.size(); ++step) {
        const int route_dir = dir_of_letter(moves[step]);
        sim_save(route[step]);
        for (int dir : DIRS) {
            if (!lands_on_floor(dir)) {
                continue;
            }
            const int outcome = sim_move(dir);
            // The route's own move wins without a search, since the rest of the route proves it.
            // So does any move that clears the level at once.
            if (outcome == OUTCOME_DONE || (outcome == OUTCOME_NONE && dir == route_dir)) {
                ++options[step];
                ++wins[step];
            } else if (outcome == OUTCOME_NONE) {
                // A move that visibly loses still counts as an option. A step with the route's
                // move and one such trap has two options and is a decision, not forced.
                ++options[step];
                if (visibly_lost()) {
                    ++m.visible_traps;
                } else {
                    searched.push_back({step, dir, UNKNOWN, 0});
                }
            }
            sim_restore(route[step]);
        }
        sim_move(route_dir);
    }
    for (int pass = 0; pass < ROUTE_PASSES; ++pass) {
        // Entries were added in route order, so walking backwards takes the last steps first. The
        // second pass can settle some that ran out of budget, as the proofs of the first are still
        // held.
        for (auto alt = searched.rbegin(); alt != searched.rend(); ++alt) {
            if (alt->verdict != UNKNOWN) {
                continue;
            }
            // The search starts from the position after the wrong move, rebuilt from the snapshot
            // taken before that step.
            sim_restore(route[alt->step]);
            sim_move(alt->dir);
            const SearchResult found = search_exact(ROUTE_STATES);
            alt->verdict = found.verdict;
            alt->height = found.height;
        }
    }
    std::vector<int> open(moves.size(), 0);
    for (const Alternative& alt : searched) {
        if (alt.verdict == FOUND) {
            ++wins[alt.step];
        } else if (alt.verdict == DEAD) {
            ++m.deep_traps;
            m.deep_list += " " + std::to_string(alt.step + 1) + letter_of_dir(alt.dir) + ":" + std::to_string(alt.height);
            // The test for an empty deepest_at records the first trap even when its height is 0,
            // which would not exceed the starting value.
            if (alt.height > m.deepest || m.deepest_at.empty()) {
                m.deepest = alt.height;
                m.deepest_at = std::to_string(alt.step + 1) + letter_of_dir(alt.dir);
            }
        } else {
            ++open[alt.step];
            ++m.open_traps;
        }
    }
    for (size_t step = 0; step < moves.size(); ++step) {
        // The order of these tests matters, and each step lands in exactly one group, so the four
        // counts add up to m.moves. Three options with two wins and one undecided are free; with
        // one win and one undecided they are open.
        if (options[step] == 1) {
            ++m.forced;
        } else if (wins[step] > 1) {
            ++m.free;
        } else if (open[step] > 0) {
            ++m.open;
        } else {
            ++m.decisions;
        }
    }
}

const char* skip_text(SkipVerdict v)
{
    switch (v) {
    case KIND_NEEDED: return "needed";
    case KIND_SKIPPABLE: return "SKIP";
    case KIND_UNDECIDED: return "?";
    default: return "-";
    }
}

}  // namespace

int careful_wins(int level, int tries)
{
    int wins = 0;
    for (int t = 0; t < tries; ++t) {
        // A fresh generator per try makes its result independent of the others, so raising the
        // number of tries keeps the earlier ones. Try 5 at level 3 uses seed 23762, and levels
        // share no seed while tries stay within CAREFUL_SEED.
        std::mt19937 rng(static_cast<unsigned>(level * CAREFUL_SEED + t));
        wins += careful_try(level, rng) ? 1 : 0;
    }
    return wins;
}

double route_slack(int level, uint32_t repeat_ms, Pace* pace)
{
    const Pace p = route_pace(level, levels[level - 1].solution, repeat_ms);
    if (pace != nullptr) {
        *pace = p;
    }
    // Loads the level afresh to read its full countdown. With a time of 100 and a pace of 45
    // seconds the slack is 99 / 45 = 2.2. A failed or zero pace gives 0 instead of a division.
    init_maps(level);
    // The first play frame already takes a second off.
    return p.fault.empty() && p.seconds > 0 ? (MapData.time - 1) / p.seconds : 0;
}

Measures analyse_level(int level, int tries, uint32_t repeat_ms)
{
    const auto began = std::chrono::steady_clock::now();
    Measures m;
    m.level = level;
    m.tries = tries;
    // Drops what the search learned about the level before, as its proofs mean nothing here.
    search_forget();
    measure_route(level, m);
    // measure_route() leaves the level played, so it is loaded again before the countdown is read.
    init_maps(level);
    if (m.moves > 0) {
        m.seconds_per_move = static_cast<double>(MapData.time) / m.moves;
    }
    Pace pace;
    m.slack = route_slack(level, repeat_ms, &pace);
    m.pace = pace.seconds;
    m.turns = pace.turns;
    // A fault of the plain replay takes precedence. The pace's own fault is kept just when the
    // route clears without timing.
    if (m.fault.empty() && !pace.fault.empty()) {
        m.fault = "at a player's pace: " + pace.fault;
    }
    m.careful_wins = careful_wins(level, tries);
    for (int s = 0; s < SPECIAL_COUNT; ++s) {
        // Each call loads the level itself, so the cells taken out for one kind are back for the
        // next. After the last call Map still holds a changed level.
        m.skip[s] = skip_verdict(level, static_cast<Special>(s));
    }
    search_forget();
    m.run_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return m;
}

double rank_correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const auto ranks = [](const std::vector<double>& v) {
        std::vector<double> r(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            double below = 0;
            double equal = 0;
            for (double x : v) {
                below += x < v[i] ? 1 : 0;
                equal += x == v[i] ? 1 : 0;
            }
            // The value itself is among the equals, so equal is at least 1. In 5, 7, 7, 9 both
            // sevens have one value below and two equal, giving 1 + 3/2 = 2.5, and the ranks are
            // 1, 2.5, 2.5, 4.
            r[i] = below + (equal + 1) / 2;  // ties share the mean of their ranks
        }
        return r;
    };
    const std::vector<double> ra = ranks(a);
    const std::vector<double> rb = ranks(b);
    const double n = static_cast<double>(a.size());
    double ma = 0;
    double mb = 0;
    // The loops run over a's length and index rb with it, so b must not be shorter.
    for (size_t i = 0; i < a.size(); ++i) {
        ma += ra[i] / n;
        mb += rb[i] / n;
    }
    double cov = 0;
    double va = 0;
    double vb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        cov += (ra[i] - ma) * (rb[i] - mb);
        va += (ra[i] - ma) * (ra[i] - ma);
        vb += (rb[i] - mb) * (rb[i] - mb);
    }
    // The sums are not divided by n because it would cancel out here. A list with all values equal
    // has no spread, and it gives 0 instead of a division by zero, as do empty lists.
    return va == 0 || vb == 0 ? 0 : cov / std::sqrt(va * vb);
}

void print_measures(const std::vector<Measures>& all, bool markdown)
{
    if (markdown) {
        std::printf("| level | moves | forced | decisions | free | open | visible traps | deep traps | "
                    "open traps | deepest | careful wins | arrows | one-way | teleporters | doubles | "
                    "s/move | turns | pace s | slack |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    } else {
        std::printf("level moves forced decide free open | traps: seen deep open deepest | careful | "
                    "without: arrows oneway tele doubles | s/move turns  pace slack   run s deepest at\n");
    }
    for (const Measures& m : all) {
        // A level with a fault gets a short row holding the reason, including one that fails just
        // at a player's pace, because its other measures may be incomplete.
        if (!m.fault.empty()) {
            std::printf(markdown ? "| %d | route does not clear: %s |\n" : "%5d route does not clear: %s\n",
                        m.level, m.fault.c_str());
            continue;
        }
        if (markdown) {
            std::printf("| %d | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d/%d | %s | %s | %s | %s | %.2f | %d | "
                        "%.1f | %.2f |\n",
                        m.level, m.moves, m.forced, m.decisions, m.free, m.open, m.visible_traps, m.deep_traps,
                        m.open_traps, m.deepest, m.careful_wins, m.tries, skip_text(m.skip[SPECIAL_ARROWS]),
                        skip_text(m.skip[SPECIAL_ONEWAY]), skip_text(m.skip[SPECIAL_TELE]),
                        skip_text(m.skip[SPECIAL_DOUBLES]), m.seconds_per_move, m.turns, m.pace, m.slack);
        } else {
            // The text table alone also shows the run time and where the deepest trap lies.
            std::printf("%5d %5d %6d %6d %4d %4d | %11d %4d %4d %7d | %3d/%-3d | %15s %6s %4s %7s | %6.2f %5d %5.1f "
                        "%5.2f %7.2f %s\n",
                        m.level, m.moves, m.forced, m.decisions, m.free, m.open, m.visible_traps, m.deep_traps,
                        m.open_traps, m.deepest, m.careful_wins, m.tries, skip_text(m.skip[SPECIAL_ARROWS]),
                        skip_text(m.skip[SPECIAL_ONEWAY]), skip_text(m.skip[SPECIAL_TELE]),
                        skip_text(m.skip[SPECIAL_DOUBLES]), m.seconds_per_move, m.turns, m.pace, m.slack,
                        m.run_seconds, m.deepest_at.c_str());
        }
        std::fflush(stdout);
    }
    // The two halves of the catalogue should each grow harder as they go.
    constexpr int BANDS[2][2] = {{1, 16}, {17, 32}};
    for (const auto& band : BANDS) {
        std::vector<double> number;
        std::vector<double> failures;
        std::vector<double> decisions;
        for (const Measures& m : all) {
            if (m.level >= band[0] && m.level <= band[1] && m.fault.empty()) {
                number.push_back(m.level);
                // Wins are turned into failures so that a positive correlation means the levels
                // grow harder, as it does for decisions.
                failures.push_back(m.tries - m.careful_wins);
                decisions.push_back(m.decisions);
            }
        }
        // A band is reported only when all its levels were measured without a fault, 16 - 1 + 1 =
        // 16 for the first. A partial run prints just the table.
        if (number.size() == static_cast<size_t>(band[1] - band[0] + 1)) {
            std::printf(markdown ? "\nLevels %d to %d: rank correlation with the level number %+.2f for the "
                                   "careful player's failures, %+.2f for the decisions.\n"
                                 : "levels %d-%d: rank correlation with the level number: failures %+.2f, "
                                   "decisions %+.2f\n",
                        band[0], band[1], rank_correlation(number, failures), rank_correlation(number, decisions));
        }
    }
}
