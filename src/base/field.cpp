/*
 * Defines the shared game state with its values at program start.
 */
#include "field.h"

Cell Map[MAP_ROWS][MAP_COLS];
Header MapData;
PlayerRecord Player;
int curr_map = 1;
int maxmap = 32;
int diff = 1;
int px = 0;
int py = 0;
int r = 0;
int end_game = 0;
int fin = 0;
int cont = 0;
int quit_pelk = 0;
