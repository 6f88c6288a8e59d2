#include "search.h"

#include "base/field.h"
#include "moves.h"
#include "sim.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t MEMO_LIMIT = 4000000;  // proven states kept at most, dead and clearable each
constexpr int DIRS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};
constexpr int CELLS = MAP_ROWS * MAP_COLS;
constexpr int STEPS[4] = {-MAP_COLS, MAP_COLS, -1, 1};  // neighbours; the border ring keeps them inside
constexpr int ALWAYS = INT_MIN / 2;  // frame bound of a state dead whatever the clock says
constexpr long FIRST_SLICE = 1000;   // states of the exact search's first pass; each next one doubles

// A state as the engine's next moves see it: the figure's cell and every
// cell's kind and crumble counter, in two independent hashes, so that two
// different states share a key only with odds far below one in 2^100. The
// clock is kept beside each proven state instead (see DeadState).
struct StateKey {
    uint64_t a, b;
    bool operator==(const StateKey& o) const { return a == o.a && b == o.b; }
};
struct KeyHash {
    size_t operator()(const StateKey& k) const { return static_cast<size_t>(k.a); }
};

// A state from which no clear exists once the play frames reach `from_frame`
// (a later start only has less time), with the longest line of moves that
// goes on from it before the loss shows (see SearchResult::height).
struct DeadState {
    int height;
    int from_frame;
};

uint64_t zobrist[2][MAP_ROWS][MAP_COLS][KIND_COUNT][3];
uint64_t zobrist_fig[2][MAP_ROWS][MAP_COLS];
bool zobrist_ready = false;

std::unordered_map<StateKey, DeadState, KeyHash> dead;
// States known to be clearable from any play frame up to the one kept.
std::unordered_map<StateKey, int, KeyHash> wins;
std::unordered_set<StateKey, KeyHash> on_path;  // states on the current line of search
std::vector<SimSnapshot> stack;                 // one snapshot per depth
Clock::time_point deadline;
long node_limit = 0;     // 0: no limit on states
bool out_of_time = false;
bool use_wins = false;
long nodes = 0;
int last_live_frame = 0; // the most play frames a standing figure can have before time is up
std::mt19937 rng;
// The steps of the stored route at which the figure stands on each cell, and
// whether the present pass orders its moves by them.
std::vector<int> route_visits[CELLS];
bool follow_route = false;
constexpr int NO_VISIT = 1 << 20;  // later than any step of a route

void init_zobrist()
{
    if (zobrist_ready) {
        return;
    }
    std::mt19937_64 gen(20240601);
    for (auto& table : zobrist) {
        for (auto& row : table) {
            for (auto& cell : row) {
                for (auto& kind : cell) {
                    for (auto& v : kind) {
                        v = gen();
                    }
                }
            }
        }
    }
    for (auto& table : zobrist_fig) {
        for (auto& row : table) {
            for (auto& v : row) {
                v = gen();
            }
        }
    }
    zobrist_ready = true;
}

StateKey state_key()
{
    StateKey k{zobrist_fig[0][fig_row][fig_col], zobrist_fig[1][fig_row][fig_col]};
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const Cell& c = Map[row][col];
            const int counter = std::min(c.counter, 2);
            k.a ^= zobrist[0][row][col][c.kind][counter];
            k.b ^= zobrist[1][row][col][c.kind][counter];
        }
    }
    return k;
}

void note_win(const StateKey& key, int until)
{
    const auto [at, fresh] = wins.emplace(key, until);
    if (!fresh) {
        at->second = std::max(at->second, until);
    }
}

// The countdown reaches 0 on the frame after `last_live_frame` play frames:
// found by running the engine's own countdown step from the present state.
int find_last_live_frame()
{
    const int time = MapData.time;
    const uint32_t marker = second_marker;
    int frames = sim_frames;
    while (MapData.time > 0) {
        countdown_step(FIRST_TICK + static_cast<uint32_t>(frames * SIM_FRAME_MS));
        ++frames;
    }
    MapData.time = time;
    second_marker = marker;
    return frames - 1;
}

bool crumbling(int kind)
{
    return kind == KIND_SINGLE || kind == KIND_DOUBLE;
}

bool permanent(int kind)
{
    return kind == KIND_SOLID || kind == KIND_VERT || kind == KIND_HORIZ || kind == KIND_TELE;
}

bool is_arrow(int kind)
{
    return kind >= KIND_UP && kind <= KIND_RIGHT;
}

int floor_neighbours(int col, int row, int& only_col, int& only_row)
{
    int n = 0;
    for (int dir : DIRS) {
        int c = col;
        int rw = row;
        step_cell(dir, c, rw);
        if (Map[rw][c].kind != KIND_HOLE) {
            ++n;
            only_col = c;
            only_row = rw;
        }
    }
    return n;
}

int weight(int dir)
{
    int col = fig_col;
    int row = fig_row;
    step_cell(dir, col, row);
    const int kind = Map[row][col].kind;
    int oc = 0;
    int orow = 0;
    int exits = floor_neighbours(col, row, oc, orow);
    // The tile under the figure goes when it steps off.
    if (Map[fig_row][fig_col].kind == KIND_SINGLE) {
        --exits;
    }
    // Fewest onward ways first; permanent floor only after crumbling tiles.
    return (crumbling(kind) ? 0 : 100) + exits * 4 + static_cast<int>(rng() % 4);
}

bool search_dead_end();
int resting_cell(int at);
int visits_left(int at, int figure);

// The step at which the stored route next stands on cell `at`, judged by the
// visits the cell has left; for permanent floor, its first visit from step
// `progress` on.
int route_step(int at, int progress)
{
    const std::vector<int>& visits = route_visits[at];
    const int kind = (&Map[0][0])[at].kind;
    if (crumbling(kind)) {
        const size_t made = visits.size() - static_cast<size_t>(visits_left(at, -1));
        return made < visits.size() ? visits[made] : NO_VISIT;
    }
    const auto next = std::lower_bound(visits.begin(), visits.end(), progress);
    return next == visits.end() ? NO_VISIT : *next;
}

// The earliest step at which the stored route stands on a tile still there.
int route_progress()
{
    int progress = NO_VISIT;
    const int figure = fig_row * MAP_COLS + fig_col;
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        if (at != figure && visits_left(at, figure) > 0) {
            progress = std::min(progress, route_step(at, 0));
        }
    }
    return progress;
}

// Orders a move by where the stored route goes next: the cell the move comes
// to rest on that the route reaches soonest, then the fewest onward ways.
int route_weight(int dir, int progress)
{
    int col = fig_col;
    int row = fig_row;
    step_cell(dir, col, row);
    int oc = 0;
    int orow = 0;
    const int exits = floor_neighbours(col, row, oc, orow);
    const int rest = resting_cell(row * MAP_COLS + col);
    const int step = rest < 0 ? NO_VISIT : route_step(rest, progress - 1);
    return step * 8 + exits;
}

// CUT: no clear below here along this line, but only because the line came
// back to a state it had already passed; such a state is not remembered as dead.
enum Found { CLEAR, NONE_BELOW, CUT, TIMED_OUT };

// What dfs learns of a state besides the verdict.
struct Below {
    int height = 0;  // NONE_BELOW: the longest line of moves before the loss shows
    // NONE_BELOW: the fewest play frames from which the state is lost (ALWAYS
    // when the clock plays no part); CLEAR: the most from which it clears.
    int frame = ALWAYS;
};

// `height` returns, for a state with no clear below, the longest line of moves
// from it before hopeless() or search_dead_end() shows the loss or no move is left.
Found dfs(std::string& path, size_t depth, Below& out)
{
    out = Below{};
    if ((++nodes & 1023) == 0 && Clock::now() > deadline) {
        out_of_time = true;
    }
    if (node_limit != 0 && nodes > node_limit) {
        out_of_time = true;
    }
    if (out_of_time) {
        return TIMED_OUT;
    }
    const StateKey h = state_key();
    const auto known = dead.find(h);
    if (known != dead.end() && known->second.from_frame <= sim_frames) {
        out.height = known->second.height;
        out.frame = known->second.from_frame;
        return NONE_BELOW;
    }
    if (use_wins) {
        const auto won = wins.find(h);
        if (won != wins.end() && won->second >= sim_frames) {
            out.frame = won->second;
            return CLEAR;
        }
    }
    if (on_path.count(h) != 0) {
        return CUT;
    }
    // The second test sees more than a player does at a glance, so the search
    // only uses it to stop early.
    if (hopeless() || search_dead_end()) {
        if (dead.size() < MEMO_LIMIT) {
            dead[h] = DeadState{0, ALWAYS};
        }
        return NONE_BELOW;
    }
    on_path.insert(h);
    if (stack.size() <= depth) {
        stack.resize(depth + 1);
    }
    struct Option {
        int dir, weight;
    };
    Option options[4];
    int count = 0;
    const int progress = follow_route ? route_progress() : 0;
    for (int dir : DIRS) {
        int col = fig_col;
        int row = fig_row;
        step_cell(dir, col, row);
        const int to = Map[row][col].kind;
        if (to == KIND_HOLE || !move_allowed(Map[fig_row][fig_col].kind, to, dir)) {
            continue;
        }
        options[count++] = {dir, follow_route ? route_weight(dir, progress) : weight(dir)};
    }
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && options[j].weight < options[j - 1].weight; --j) {
            std::swap(options[j], options[j - 1]);
        }
    }
    sim_save(stack[depth]);
    const int frames_here = sim_frames;
    Found found = NONE_BELOW;
    int lost_from = ALWAYS;  // the fewest frames from which every option seen so far loses
    for (int i = 0; i < count && found != CLEAR && found != TIMED_OUT; ++i) {
        const int outcome = sim_move(options[i].dir);
        const int took = sim_frames - frames_here;
        path.push_back(letter_of_dir(options[i].dir));
        Found below = NONE_BELOW;
        Below next;
        next.height = -1;  // a move that falls is no line at all
        if (outcome == OUTCOME_DONE) {
            below = CLEAR;
            next.frame = last_live_frame + took;  // the last move clears whatever the clock
        } else if (outcome == OUTCOME_NONE) {
            below = dfs(path, depth + 1, next);
        } else if (outcome == OUTCOME_TIME_UP) {
            next.frame = last_live_frame + 1;
        }
        if (below != CLEAR) {
            path.pop_back();
        }
        out.height = std::max(out.height, next.height + 1);
        if (below == CLEAR) {
            out.frame = next.frame - took;
        } else if (below == NONE_BELOW) {
            lost_from = std::max(lost_from, next.frame - took);
        }
        if (below == CLEAR || below == TIMED_OUT || (below == CUT && found == NONE_BELOW)) {
            found = below;
        }
        sim_restore(stack[depth]);
    }
    on_path.erase(h);
    if (found == NONE_BELOW) {
        out.frame = lost_from;
        const auto old = dead.find(h);
        if (old != dead.end()) {
            old->second = DeadState{out.height, std::min(old->second.from_frame, lost_from)};
        } else if (dead.size() < MEMO_LIMIT) {
            dead.emplace(h, DeadState{out.height, lost_from});
        }
    }
    if (found == CLEAR && use_wins && wins.size() < MEMO_LIMIT) {
        note_win(h, out.frame);
    }
    return found;
}

}  // namespace

namespace {

int patch[CELLS];  // patch number of each floor cell by row * MAP_COLS + col, 0 for none

int tele_partner(int at)
{
    if (MapData.tele1_x == 0) {
        return -1;
    }
    const int tele1 = MapData.tele1_y * MAP_COLS + MapData.tele1_x;
    const int tele2 = MapData.tele2_y * MAP_COLS + MapData.tele2_x;
    return at == tele1 ? tele2 : at == tele2 ? tele1 : -1;
}

// Labels with `label` every floor cell joined to cell `start` by neighbours
// or the teleporter pair; true when the patch holds permanent floor. A cell
// that must not be crossed carries -1 beforehand.
bool label_patch(int start, int label)
{
    static int queue[CELLS];
    const Cell* cells = &Map[0][0];
    int head = 0;
    int tail = 0;
    bool ending = false;
    patch[start] = label;
    queue[tail++] = start;
    while (head < tail) {
        const int at = queue[head++];
        if (permanent(cells[at].kind)) {
            ending = true;
        }
        for (int step : STEPS) {
            const int next = at + step;
            if (patch[next] == 0 && cells[next].kind != KIND_HOLE) {
                patch[next] = label;
                queue[tail++] = next;
            }
        }
        const int next = tele_partner(at);
        if (next >= 0 && patch[next] == 0 && cells[next].kind != KIND_HOLE) {
            patch[next] = label;
            queue[tail++] = next;
        }
    }
    return ending;
}

// Where the figure comes to rest after it arrives on each cell: teleporters
// send it on and arrows push it, with no checks, until it lands elsewhere;
// -1 when the pushes go round for ever or end on a hole. Arrows and
// teleporter cells never crumble, so only the cell it lands on can still
// turn into a hole; prepare_landings() works this out once per search.
int landing[CELLS];

void prepare_landings()
{
    const Cell* cells = &Map[0][0];
    for (int start = 0; start < CELLS; ++start) {
        int at = start;
        landing[start] = -1;
        for (int pushes = 0; pushes <= PLAY_ROWS * PLAY_COLS; ++pushes) {
            const int partner = tele_partner(at);
            if (partner >= 0) {
                at = partner;
            }
            const int kind = cells[at].kind;
            if (kind == KIND_HOLE) {
                break;
            }
            if (!is_arrow(kind)) {
                landing[start] = at;
                break;
            }
            at += STEPS[kind - KIND_UP];  // up, down, left, right, as the arrows' kinds run
        }
    }
}

// Where the figure comes to rest after it arrives on cell `at` now; -1 when it falls.
int resting_cell(int at)
{
    const int rest = landing[at];
    return rest >= 0 && (&Map[0][0])[rest].kind != KIND_HOLE ? rest : -1;
}

// Visits a tile still needs: a double two, a single one; the tile under the
// figure has had the visit it stands on.
int visits_left(int at, int figure)
{
    const Cell& c = (&Map[0][0])[at];
    if (!crumbling(c.kind)) {
        return 0;
    }
    return (c.kind == KIND_DOUBLE ? 2 : 1) - (at == figure ? 1 : 0);
}

// The moves the figure can still make, as cells it comes to rest on: one-way
// tiles, arrows and the teleporters followed as the engine plays them. Tiles
// only ever crumble away, so later moves are among these.
struct MoveGraph {
    int next[CELLS][4];
    int count[CELLS];
    bool returns[CELLS];  // a move comes back to the cell it left (pushed back onto it)
};

void build_moves(MoveGraph& g)
{
    const Cell* cells = &Map[0][0];
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        g.count[at] = 0;
        g.returns[at] = false;
        const int kind = cells[at].kind;
        if (kind == KIND_HOLE || is_arrow(kind)) {
            continue;  // nothing rests on an arrow
        }
        for (int d = 0; d < 4; ++d) {
            const int to = at + STEPS[d];
            if (cells[to].kind == KIND_HOLE || !move_allowed(kind, cells[to].kind, DIRS[d])) {
                continue;
            }
            const int rest = resting_cell(to);
            if (rest == at) {
                g.returns[at] = true;
            } else if (rest >= 0) {
                g.next[at][g.count[at]++] = rest;
            }
        }
    }
}


// True when the remaining tiles cannot all lie on one line of moves from the
// figure that ends on permanent floor. In the moves' strongly connected parts
// (Tarjan's method, which closes a part only after every part it leads to),
// the parts with tiles that a part leads to must follow one another in a
// single chain; the last of them must lead to permanent floor; and every tile
// must be within the figure's moves at all.
bool beyond_one_line(const MoveGraph& g, int figure)
{
    static int index[CELLS];
    static int low[CELLS];
    static int part[CELLS];
    static int stack_cells[CELLS];
    static int call_cell[CELLS];
    static int call_edge[CELLS];
    static bool on_stack[CELLS];
    // Per part: the first part with tiles on the chain it leads into (itself
    // when it has tiles, -1 when none), the number of such parts on that
    // chain, the next one after itself, and whether it leads to permanent floor.
    static int head[CELLS];
    static int chain_length[CELLS];
    static int after[CELLS];
    static bool can_end[CELLS];
    const Cell* cells = &Map[0][0];
    std::fill(index, index + CELLS, -1);
    int counter = 0;
    int parts = 0;
    int top = 0;
    int calls = 0;
    int tiles_reached = 0;
    index[figure] = low[figure] = counter++;
    stack_cells[top++] = figure;
    on_stack[figure] = true;
    call_cell[calls] = figure;
    call_edge[calls++] = 0;
    while (calls > 0) {
        const int at = call_cell[calls - 1];
        if (call_edge[calls - 1] < g.count[at]) {
            const int to = g.next[at][call_edge[calls - 1]++];
            if (index[to] < 0) {
                index[to] = low[to] = counter++;
                stack_cells[top++] = to;
                on_stack[to] = true;
                call_cell[calls] = to;
                call_edge[calls++] = 0;
            } else if (on_stack[to]) {
                low[at] = std::min(low[at], index[to]);
            }
            continue;
        }
        --calls;
        if (calls > 0) {
            const int parent = call_cell[calls - 1];
            low[parent] = std::min(low[parent], low[at]);
        }
        if (low[at] != index[at]) {
            continue;
        }
        // `at` closes a part: its cells are the stack down to `at`.
        const int p = parts++;
        int bottom = top;
        do {
            --bottom;
            on_stack[stack_cells[bottom]] = false;
            part[stack_cells[bottom]] = p;
        } while (stack_cells[bottom] != at);
        int tiles = 0;
        bool ends = false;
        int best = -1;  // the longest chain among the parts this one leads to
        for (int i = bottom; i < top; ++i) {
            const int cell = stack_cells[i];
            tiles += visits_left(cell, figure);
            ends = ends || permanent(cells[cell].kind);
            for (int e = 0; e < g.count[cell]; ++e) {
                const int q = part[g.next[cell][e]];
                if (q == p) {
                    continue;
                }
                ends = ends || can_end[q];
                if (head[q] >= 0 && (best < 0 || chain_length[head[q]] > chain_length[best])) {
                    best = head[q];
                }
            }
        }
        // Every other chain reached must be the tail of the longest one.
        for (int i = bottom; i < top; ++i) {
            const int cell = stack_cells[i];
            for (int e = 0; e < g.count[cell]; ++e) {
                const int q = part[g.next[cell][e]];
                if (q == p || head[q] < 0 || head[q] == best) {
                    continue;
                }
                int on = best;
                while (on >= 0 && chain_length[on] > chain_length[head[q]]) {
                    on = after[on];
                }
                if (on != head[q]) {
                    return true;
                }
            }
        }
        top = bottom;
        tiles_reached += tiles;
        can_end[p] = ends;
        if (tiles > 0) {
            head[p] = p;
            after[p] = best;
            chain_length[p] = 1 + (best >= 0 ? chain_length[best] : 0);
        } else {
            head[p] = best;
        }
    }
    // The figure's part closed last; its chain must take in every tile and
    // end where permanent floor can still be reached.
    int tiles_total = 0;
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        tiles_total += visits_left(at, figure);
    }
    if (tiles_reached != tiles_total) {
        return true;
    }
    int last = head[part[figure]];
    while (last >= 0 && after[last] >= 0) {
        last = after[last];
    }
    return last >= 0 ? !can_end[last] : false;
}

// True when tiles with one way in or one way out ask more of a cell than
// its visits allow. A tile entered from one cell only takes one of that
// cell's departures per visit; left to one cell only, one of its arrivals;
// a single with the same one cell on both sides needs that cell before and
// after it.
bool forced_moves_clash(const MoveGraph& g, int figure)
{
    static int in_count[CELLS];
    static int in_only[CELLS];
    static int departures[CELLS];
    static int arrivals[CELLS];
    const Cell* cells = &Map[0][0];
    std::fill(in_count, in_count + CELLS, 0);
    std::fill(departures, departures + CELLS, 0);
    std::fill(arrivals, arrivals + CELLS, 0);
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        for (int e = 0; e < g.count[at]; ++e) {
            const int to = g.next[at][e];
            bool again = false;
            for (int f = 0; f < e; ++f) {
                again = again || g.next[at][f] == to;
            }
            if (!again) {
                ++in_count[to];
                in_only[to] = at;
            }
        }
    }
    // Departures and arrivals a cell has left; permanent floor has any number.
    const auto left_from = [&](int at) {
        return crumbling(cells[at].kind) ? visits_left(at, figure) + (at == figure ? 1 : 0) : CELLS;
    };
    const auto left_into = [&](int at) { return crumbling(cells[at].kind) ? visits_left(at, figure) : CELLS; };
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        if (at == figure || !crumbling(cells[at].kind)) {
            continue;
        }
        // A double pushed back onto itself makes its second visit from itself.
        const int need = visits_left(at, figure) - (g.returns[at] && visits_left(at, figure) > 1 ? 1 : 0);
        int out_only = -1;
        int outs = 0;
        for (int e = 0; e < g.count[at]; ++e) {
            if (g.next[at][e] != out_only) {
                out_only = g.next[at][e];
                ++outs;
            }
        }
        if (in_count[at] == 1) {
            departures[in_only[at]] += need;
            if (departures[in_only[at]] > left_from(in_only[at])) {
                return true;
            }
        }
        if (outs == 1) {
            arrivals[out_only] += need;
            if (arrivals[out_only] > left_into(out_only)) {
                return true;
            }
            if (in_count[at] == 1 && in_only[at] == out_only && cells[out_only].kind == KIND_SINGLE &&
                cells[at].kind == KIND_SINGLE) {
                return true;
            }
        }
    }
    return false;
}

// True when the floor's cut cells leave more than one pocket to end in.
// Between a tile with one visit left and the rest of the floor it joins, the
// figure passes once; a pocket beyond it with tiles in it is where the line
// must end, so all such pockets must nest and the innermost must hold
// permanent floor. A tile with v visits left opens at most v pockets with
// tiles. Floor here is joined by neighbours and the teleporter pair, as any
// move, push or teleport runs.
bool pockets_apart(int figure)
{
    static int disc[CELLS];
    static int low[CELLS];
    static int size[CELLS];
    static int parent[CELLS];
    static int order[CELLS];
    static int tiles_before[CELLS + 1];      // by discovery order, a prefix count
    static int permanent_before[CELLS + 1];
    static int call_cell[CELLS];
    static int call_edge[CELLS];
    const Cell* cells = &Map[0][0];
    std::fill(disc, disc + CELLS, -1);
    int counter = 0;
    int calls = 0;
    disc[figure] = low[figure] = counter;
    parent[figure] = -1;
    order[counter++] = figure;
    call_cell[calls] = figure;
    call_edge[calls++] = 0;
    while (calls > 0) {
        const int at = call_cell[calls - 1];
        const int e = call_edge[calls - 1]++;
        if (e < 5) {
            const int to = e < 4 ? at + STEPS[e] : tele_partner(at);
            if (to < 0 || cells[to].kind == KIND_HOLE) {
                continue;
            }
            if (disc[to] < 0) {
                disc[to] = low[to] = counter;
                parent[to] = at;
                order[counter++] = to;
                call_cell[calls] = to;
                call_edge[calls++] = 0;
            } else {
                low[at] = std::min(low[at], disc[to]);
            }
            continue;
        }
        --calls;
        size[at] = counter - disc[at];
        if (calls > 0) {
            const int parent = call_cell[calls - 1];
            low[parent] = std::min(low[parent], low[at]);
        }
    }
    tiles_before[0] = 0;
    permanent_before[0] = 0;
    for (int i = 0; i < counter; ++i) {
        tiles_before[i + 1] = tiles_before[i] + (visits_left(order[i], figure) > 0 ? 1 : 0);
        permanent_before[i + 1] = permanent_before[i] + (permanent(cells[order[i]].kind) ? 1 : 0);
    }
    // The innermost pocket the line must end in, as a range of discovery order.
    int end_from = 0;
    int end_to = counter;
    for (int i = 0; i < counter; ++i) {
        const int at = order[i];
        if (!crumbling(cells[at].kind)) {
            continue;
        }
        // The figure's own tile: the line leaves it now and comes back as
        // often as it has visits left; any other tile it enters from outside.
        const int passes = at == figure ? visits_left(at, figure) + 1 : visits_left(at, figure);
        int pockets = 0;
        int pocket_from = 0;
        int pocket_to = 0;
        for (int e = 0; e < 5; ++e) {
            const int to = e < 4 ? at + STEPS[e] : tele_partner(at);
            if (to < 0 || cells[to].kind == KIND_HOLE) {
                continue;
            }
            // A child in the search tree is the root of a pocket when nothing
            // below it reaches above `at`.
            if (parent[to] != at || low[to] < disc[at]) {
                continue;
            }
            const int from = disc[to];
            const int upto = disc[to] + size[to];
            if (tiles_before[upto] - tiles_before[from] == 0) {
                continue;
            }
            ++pockets;
            pocket_from = from;
            pocket_to = upto;
        }
        if (pockets > passes) {
            return true;
        }
        if (pockets == 1 && passes == 1) {
            if (pocket_from >= end_from && pocket_to <= end_to) {
                end_from = pocket_from;
                end_to = pocket_to;
            } else if (!(end_from >= pocket_from && end_to <= pocket_to)) {
                return true;
            }
        }
    }
    return permanent_before[end_to] - permanent_before[end_from] == 0;
}

}  // namespace

namespace {

// The search's own tests beyond hopeless(): the tiles beyond one line of
// moves, or pockets apart. Both take a teleporter cell as floor that never
// crumbles; a level with a crumbling one is left to the other tests.
bool search_dead_end()
{
    const int tele = tele_partner(MapData.tele1_y * MAP_COLS + MapData.tele1_x);
    if (tele >= 0 && (crumbling((&Map[0][0])[tele].kind) || crumbling(Map[MapData.tele1_y][MapData.tele1_x].kind))) {
        return false;
    }
    const int figure = fig_row * MAP_COLS + fig_col;
    static MoveGraph g;
    build_moves(g);
    return forced_moves_clash(g, figure) || pockets_apart(figure) || beyond_one_line(g, figure);
}

}  // namespace

bool hopeless()
{
    // Every crumbling tile must lie in one patch of floor with the figure
    // (teleporter cells join theirs), and so must some permanent floor to
    // end on. A single tile under the figure is gone once it steps off, so
    // then the figure's patch is the one neighbouring patch it steps into.
    std::memset(patch, 0, sizeof patch);
    const int figure = fig_row * MAP_COLS + fig_col;
    bool ending[5] = {};
    int labels = 0;
    if (Map[fig_row][fig_col].kind == KIND_SINGLE) {
        patch[figure] = -1;
        for (int step : STEPS) {
            if (patch[figure + step] == 0 && (&Map[0][0])[figure + step].kind != KIND_HOLE) {
                ++labels;
                ending[labels] = label_patch(figure + step, labels);
            }
        }
    } else {
        labels = 1;
        ending[1] = label_patch(figure, 1);
    }
    // The patch every remaining tile must share; 0 while none has been met.
    int shared = 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const int kind = Map[row][col].kind;
            if (!crumbling(kind) || (col == fig_col && row == fig_row)) {
                continue;
            }
            const int label = patch[row * MAP_COLS + col];
            if (label <= 0 || (shared != 0 && label != shared)) {
                return true;
            }
            shared = label;
            // A dead end behind a crumbling tile: the way in is gone when
            // the figure needs it to come out.
            int oc = 0;
            int orow = 0;
            if (floor_neighbours(col, row, oc, orow) == 1) {
                const int way = Map[orow][oc].kind;
                if (way == KIND_SINGLE || (kind == KIND_DOUBLE && crumbling(way))) {
                    return true;
                }
            }
        }
    }
    if (shared != 0) {
        return !ending[shared];
    }
    for (int label = 1; label <= labels; ++label) {
        if (ending[label]) {
            return false;
        }
    }
    return true;
}

bool visibly_lost()
{
    if (hopeless()) {
        return true;
    }
    const int tele = tele_partner(MapData.tele1_y * MAP_COLS + MapData.tele1_x);
    if (tele >= 0 && (crumbling((&Map[0][0])[tele].kind) || crumbling(Map[MapData.tele1_y][MapData.tele1_x].kind))) {
        return false;  // a pad that crumbles changes the ways; hopeless() is all that is seen then
    }
    const Cell* cells = &Map[0][0];
    const int figure = fig_row * MAP_COLS + fig_col;
    static MoveGraph g;
    prepare_landings();
    build_moves(g);
    // The cells the figure can come to rest on from here, following the
    // arrows, one-way tiles and teleporters; a single under the figure is
    // gone once it steps off.
    static bool reached[CELLS];
    static int queue[CELLS];
    std::fill(reached, reached + CELLS, false);
    int head = 0;
    int tail = 0;
    reached[figure] = true;
    queue[tail++] = figure;
    const bool figure_goes = cells[figure].kind == KIND_SINGLE;
    bool end_floor = false;
    while (head < tail) {
        const int at = queue[head++];
        if (crumbling(cells[at].kind) && g.count[at] == 0) {
            return true;  // a tile with no way on: the figure would stand on it till it falls
        }
        for (int e = 0; e < g.count[at]; ++e) {
            const int to = g.next[at][e];
            if (to == figure && !figure_goes) {
                end_floor = end_floor || permanent(cells[to].kind);
            }
            if (reached[to] || (figure_goes && to == figure)) {
                continue;
            }
            reached[to] = true;
            queue[tail++] = to;
            end_floor = end_floor || permanent(cells[to].kind);
        }
    }
    bool tiles_left = false;
    for (int at = MAP_COLS; at < CELLS - MAP_COLS; ++at) {
        if (at != figure && crumbling(cells[at].kind)) {
            tiles_left = true;
            if (!reached[at]) {
                return true;
            }
        }
    }
    return tiles_left && !end_floor;
}

SearchResult search_clear(double seconds)
{
    init_zobrist();
    SearchResult result;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    dead.clear();
    nodes = 0;
    node_limit = 0;
    use_wins = false;
    last_live_frame = find_last_live_frame();
    prepare_landings();
    // Restarts with fresh tie-breaks and a growing share of the budget; the
    // dead states found so far stay proven.
    double slice = seconds / 16;
    for (unsigned seed = 1;; ++seed) {
        rng.seed(seed);
        follow_route = false;
        on_path.clear();
        out_of_time = false;
        deadline = std::min(end, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(slice)));
        std::string path;
        Below below;
        const Found f = dfs(path, 0, below);
        const SearchVerdict v = f == CLEAR ? FOUND : f == TIMED_OUT ? UNKNOWN : DEAD;
        if (v != UNKNOWN || Clock::now() >= end) {
            result.verdict = v;
            if (v == FOUND) {
                result.moves = path;
            }
            break;
        }
        slice *= 2;
    }
    result.nodes = nodes;
    return result;
}

void search_forget_proofs()
{
    init_zobrist();
    dead.clear();
    wins.clear();
}

void search_forget()
{
    search_forget_proofs();
    for (auto& visits : route_visits) {
        visits.clear();
    }
}

void search_note_route(const std::string& moves)
{
    init_zobrist();
    last_live_frame = find_last_live_frame();
    SimSnapshot start;
    sim_save(start);
    std::vector<std::pair<StateKey, int>> states;
    for (auto& visits : route_visits) {
        visits.clear();
    }
    for (char letter : moves) {
        route_visits[fig_row * MAP_COLS + fig_col].push_back(static_cast<int>(states.size()));
        states.push_back({state_key(), sim_frames});
        if (sim_move(dir_of_letter(letter)) != OUTCOME_NONE) {
            break;
        }
    }
    route_visits[fig_row * MAP_COLS + fig_col].push_back(static_cast<int>(states.size()));
    // From the state before the last move the clear holds at any frame the
    // figure still stands; every earlier one has that much less in hand.
    if (!states.empty()) {
        const int last_frames = states.back().second;
        for (const auto& [key, frames] : states) {
            note_win(key, last_live_frame - (last_frames - frames));
        }
    }
    sim_restore(start);
}

SearchResult search_exact(long max_states)
{
    init_zobrist();
    SearchResult result;
    nodes = 0;
    use_wins = true;
    deadline = Clock::time_point::max();
    last_live_frame = find_last_live_frame();
    prepare_landings();
    // Restarts with other tie-breaks and a growing share of the budget: a
    // line that went wrong early costs one slice, not the whole budget. What
    // a pass proves stays proven for the next.
    long slice = std::min(FIRST_SLICE, max_states);
    for (unsigned seed = 1;; ++seed) {
        node_limit = std::min(max_states, nodes + slice);
        out_of_time = false;
        on_path.clear();
        rng.seed(seed);
        // The first pass follows the stored route where it can, the others
        // take the fewest onward ways first.
        follow_route = seed == 1;
        std::string path;
        Below below;
        const Found f = dfs(path, 0, below);
        // At the top a line that came back to a state it had passed adds nothing.
        result.verdict = f == CLEAR ? FOUND : f == TIMED_OUT ? UNKNOWN : DEAD;
        if (result.verdict == DEAD) {
            result.height = below.height;
        }
        if (result.verdict != UNKNOWN || nodes >= max_states) {
            break;
        }
        slice *= 2;
    }
    result.nodes = nodes;
    return result;
}
