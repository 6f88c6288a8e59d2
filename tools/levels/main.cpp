// pelk_levels: checks, solves and prints the level catalogue through the
// game's own loader and engine steps.
//   check                          every level against both tables, and its stored solution
//   solve [LEVEL...] [--seconds N] search for a way to clear, and count the traps
//                                  along the stored solution
//   pace [LEVEL...] [--repeat-ms N] the stored routes at a player's pace, and the slack
//   dump                           every level as text, for review and outside tools
#include "analyse.h"
#include "base/field.h"
#include "game/engine.h"
#include "guide.h"
#include "map_data.h"
#include "moves.h"
#include "search.h"
#include "sim.h"
#include "tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Also the order in which count_traps() lists the other moves at one step of the route.
constexpr int DIRS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};
// Budget of one level's search in `solve`; its trap count gets the same amount again.
constexpr double DEFAULT_SECONDS = 2.0;

// A range test, so it needs the four arrow kinds to have consecutive numbers, from KIND_UP to
// KIND_RIGHT.
bool is_arrow(int kind)
{
    return kind >= KIND_UP && kind <= KIND_RIGHT;
}

// The direction an arrow pushes the figure. Callers ask only about cells known to be arrows,
// because IDLE would give them no step to follow.
int push_dir(int kind)
{
    switch (kind) {
    case KIND_UP: return MOVE_UP;
    case KIND_DOWN: return MOVE_DOWN;
    case KIND_LEFT: return MOVE_LEFT;
    case KIND_RIGHT: return MOVE_RIGHT;
    default: return IDLE;
    }
}

// Differences between the loaded level and its rows of the two tables.
std::string table_faults(int level)
{
    // Each fault begins with a space and gives the loaded value before the expected one, as in "
    // time 58/60"; an empty string means the level agrees with its rows.
    std::string faults;
    // Levels count from 1 and table rows from 0. The loaded side is read from the globals, so
    // init_maps() must have run for this same level.
    const HeaderRow& h = HEADER_TABLE[level - 1];
    // `got`, `want` and `names` are matched by position, so a new field goes into the same place
    // in all three.
    const int got[8] = {MapData.start_x, MapData.start_y, MapData.tele1_x, MapData.tele1_y,
                        MapData.tele2_x, MapData.tele2_y, MapData.time, MapData.tiles_left};
    const int want[8] = {h.start_x, h.start_y, h.tele1_x, h.tele1_y, h.tele2_x, h.tele2_y, h.time, h.tiles_left};
    const char* names[8] = {"start_x", "start_y", "tele1_x", "tele1_y", "tele2_x", "tele2_y", "time", "tiles_left"};
    for (int i = 0; i < 8; ++i) {
        if (got[i] != want[i]) {
            faults += std::string(" ") + names[i] + " " + std::to_string(got[i]) + "/" + std::to_string(want[i]);
        }
    }
    // Counts the play area only, without the border around it.
    int count[KIND_COUNT] = {};
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const Cell& c = Map[row][col];
            ++count[c.kind];
            // Only this direction is a fault: a teleporter cell may carry a tile of another kind,
            // which cell_letter() shows as 't'.
            if (c.kind == KIND_TELE && c.tele_flag == 0) {
                faults += " teleporter pad off a teleporter cell";
            }
        }
    }
    for (int k = 0; k < KIND_COUNT; ++k) {
        // For example " kind3 12/11" says that twelve tiles of kind 3 were loaded where the table
        // has eleven.
        if (count[k] != KIND_TABLE[level - 1].count[k]) {
            faults += " kind" + std::to_string(k) + " " + std::to_string(count[k]) + "/" +
                      std::to_string(KIND_TABLE[level - 1].count[k]);
        }
    }
    // Map is indexed row first, so y comes before x.
    if (Map[MapData.start_y][MapData.start_x].kind != KIND_SOLID) {
        faults += " start not solid";
    }
    return faults;
}

// Floor the figure could ever reach from the start of the loaded level,
// ignoring which way tiles let it pass.
void reachable_floor(bool seen[MAP_ROWS][MAP_COLS])
{
    // The parameter is really a pointer to rows, so `sizeof seen` would give the size of a
    // pointer; the full size is spelled out instead.
    std::memset(seen, 0, sizeof(bool) * MAP_ROWS * MAP_COLS);
    // Pairs hold column then row, the reverse of the order in which the grids are indexed.
    std::vector<std::pair<int, int>> todo = {{MapData.start_x, MapData.start_y}};
    seen[MapData.start_y][MapData.start_x] = true;
    while (!todo.empty()) {
        const auto [col, row] = todo.back();
        todo.pop_back();
        std::vector<std::pair<int, int>> next;
        for (int dir : DIRS) {
            int c = col;
            int rw = row;
            step_cell(dir, c, rw);
            next.push_back({c, rw});
        }
        // The pair works both ways, so each end adds the other as one more neighbour.
        if (col == MapData.tele1_x && row == MapData.tele1_y) {
            next.push_back({MapData.tele2_x, MapData.tele2_y});
        }
        if (col == MapData.tele2_x && row == MapData.tele2_y) {
            next.push_back({MapData.tele1_x, MapData.tele1_y});
        }
        for (const auto& [c, rw] : next) {
            if (!seen[rw][c] && Map[rw][c].kind != KIND_HOLE) {
                seen[rw][c] = true;
                todo.push_back({c, rw});
            }
        }
    }
}

// The two figures differ in scope: chains are measured from every arrow of the level, rings count
// only where reachable_floor() gets to them. check_all() prints both and treats any ring as a
// fault.
struct ArrowFacts {
    int longest_chain = 0;  // most pushes in a row from any arrow
    int rings = 0;          // closed rings of arrows the figure can reach
};

// Follows the pushes from each arrow until they leave the arrows, come back to the starting cell
// or exceed the number of cells. Three arrows in a row pushing right onto solid floor give 3, 2
// and 1 pushes, so the longest chain is 3. Reads the level as loaded, so it must run before any
// moves are played.
ArrowFacts arrow_facts()
{
    ArrowFacts facts;
    bool seen[MAP_ROWS][MAP_COLS];
    reachable_floor(seen);
    std::vector<std::pair<int, int>> ring_cells;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            if (!is_arrow(Map[row][col].kind)) {
                continue;
            }
            int c = col;
            int rw = row;
            int pushes = 0;
            bool ring = false;
            // A teleporter tile is no arrow, so it ends the chain; the pushes are not followed
            // through the pair.
            while (is_arrow(Map[rw][c].kind)) {
                step_cell(push_dir(Map[rw][c].kind), c, rw);
                ++pushes;
                if (c == col && rw == row) {
                    ring = true;
                    break;
                }
                // More pushes than there are cells means that some cell was passed twice.
                if (pushes > PLAY_ROWS * PLAY_COLS) {
                    break;  // runs into a ring further on; that ring is counted from its own cells
                }
            }
            if (ring) {
                // The cells of a ring are neighbours of each other and reachable_floor() ignores
                // directions, so a ring is recorded with all its cells or with none.
                if (seen[row][col]) {
                    ring_cells.push_back({col, row});
                }
            } else if (pushes <= PLAY_ROWS * PLAY_COLS && pushes > facts.longest_chain) {
                // A count over the limit belongs to an arrow that feeds a ring and has no finite
                // length, so it is left out.
                facts.longest_chain = pushes;
            }
        }
    }
    // Each ring was found once from every one of its cells; count each ring once.
    std::vector<bool> counted(ring_cells.size(), false);
    // Walks each ring from its first unmarked cell and marks every entry on the way. A ring of
    // four arrows has four entries; the first walk marks them all, so the count goes up by one.
    for (size_t i = 0; i < ring_cells.size(); ++i) {
        if (counted[i]) {
            continue;
        }
        ++facts.rings;
        int c = ring_cells[i].first;
        int rw = ring_cells[i].second;
        // The test comes last because the walk starts on the very cell that ends it.
        do {
            for (size_t j = 0; j < ring_cells.size(); ++j) {
                if (ring_cells[j].first == c && ring_cells[j].second == rw) {
                    counted[j] = true;
                }
            }
            step_cell(push_dir(Map[rw][c].kind), c, rw);
        } while (c != ring_cells[i].first || rw != ring_cells[i].second);
    }
    return facts;
}

// Cells of arrows, one-way tiles and teleporters in the freshly loaded level.
struct Specials {
    // Masks indexed like Map, by row and then column. One cell may be set in more than one of
    // them.
    bool arrow[MAP_ROWS][MAP_COLS];
    bool oneway[MAP_ROWS][MAP_COLS];
    bool tele[MAP_ROWS][MAP_COLS];
};

void find_specials(Specials& s)
{
    // Clears the border cells too, which the loop below does not visit.
    std::memset(&s, 0, sizeof s);
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const int kind = Map[row][col].kind;
            s.arrow[row][col] = is_arrow(kind);
            s.oneway[row][col] = kind == KIND_VERT || kind == KIND_HORIZ;
            // Goes by the cell's flag and not its kind, so a teleporter cell with another tile on
            // it counts as well.
            s.tele[row][col] = Map[row][col].tele_flag == 1;
        }
    }
}

// How many of the marked cells are set in the global `passed` grid, out of all marked ones: "3/5"
// for three of five, "-" when the level has none. check_all() calls it after the replay and before
// the next level is loaded.
std::string share(const bool of[MAP_ROWS][MAP_COLS])
{
    int total = 0;
    int used = 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            if (of[row][col]) {
                ++total;
                used += passed[row][col] ? 1 : 0;
            }
        }
    }
    if (total == 0) {
        return "-";
    }
    return std::to_string(used) + "/" + std::to_string(total);
}

// Prints one row per level whether it passes or not, and returns 1 when at least one level has a
// fault, so that a build can stop on it.
int check_all()
{
    int failures = 0;
    std::printf("level clears moves frames seconds/time score chain rings arrows oneway tele  faults\n");
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        // The table, arrow and mask steps below all read this fresh load; the replay comes after
        // them because playing changes the same globals.
        init_maps(level);
        std::string faults = table_faults(level);
        const ArrowFacts arrows = arrow_facts();
        if (arrows.rings > 0) {
            faults += " reachable arrow ring";
        }
        Specials specials;
        find_specials(specials);
        // Copied before the replay, because the countdown runs down in MapData.time itself.
        const int time = MapData.time;
        const Replay rep = replay_solution(level, levels[level - 1].solution);
        // With a countdown of 60 and 12 left this is 48. It reaches `time` just when nothing is
        // left, which counts as a fault below even though the level was cleared.
        const int seconds = time - rep.time_left;
        if (!rep.cleared) {
            faults += " " + rep.fault;
        } else if (seconds >= time) {
            // A slower start in the second could cost one more; keep a second in hand.
            faults += " no second to spare";
        }
        // The seconds left and the bonus are added only for a clear: 40 points with 12 seconds
        // left give 52 plus CLEAR_BONUS, while a failed replay keeps its bare points.
        const int score = rep.points + (rep.cleared ? rep.time_left + CLEAR_BONUS : 0);
        std::printf("%5d %-6s %5d %6d %7d/%-4d %5d %5d %5d %6s %6s %4s %s\n", level, rep.cleared ? "yes" : "NO",
                    rep.moves_used, rep.frames, seconds, time, score, arrows.longest_chain, arrows.rings,
                    share(specials.arrow).c_str(), share(specials.oneway).c_str(), share(specials.tele).c_str(),
                    faults.empty() ? "-" : faults.c_str());
        // A level counts once, however many faults its row lists.
        if (!faults.empty()) {
            ++failures;
        }
    }
    std::printf("%d of %d levels fail\n", failures, LEVEL_COUNT);
    return failures == 0 ? 0 : 1;
}

// One character per cell for dump_all(). The order of the tests matters: the start hides a
// teleporter, and a teleporter hides the kind of tile on its cell.
char cell_letter(const Cell& c)
{
    if (c.start_flag == 1) {
        return 'S';
    }
    if (c.tele_flag == 1) {
        return c.kind == KIND_TELE ? 'T' : 't';
    }
    if (c.kind == KIND_HOLE) {
        return '.';
    }
    // Gives a digit for kinds 0 to 9 only.
    return static_cast<char>('0' + c.kind);
}

// For each level prints a line with its number and the start and teleporter cells, column before
// row, then PLAY_ROWS lines of PLAY_COLS characters, then the stored solution. Outside tools read
// this layout, so changing it breaks them.
int dump_all()
{
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        init_maps(level);
        std::printf("level %d %d %d %d %d %d %d\n", level, MapData.start_x, MapData.start_y, MapData.tele1_x,
                    MapData.tele1_y, MapData.tele2_x, MapData.tele2_y);
        for (int row = 1; row <= PLAY_ROWS; ++row) {
            // One character more than the columns, for the terminating zero.
            char line[PLAY_COLS + 1];
            for (int col = 1; col <= PLAY_COLS; ++col) {
                line[col - 1] = cell_letter(Map[row][col]);
            }
            line[PLAY_COLS] = '\0';
            std::printf("%s\n", line);
        }
        std::printf("solution %s\n", levels[level - 1].solution);
    }
    return 0;
}

// Walks the stored solution and, at every idle frame, tries each other move
// a player could make onto floor: does the level stay clearable after it?
void count_traps(int level, double seconds)
{
    const std::string moves = levels[level - 1].solution;
    // Other moves are judged against a route that clears; without one there is nothing to compare,
    // so the count stops here.
    const Replay rep = replay_solution(level, moves);
    if (!rep.cleared) {
        std::printf("  traps: stored solution does not clear (%s)\n", rep.fault.c_str());
        return;
    }
    // First pass: the alternatives, so the budget can be shared out.
    struct Alternative {
        // Index into the stored route, from 0, of the move this one replaces; it is printed from
        // 1.
        size_t at;
        int dir;
    };
    std::vector<Alternative> alternatives;
    // Plays the route once and lists the other moves at each step before making the route's own.
    // The list therefore comes out in rising order of `at`, which the second pass depends on.
    sim_start(level);
    for (size_t i = 0; i < moves.size(); ++i) {
        for (int dir : DIRS) {
            if (letter_of_dir(dir) == moves[i]) {
                continue;
            }
            int col = fig_col;
            int row = fig_row;
            step_cell(dir, col, row);
            // Judges the first step only. Where arrows or teleporters then carry the figure shows
            // when the move is really played below.
            if (Map[row][col].kind != KIND_HOLE && move_allowed(Map[fig_row][fig_col].kind, Map[row][col].kind, dir)) {
                alternatives.push_back({i, dir});
            }
        }
        sim_move(dir_of_letter(moves[i]));
    }
    // An even share for each move: 2 seconds over 40 moves leave 0.05 seconds apiece. The test for
    // an empty list avoids a division by zero.
    const double each = alternatives.empty() ? 0 : seconds / static_cast<double>(alternatives.size());
    int traps = 0;
    int unknown = 0;
    std::string trap_list;
    sim_start(level);
    size_t done = 0;
    SimSnapshot before;
    for (const Alternative& alt : alternatives) {
        // Brings the route up to the state just before the replaced move. Several alternatives at
        // one step find nothing left to play here, so the route is walked only once in all.
        while (done < alt.at) {
            sim_move(dir_of_letter(moves[done]));
            ++done;
        }
        sim_save(before);
        const int outcome = sim_move(alt.dir);
        // Stands for every outcome other than a clear or a figure still in play, such as a fall or
        // the time running out; those need no search.
        SearchVerdict verdict = DEAD;
        if (outcome == OUTCOME_DONE) {
            verdict = FOUND;
        } else if (outcome == OUTCOME_NONE) {
            // Searches on from where the move left the figure. UNKNOWN means that the share of
            // time ran out first.
            verdict = search_clear(each).verdict;
        }
        if (verdict == DEAD) {
            ++traps;
            // Replacing the route's twelfth move by a move down adds " 12D".
            trap_list += " " + std::to_string(alt.at + 1) + letter_of_dir(alt.dir);
        } else if (verdict == UNKNOWN) {
            ++unknown;
        }
        // Undoes the move, so the next alternative starts from the route's own state.
        sim_restore(before);
    }
    std::printf("  traps: %d of %zu other moves onto floor (%d unknown)%s%s\n", traps, alternatives.size(), unknown,
                trap_list.empty() ? "" : "; at move", trap_list.c_str());
}

// Searches each level for a clear; with a start of moves given, from where
// those moves leave the figure, so a route can be drawn by hand up to a point.
int solve(const std::vector<int>& wanted, double seconds, const std::string& after)
{
    for (int level : wanted) {
        std::printf("level %d\n", level);
        sim_start(level);
        size_t played = 0;
        // Plays the given start and stops at the first move that does not leave the figure
        // standing in play. That includes a move that clears the level, since nothing is then left
        // to search.
        while (played < after.size() && sim_move(dir_of_letter(after[played])) == OUTCOME_NONE) {
            ++played;
        }
        if (played < after.size()) {
            std::printf("  move %zu of the given start is refused or ends the attempt\n", played + 1);
            continue;
        }
        // The state is not reloaded, so the search begins where the given moves ended.
        const SearchResult found = search_clear(seconds);
        if (found.verdict == FOUND) {
            // Prints the given start and the moves found as one route, playable from the
            // beginning: 5 given and 12 found are reported as 17.
            std::printf("  found %zu moves: %s%s\n", after.size() + found.moves.size(), after.c_str(),
                        found.moves.c_str());
        } else {
            std::printf("  %s after %ld states\n", found.verdict == DEAD ? "no way to clear" : "unknown: out of time",
                        found.nodes);
        }
        // The trap count belongs to the stored solution from the level's beginning, so it is left
        // out when a start was given.
        if (after.empty()) {
            count_traps(level, seconds);
        }
        // Shows each level's result as soon as it is done, even when the output goes to a pipe or
        // a file.
        std::fflush(stdout);
    }
    return 0;
}

// The quick part of the analysis, for drawing routes: moves, turns, pace, slack.
int pace_table(const std::vector<int>& wanted, uint32_t repeat_ms)
{
    std::printf("level moves turns  pace  time slack\n");
    for (int level : wanted) {
        Pace pace;
        // Called before the printf and not inside it: it fills `pace`, and C++ does not fix the
        // order in which arguments are evaluated.
        const double slack = route_slack(level, repeat_ms, &pace);
        std::printf("%5d %5zu %5d %5.1f %5d %5.2f %s\n", level, std::strlen(levels[level - 1].solution), pace.turns,
                    pace.seconds, MapData.time, slack, pace.fault.c_str());
    }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: pelk_levels check | dump | solve [LEVEL...] [--seconds N] [--after MOVES]\n"
                         "       pelk_levels analyse [LEVEL...] [--tries N] [--repeat-ms N] [--markdown] [--traps] | analyse --help\n"
                         "       pelk_levels pace [LEVEL...] [--repeat-ms N]\n"
                         "       pelk_levels guide src/levels.inc\n");
    // Status 2 marks a wrong command line, apart from the 1 that `check` gives for failing levels.
    return 2;
}

// Adds the level an argument names; false when it names none.
bool add_level(const char* arg, std::vector<int>& wanted)
{
    // atoi() gives 0 for text that is no number, so the range test also refuses unknown options;
    // callers count on this to reject them. "12abc" is read as 12, and a level named twice is
    // handled twice.
    const int level = std::atoi(arg);
    if (level < 1 || level > LEVEL_COUNT) {
        return false;
    }
    wanted.push_back(level);
    return true;
}

// Reads the delay after a --repeat-ms at argv[i]; false when none follows.
bool repeat_arg(int argc, char** argv, int& i, uint32_t& repeat_ms)
{
    // Zero, negative numbers and plain text are refused along with a missing value.
    if (i + 1 >= argc || std::atoi(argv[i + 1]) <= 0) {
        return false;
    }
    // Moves `i` on to the value only on success, so the caller's loop goes on after it.
    repeat_ms = static_cast<uint32_t>(std::atoi(argv[++i]));
    return true;
}

// No level named means every level.
void all_when_none(std::vector<int>& wanted)
{
    if (wanted.empty()) {
        for (int level = 1; level <= LEVEL_COUNT; ++level) {
            wanted.push_back(level);
        }
    }
}

// Printed as it stands by `analyse --help`. The guide's introduction explains the same columns
// more briefly and sends readers here, so a changed measure needs both texts changed. The default
// number of tries is written out and does not follow DEFAULT_TRIES.
constexpr const char* ANALYSE_HELP = R"(pelk_levels analyse [LEVEL...] [--tries N] [--repeat-ms N] [--markdown] [--traps]

Puzzle measures of each level (all levels when none is named), played with
the engine's own step functions at the fastest pace. Columns:

  moves      moves of the stored route.
  forced     route moves where only one move neither falls nor is refused.
  decide     route moves with several such options of which only the
             route's own move keeps the level clearable.
  free       route moves where several options keep it clearable.
  open       route moves with several options, some of them undecided.
  traps      the other options along the route that lose the level:
    seen     right after the move a remaining tile is cut off from the
             figure, a dead end is left behind a tile that crumbles on the
             way in, or no permanent floor to end on is left within reach,
             read as a person reads the floor: following the arrows, the
             one-way tiles and the teleporter pairs (a tile the figure can
             no longer come to rest on, or one with no way on, is cut off);
    deep     the level is lost, but only a search shows it;
    open     the search ran out of budget (counted neither as trap nor win);
    deepest  the longest line of moves a player can still make after a
             deep trap before the loss shows as above or to the search's
             own tests: the tiles left (and permanent floor to end on) do
             not lie on one line of the moves that one-way tiles, arrows
             and teleporters allow; a tile with one way in or out asks
             more visits of its neighbour than that has left; or the
             floor's cut tiles leave two pockets the line would have to
             end in.
  careful    wins out of N seeded tries (--tries, default 200) of the careful
             player, who never makes a move after which the loss shows as
             above, prefers a move that ends on a crumbling tile, then the
             one whose cell offers the fewest moves on, and draws among
             equals. A try that takes more than four moves per tile and 200
             more is lost.
  without    whether the level can still be cleared without a special kind
             it has: arrows, one-way (vertical and horizontal) tiles,
             teleporter cells (their cells taken away), or doubles (treated
             as singles). "needed": it cannot; "SKIP": it can; "?": the
             search ran out of budget; "-": the level has none.
  s/move     seconds of countdown per move of the route.
  turns      changes of direction along the route.
  pace       seconds a player who knows the route needs to walk it: a run
             of moves in one direction is walked by holding its key (the
             first move at once, the next after the engine's key repeat
             delay, --repeat-ms, default its REPEAT_DELAY_MS, then one every
             six frames); each fresh press, the first and every change of
             direction, goes down 0.55 s after the figure set off on the
             run before (at once when it is still being carried then).
             Arrows and teleporters take the engine's time: the route is
             played frame by frame through its own steps at 10 ms a frame.
  slack      the countdown at the first play frame over the pace.
  run s      seconds this level's analysis took.
  deepest at the deepest trap: the route move it is made instead of and its
             direction ("12D": down instead of the route's 12th move).

The searches are exact: they prune only states that cannot be cleared, keep
every state they prove (lost or clearable, from which play frame on) for the
rest of the level, and stop at a fixed budget of states in passes with fixed
tie-breaks (the first follows the stored route where it can), so every run
gives the same table. The wrong moves along the route are searched from its
end back to its start, and the undecided ones once more. For the two
halves of the catalogue the tool prints the rank correlation of the careful
player's failures and of the decisions with the level number.
--markdown prints the table for docs/levels.md; --traps lists every deep trap
with the moves a player can still make after it before it shows.
)";

// Arguments start at 2, after the program and the command. They are taken in order, so --help wins
// over whatever follows it, but a bad argument before it ends in the usage text.
int analyse(int argc, char** argv)
{
    std::vector<int> wanted;
    int tries = DEFAULT_TRIES;
    uint32_t repeat_ms = REPEAT_DELAY_MS;
    bool markdown = false;
    bool traps = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s", ANALYSE_HELP);
            return 0;
        }
        // As the last argument, without a number, --tries falls through to add_level(), which
        // refuses it.
        if (std::strcmp(argv[i], "--tries") == 0 && i + 1 < argc) {
            tries = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--repeat-ms") == 0) {
            if (!repeat_arg(argc, argv, i, repeat_ms)) {
                return usage();
            }
        } else if (std::strcmp(argv[i], "--markdown") == 0) {
            markdown = true;
        } else if (std::strcmp(argv[i], "--traps") == 0) {
            traps = true;
        } else if (!add_level(argv[i], wanted)) {
            return usage();
        }
    }
    all_when_none(wanted);
    // Kept until the end because print_measures() takes all levels at once.
    std::vector<Measures> all;
    for (int level : wanted) {
        all.push_back(analyse_level(level, tries, repeat_ms));
        if (!markdown) {
            // Progress goes to the error stream, so redirected output does not contain it.
            std::fprintf(stderr, "level %d: %.1f s\n", level, all.back().run_seconds);
        }
        if (traps) {
            // Goes to standard output ahead of the table, level by level as each is finished.
            std::printf("level %d deep traps (route move, direction: moves before it shows):%s\n", level,
                        all.back().deep_list.c_str());
        }
    }
    print_measures(all, markdown);
    return 0;
}

}  // namespace

// Picks the command and returns its status: 0 for success, 1 from a failed check or a guide with a
// hint missing, 2 for a wrong command line.
int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "check") {
        return check_all();
    }
    if (command == "dump") {
        return dump_all();
    }
    if (command == "analyse") {
        return analyse(argc, argv);
    }
    // Takes exactly one path; any other count of arguments drops through to the usage text at the
    // end. The number of tries cannot be set here, so the page uses the default.
    if (command == "guide" && argc == 3) {
        return print_guide(argv[2], DEFAULT_TRIES);
    }
    if (command == "pace") {
        std::vector<int> wanted;
        uint32_t repeat_ms = REPEAT_DELAY_MS;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--repeat-ms") == 0) {
                if (!repeat_arg(argc, argv, i, repeat_ms)) {
                    return usage();
                }
            } else if (!add_level(argv[i], wanted)) {
                return usage();
            }
        }
        all_when_none(wanted);
        return pace_table(wanted, repeat_ms);
    }
    if (command == "solve") {
        std::vector<int> wanted;
        double seconds = DEFAULT_SECONDS;
        std::string after;
        for (int i = 2; i < argc; ++i) {
            // Either option without its value falls through to add_level() and ends in the usage
            // text.
            if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
                seconds = std::atof(argv[++i]);
            } else if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc) {
                // Not checked here; solve() reports the first move that cannot be played on.
                after = argv[++i];
            } else if (!add_level(argv[i], wanted)) {
                return usage();
            }
        }
        all_when_none(wanted);
        return solve(wanted, seconds, after);
    }
    return usage();
}
