// The level catalogue, its loader and the password table. Defined in map_data.cpp.
#pragma once

constexpr int LEVEL_COUNT = 32;
constexpr int PW_LEN = 5;  // four capitals and a NUL
constexpr int MIN_TIME = 20;  // a level's countdown starts within these seconds
constexpr int MAX_TIME = 99;

// One level as written in the catalogue: 12 rows of 20 characters, row 1
// first. '.' empty, '1'..'9' that kind, 'S' start (solid), 'T' teleporter
// pad, 't' solid tile that is a teleporter cell. `solution` holds the
// directions (U, D, L, R) a player starts, one per move, to clear it.
struct LevelLayout {
    const char* rows[12];
    const char* solution;
};

extern const LevelLayout levels[LEVEL_COUNT];  // the catalogue, level n at [n - 1]
extern const char pw[LEVEL_COUNT][PW_LEN];     // password of level i + 1 at [i]

// Loads level n into Map and MapData; a number outside 1..32 leaves an empty field.
void init_maps(int n);

// Loads any layout the same way (nullptr: the empty field); rows may be
// shorter than 20 characters, or missing, and are then padded with holes.
void load_layout(const LevelLayout* level);
