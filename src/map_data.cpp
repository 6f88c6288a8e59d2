#include "map_data.h"

#include "base/field.h"

#include <cstring>

const char pw[LEVEL_COUNT][PW_LEN] = {
    "BLUE", "TILE", "HOLE", "JUMP", "STEP", "MOON", "STAR", "FISH",
    "BIRD", "TREE", "ROCK", "WAVE", "GOLD", "LAMP", "KITE", "SNOW",
    "RAIN", "FERN", "WOLF", "DUSK", "MINT", "PLUM", "ECHO", "IRIS",
    "NOVA", "OPAL", "PINE", "QUIZ", "RUBY", "SAGE", "VOLT", "ZINC",
};

#include "levels.inc"

namespace {

struct Pair {
    int col, row;
};

// Picture pair of each kind; index = kind.
constexpr Pair KIND_PAIRS[KIND_COUNT] = {
    {HOLE_COL, HOLE_ROW}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
    {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
};

int kind_of_pair(int col, int row)
{
    for (int k = 1; k < KIND_COUNT; ++k) {
        if (KIND_PAIRS[k].col == col && KIND_PAIRS[k].row == row) {
            return k;
        }
    }
    return KIND_HOLE;
}

// Stores one catalogue character into a wiped cell.
void store_cell(Cell& c, char ch)
{
    int kind = KIND_HOLE;
    if (ch >= '1' && ch <= '9') {
        kind = ch - '0';
    } else if (ch == 'S' || ch == 't') {
        kind = KIND_SOLID;
    } else if (ch == 'T') {
        kind = KIND_TELE;
    }
    c.tile_col = KIND_PAIRS[kind].col;
    c.tile_row = KIND_PAIRS[kind].row;
    c.start_flag = ch == 'S' ? 1 : 0;
    c.tele_flag = (ch == 'T' || ch == 't') ? 1 : 0;
}

}  // namespace

void init_maps(int n)
{
    load_layout(n >= 1 && n <= LEVEL_COUNT ? &levels[n - 1] : nullptr);
}

void load_layout(const LevelLayout* level)
{
    for (int row = 1; row < MAP_ROWS; ++row) {
        for (int col = 1; col < MAP_COLS; ++col) {
            Map[row][col] = Cell{};
        }
    }
    if (level != nullptr) {
        for (int row = 1; row <= PLAY_ROWS; ++row) {
            const char* line = level->rows[row - 1] != nullptr ? level->rows[row - 1] : "";
            const size_t len = std::strlen(line);
            for (int col = 1; col <= PLAY_COLS; ++col) {
                store_cell(Map[row][col], static_cast<size_t>(col - 1) < len ? line[col - 1] : '.');
            }
        }
    }
    MapData = Header{};
    int teleporters = 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            Cell& c = Map[row][col];
            c.counter = 0;
            if (c.tele_flag == 1) {
                if (teleporters == 0) {
                    MapData.tele1_x = col;
                    MapData.tele1_y = row;
                } else if (teleporters == 1) {
                    MapData.tele2_x = col;
                    MapData.tele2_y = row;
                }
                ++teleporters;
            }
            if (c.start_flag == 1) {
                MapData.start_x = col;
                MapData.start_y = row;
            }
            c.kind = kind_of_pair(c.tile_col, c.tile_row);
            if (c.kind == KIND_SINGLE || c.kind == KIND_DOUBLE) {
                ++MapData.time;
                ++MapData.tiles_left;
            }
        }
    }
    if (MapData.time < MIN_TIME) {
        MapData.time = MIN_TIME;
    } else if (MapData.time > MAX_TIME - 1) {
        MapData.time = MAX_TIME;
    }
}
