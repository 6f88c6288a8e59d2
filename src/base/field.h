// The play-field model: the grid, the level header, the player and the game
// scalars that the engine, the loader, the drawing and the screens share.
// Defined in field.cpp.
#pragma once

#include <cstdint>

constexpr int MAP_ROWS = 14;   // play rows 1..12 plus the border ring
constexpr int MAP_COLS = 22;   // play columns 1..20 plus the border ring
constexpr int PLAY_ROWS = 12;
constexpr int PLAY_COLS = 20;
constexpr int CELL = 16;       // cell edge in pixels
constexpr int FIELD_TOP = 48;  // first screen row of the play field

// Tile kinds, derived by the loader from the picture pair.
constexpr int KIND_HOLE = 0;
constexpr int KIND_SINGLE = 1;
constexpr int KIND_DOUBLE = 2;
constexpr int KIND_SOLID = 3;
constexpr int KIND_VERT = 4;
constexpr int KIND_HORIZ = 5;
constexpr int KIND_UP = 6;
constexpr int KIND_DOWN = 7;
constexpr int KIND_LEFT = 8;
constexpr int KIND_RIGHT = 9;
constexpr int KIND_TELE = 10;
constexpr int KIND_COUNT = 11;

// The picture pair a hole and a single tile get when a tile crumbles.
constexpr int HOLE_COL = 2;
constexpr int HOLE_ROW = 3;

struct Cell {
    int32_t tile_col;    // 1-based column of the picture in the tile sheet
    int32_t tile_row;    // 1-based row of the picture in the tile sheet
    int32_t start_flag;  // 1 on the start cell; read by the loader only
    int32_t tele_flag;   // 1 on a teleporter cell; read by the loader only
    int32_t kind;        // KIND_*; 0 is a hole
    int32_t counter;     // crumble counter of kinds 1 and 2: 0, 1 on, 2 stepping off
};

struct Header {
    int32_t start_x, start_y;  // start cell (column, row)
    int32_t tele1_x, tele1_y;  // first teleporter cell in reading order, or 0,0
    int32_t tele2_x, tele2_y;  // second teleporter cell, or 0,0
    int32_t time;              // seconds left; counted down by the engine
    int32_t tiles_left;        // crumbling tiles still standing
};

struct PlayerRecord {
    int32_t score;      // points of the current game
    int32_t lives;      // lives left
    int32_t lost_life;  // 1 once the figure fell in the current level
};

extern Cell Map[MAP_ROWS][MAP_COLS];  // [row][col]; init_maps fills it, engine crumbles it; border ring stays hole
extern Header MapData;                // init_maps derives it; engine counts time and tiles down
extern PlayerRecord Player;           // main loop resets it; engine scores and counts lives
extern int curr_map;                  // level 1..maxmap; main loop, password entry and engine set it
extern int maxmap;                    // number of levels, 32
extern int diff;                      // 1 easy, 2 difficult; set by the difficulty choice
extern int px;                        // figure sprite x in pixels; engine moves it
extern int py;                        // figure sprite y in pixels; engine moves it
extern int r;                         // background row 0..3 of this attempt; engine draws it at random
extern int end_game;                  // 1 once the game-over screen ran this game; outcome screens set it
extern int fin;                       // 1 once the last level is done; outcome screens set it
extern int cont;                      // continue answer, 1 yes 0 no; outcome screens set it
extern int quit_pelk;                 // 1 after a quit request; any screen sets it, never reset

// Screen corner of the cell at (col, row).
constexpr int cell_x(int col) { return col * CELL - CELL; }
constexpr int cell_y(int row) { return row * CELL + 32; }
