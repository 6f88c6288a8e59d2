#include "search.h"

#include "base/field.h"
#include "moves.h"
#include "sim.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t MEMO_LIMIT = 4000000;  // proven dead states kept at most
constexpr int DIRS[4] = {MOVE_UP, MOVE_DOWN, MOVE_LEFT, MOVE_RIGHT};

uint64_t zobrist[MAP_ROWS][MAP_COLS][KIND_COUNT][3];
uint64_t zobrist_fig[MAP_ROWS][MAP_COLS];
bool zobrist_ready = false;

std::unordered_set<uint64_t> dead;      // states from which no clear exists
std::unordered_set<uint64_t> on_path;   // states on the current line of search
std::vector<SimSnapshot> stack;         // one snapshot per depth
Clock::time_point deadline;
bool out_of_time = false;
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

// CUT: no clear below here along this line, but only because the line came
// back to a state it had already passed; such a state is not remembered as dead.
enum Found { CLEAR, NONE_BELOW, CUT, TIMED_OUT };

Found dfs(std::string& path, size_t depth)
{
    if ((++nodes & 1023) == 0 && Clock::now() > deadline) {
        out_of_time = true;
    }
    if (out_of_time) {
        return TIMED_OUT;
    }
    const uint64_t h = state_hash();
    if (dead.count(h) != 0) {
        return NONE_BELOW;
    }
    if (on_path.count(h) != 0) {
        return CUT;
    }
    if (hopeless()) {
        if (dead.size() < MEMO_LIMIT) {
            dead.insert(h);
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
        if (outcome == OUTCOME_DONE) {
            below = CLEAR;
        } else if (outcome == OUTCOME_NONE) {
            below = dfs(path, depth + 1);
        }
        if (below != CLEAR) {
            path.pop_back();
        }
        if (below == CLEAR || below == TIMED_OUT || (below == CUT && found == NONE_BELOW)) {
            found = below;
        }
        sim_restore(stack[depth]);
    }
    on_path.erase(h);
    if (found == NONE_BELOW && dead.size() < MEMO_LIMIT) {
        dead.insert(h);
    }
    return found;
}

}  // namespace

bool hopeless()
{
    // Every crumbling tile must lie in the figure's patch of floor
    // (teleporter cells join theirs), and so must some permanent floor to end on.
    static bool seen[MAP_ROWS][MAP_COLS];
    static int queue[PLAY_ROWS * PLAY_COLS][2];
    for (auto& row : seen) {
        for (bool& s : row) {
            s = false;
        }
    }
    int head = 0;
    int tail = 0;
    bool ending = false;
    seen[fig_row][fig_col] = true;
    queue[tail][0] = fig_col;
    queue[tail][1] = fig_row;
    ++tail;
    while (head < tail) {
        const int col = queue[head][0];
        const int row = queue[head][1];
        ++head;
        if (permanent(Map[row][col].kind)) {
            ending = true;
        }
        int next[5][2];
        int n = 0;
        for (int dir : DIRS) {
            next[n][0] = col;
            next[n][1] = row;
            step_cell(dir, next[n][0], next[n][1]);
            ++n;
        }
        if (col == MapData.tele1_x && row == MapData.tele1_y) {
            next[n][0] = MapData.tele2_x;
            next[n][1] = MapData.tele2_y;
            ++n;
        } else if (col == MapData.tele2_x && row == MapData.tele2_y) {
            next[n][0] = MapData.tele1_x;
            next[n][1] = MapData.tele1_y;
            ++n;
        }
        for (int i = 0; i < n; ++i) {
            const int c = next[i][0];
            const int rw = next[i][1];
            if (!seen[rw][c] && Map[rw][c].kind != KIND_HOLE) {
                seen[rw][c] = true;
                queue[tail][0] = c;
                queue[tail][1] = rw;
                ++tail;
            }
        }
    }
    if (!ending) {
        return true;
    }
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const int kind = Map[row][col].kind;
            if (!crumbling(kind)) {
                continue;
            }
            if (!seen[row][col]) {
                return true;
            }
            if (col == fig_col && row == fig_row) {
                continue;
            }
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
    return false;
}

SearchResult search_clear(double seconds)
{
    init_zobrist();
    SearchResult result;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    dead.clear();
    nodes = 0;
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
        const Found f = dfs(path, 0);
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
