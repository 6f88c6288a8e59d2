#include "search.h"

#include "base/field.h"
#include "moves.h"
#include "sim.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t MEMO_LIMIT = 4000000;  // proven dead states kept at most
constexpr int DIRS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};

uint64_t zobrist[MAP_ROWS][MAP_COLS][KIND_COUNT][3];
uint64_t zobrist_fig[MAP_ROWS][MAP_COLS];
bool zobrist_ready = false;

// States from which no clear exists, each with the longest line of moves
// that goes on from it before the loss shows (see SearchResult::height).
std::unordered_map<uint64_t, int> dead;
std::unordered_set<uint64_t> wins;      // states known to be clearable (exact search only)
std::unordered_set<uint64_t> on_path;   // states on the current line of search
std::vector<SimSnapshot> stack;         // one snapshot per depth
Clock::time_point deadline;
long node_limit = 0;                    // 0: no limit on states
bool out_of_time = false;
bool use_wins = false;
long nodes = 0;
std::mt19937 rng;

void init_zobrist()
{
    if (zobrist_ready) {
        return;
    }
    std::mt19937_64 gen(20240601);
    for (auto& row : zobrist) {
        for (auto& cell : row) {
            for (auto& kind : cell) {
                for (auto& v : kind) {
                    v = gen();
                }
            }
        }
    }
    for (auto& row : zobrist_fig) {
        for (auto& v : row) {
            v = gen();
        }
    }
    zobrist_ready = true;
}

uint64_t state_hash()
{
    uint64_t h = zobrist_fig[fig_row][fig_col];
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const Cell& c = Map[row][col];
            h ^= zobrist[row][col][c.kind][std::min(c.counter, 2)];
        }
    }
    return h;
}

bool crumbling(int kind)
{
    return kind == KIND_SINGLE || kind == KIND_DOUBLE;
}

bool permanent(int kind)
{
    return kind == KIND_SOLID || kind == KIND_VERT || kind == KIND_HORIZ || kind == KIND_TELE;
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

bool out_of_reach();

// CUT: no clear below here along this line, but only because the line came
// back to a state it had already passed; such a state is not remembered as dead.
enum Found { CLEAR, NONE_BELOW, CUT, TIMED_OUT };

// `height` returns, for a state with no clear below, the longest line of moves
// from it before hopeless() or out_of_reach() shows the loss or no move is left.
Found dfs(std::string& path, size_t depth, int& height)
{
    height = 0;
    if ((++nodes & 1023) == 0 && Clock::now() > deadline) {
        out_of_time = true;
    }
    if (node_limit != 0 && nodes > node_limit) {
        out_of_time = true;
    }
    if (out_of_time) {
        return TIMED_OUT;
    }
    const uint64_t h = state_hash();
    const auto known = dead.find(h);
    if (known != dead.end()) {
        height = known->second;
        return NONE_BELOW;
    }
    if (use_wins && wins.count(h) != 0) {
        return CLEAR;
    }
    if (on_path.count(h) != 0) {
        return CUT;
    }
    // The second test sees more than a player does at a glance, so the search
    // only uses it to stop early.
    if (hopeless() || out_of_reach()) {
        if (dead.size() < MEMO_LIMIT) {
            dead.emplace(h, 0);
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
    for (int dir : DIRS) {
        int col = fig_col;
        int row = fig_row;
        step_cell(dir, col, row);
        const int to = Map[row][col].kind;
        if (to == KIND_HOLE || !move_allowed(Map[fig_row][fig_col].kind, to, dir)) {
            continue;
        }
        options[count++] = {dir, weight(dir)};
    }
    for (int i = 1; i < count; ++i) {
        for (int j = i; j > 0 && options[j].weight < options[j - 1].weight; --j) {
            std::swap(options[j], options[j - 1]);
        }
    }
    sim_save(stack[depth]);
    Found found = NONE_BELOW;
    for (int i = 0; i < count && found != CLEAR && found != TIMED_OUT; ++i) {
        const int outcome = sim_move(options[i].dir);
        path.push_back(letter_of_dir(options[i].dir));
        Found below = NONE_BELOW;
        int below_height = -1;  // a move that falls is no line at all
        if (outcome == OUTCOME_DONE) {
            below = CLEAR;
        } else if (outcome == OUTCOME_NONE) {
            below = dfs(path, depth + 1, below_height);
        }
        if (below != CLEAR) {
            path.pop_back();
        }
        height = std::max(height, below_height + 1);
        if (below == CLEAR || below == TIMED_OUT || (below == CUT && found == NONE_BELOW)) {
            found = below;
        }
        sim_restore(stack[depth]);
    }
    on_path.erase(h);
    if (found == NONE_BELOW && dead.size() < MEMO_LIMIT) {
        dead.emplace(h, height);
    }
    if (found == CLEAR && use_wins && wins.size() < MEMO_LIMIT) {
        wins.insert(h);
    }
    return found;
}

}  // namespace

namespace {

int patch[MAP_ROWS * MAP_COLS];  // patch number of each floor cell by row * MAP_COLS + col, 0 for none
constexpr int STEPS[4] = {-MAP_COLS, MAP_COLS, -1, 1};  // neighbours; the border ring keeps them inside

// Labels with `label` every floor cell joined to cell `start` by neighbours
// or the teleporter pair; true when the patch holds permanent floor. A cell
// that must not be crossed carries -1 beforehand.
bool label_patch(int start, int label)
{
    static int queue[MAP_ROWS * MAP_COLS];
    const int tele1 = MapData.tele1_y * MAP_COLS + MapData.tele1_x;
    const int tele2 = MapData.tele2_y * MAP_COLS + MapData.tele2_x;
    const bool teleporters = MapData.tele1_x != 0;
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
        if (teleporters && (at == tele1 || at == tele2)) {
            const int next = at == tele1 ? tele2 : tele1;
            if (patch[next] == 0 && cells[next].kind != KIND_HOLE) {
                patch[next] = label;
                queue[tail++] = next;
            }
        }
    }
    return ending;
}

// Where the figure comes to rest after it arrives on cell `at`: teleporters
// send it on and arrows push it, with no checks, until it lands elsewhere.
// -1 when it falls or the pushes go round for ever.
int resting_cell(int at)
{
    const Cell* cells = &Map[0][0];
    const int tele1 = MapData.tele1_y * MAP_COLS + MapData.tele1_x;
    const int tele2 = MapData.tele2_y * MAP_COLS + MapData.tele2_x;
    for (int pushes = 0; pushes <= PLAY_ROWS * PLAY_COLS; ++pushes) {
        if (MapData.tele1_x != 0 && (at == tele1 || at == tele2)) {
            at = at == tele1 ? tele2 : tele1;
        }
        const int kind = cells[at].kind;
        if (kind == KIND_HOLE) {
            return -1;
        }
        if (kind < KIND_UP || kind > KIND_RIGHT) {
            return at;
        }
        at += STEPS[kind - KIND_UP];  // up, down, left, right, as the arrows' kinds run
    }
    return -1;
}

// True when a remaining crumbling tile, or every permanent cell, lies beyond
// the moves the figure can make: one-way tiles, arrows and the teleporters
// followed as the engine plays them, tiles that crumble on the way ignored.
bool out_of_reach()
{
    static bool seen[MAP_ROWS * MAP_COLS];
    static int queue[MAP_ROWS * MAP_COLS];
    std::memset(seen, 0, sizeof seen);
    const Cell* cells = &Map[0][0];
    const int figure = fig_row * MAP_COLS + fig_col;
    int head = 0;
    int tail = 0;
    bool ending = false;
    seen[figure] = true;
    queue[tail++] = figure;
    while (head < tail) {
        const int at = queue[head++];
        if (permanent(cells[at].kind)) {
            ending = true;
        }
        for (int d = 0; d < 4; ++d) {
            const int to = at + STEPS[d];
            if (cells[to].kind == KIND_HOLE || !move_allowed(cells[at].kind, cells[to].kind, DIRS[d])) {
                continue;
            }
            const int rest = resting_cell(to);
            if (rest >= 0 && !seen[rest]) {
                seen[rest] = true;
                queue[tail++] = rest;
            }
        }
    }
    if (!ending) {
        return true;
    }
    for (int at = 0; at < MAP_ROWS * MAP_COLS; ++at) {
        if (crumbling(cells[at].kind) && !seen[at]) {
            return true;
        }
    }
    return false;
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
    // Restarts with fresh tie-breaks and a growing share of the budget; the
    // dead states found so far stay proven.
    double slice = seconds / 16;
    for (unsigned seed = 1;; ++seed) {
        rng.seed(seed);
        on_path.clear();
        out_of_time = false;
        deadline = std::min(end, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(slice)));
        std::string path;
        int height = 0;
        const Found f = dfs(path, 0, height);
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

void search_forget()
{
    init_zobrist();
    dead.clear();
    wins.clear();
}

void search_note_win()
{
    init_zobrist();
    wins.insert(state_hash());
}

SearchResult search_exact(long max_states)
{
    init_zobrist();
    SearchResult result;
    nodes = 0;
    node_limit = max_states;
    use_wins = true;
    deadline = Clock::time_point::max();
    out_of_time = false;
    on_path.clear();
    rng.seed(1);
    std::string path;
    int height = 0;
    const Found f = dfs(path, 0, height);
    // At the top a line that came back to a state it had passed adds nothing.
    result.verdict = f == CLEAR ? FOUND : f == TIMED_OUT ? UNKNOWN : DEAD;
    if (result.verdict == DEAD) {
        result.height = height;
    }
    result.nodes = nodes;
    return result;
}
