/*
 * Runs one attempt at the loaded level as a fixed sequence of steps per frame: events, drawing,
 * countdown, pad, movement and end tests. The figure's cell changes to the destination as soon as
 * a move begins, while px and py slide after it, so the tile rules go by the cell and the drawing
 * by the pixels. Arriving on a crumbling tile raises its counter, and leaving it at 1 makes it 2,
 * which crumble_scan acts on in the same frame. Outcomes are tested only while the figure is idle,
 * so a slide or an arrow chain finishes first.
 */
#include "engine.h"

#include "../base/display.h"
#include "../base/field.h"
#include "../render/render.h"
#include "gp2x.h"
#include "screens.h"

#include <SDL.h>

#include <cstdlib>

int fig_col = 0;
int fig_row = 0;
int move_state = IDLE;
int step_count = 0;
int stand_timer = 0;
int teleported = 0;
uint32_t second_marker = 0;
bool attempt_over = false;
int held_dir = IDLE;
uint32_t held_since = 0;
bool press_waiting = false;

namespace {

bool crumbling(int kind)
{
    return kind == KIND_SINGLE || kind == KIND_DOUBLE;
}

// Leaves MapData.tiles_left alone: each caller takes the tile off the count itself.
void make_hole(Cell& c)
{
    c.tile_col = HOLE_COL;
    c.tile_row = HOLE_ROW;
    c.kind = KIND_HOLE;
    c.counter = 0;
}

// A double tile counts once in tiles_left, so the count stays as it is here and drops only when
// the single becomes a hole. The zeroed counter keeps crumble_scan from taking the new single at
// once.
void make_single(Cell& c)
{
    c.tile_col = 1;
    c.tile_row = 1;
    c.kind = KIND_SINGLE;
    c.counter = 0;
}

// Moves cell and pixels together, which keeps them in step outside a slide. Cell (1, 1) gives px 0
// and py 48, the top left corner of the field.
void place_figure(int col, int row)
{
    fig_col = col;
    fig_row = row;
    px = cell_x(col);
    py = cell_y(row);
}

}  // namespace

void attempt_reset()
{
    place_figure(MapData.start_x, MapData.start_y);
    move_state = IDLE;
    step_count = 0;
    stand_timer = 0;
    teleported = 0;
    second_marker = 0;
    attempt_over = false;
    // A direction already held when the attempt begins counts as a new press.
    held_dir = IDLE;
    held_since = 0;
    press_waiting = false;
}

void engine()
{
    attempt_reset();
    r = std::rand() % BACKGROUND_ROWS;
    aktion(OUTCOME_START);
    for (;;) {
        engine_events();
        if (quit_pelk) {
            return;
        }
        engine_draw();
        countdown_step(SDL_GetTicks());
        play_step(repeat_step(gp2x_joystick_read(), SDL_GetTicks()));
        end_tests();
        if (attempt_over) {
            return;
        }
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), ENGINE_FRAME_MS);
    }
}

void engine_events()
{
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYBUTTONDOWN && is_confirm(event.jbutton.button)) {
            pelk_pause();
        } else if (event.type == SDL_QUIT) {
            quit_pelk = 1;
        }
    }
}

void engine_draw()
{
    clear_screen();
    drawPic(screen, 0, 0, SCREEN_W, FIELD_TOP, top, 0, 0, SCREEN_W, FIELD_TOP);
    draw_map(screen);
    const int frame = static_cast<int>((SDL_GetTicks() / ANIM_FRAME_MS) % ANIM_FRAMES);
    drawPic(screen, px, py, CELL, CELL, anim, frame * CELL, 0, CELL, CELL);
    show_text();
}

// Compares whole seconds rather than counting them, so a long gap such as a pause costs one second
// at most: from marker 12 to second 22 takes off one. With the marker at 0 after a reset, a first
// call at tick 12345 takes one off at once.
void countdown_step(uint32_t ticks)
{
    const uint32_t second = ticks / 1000;
    if (second != second_marker) {
        // The count stops at 0, so the time-up test still fires after a long arrow chain.
        if (MapData.time > 0) {
            --MapData.time;
        }
        second_marker = second;
    }
}

// Sideways wins over Up and Down, so Up with Left gives Left; of two opposite directions, Up and
// Left come first.
int choose_direction(uint32_t pad)
{
    const bool sideways = (pad & (PAD_LEFT | PAD_RIGHT)) != 0;
    if ((pad & PAD_UP) && !sideways) {
        return MOVE_UP;
    }
    if ((pad & PAD_DOWN) && !sideways) {
        return MOVE_DOWN;
    }
    if (pad & PAD_LEFT) {
        return MOVE_LEFT;
    }
    if (pad & PAD_RIGHT) {
        return MOVE_RIGHT;
    }
    return IDLE;
}

// Taken as held every frame, a tap of 100 ms began two moves and the
// count followed the frame rate. So a new press is one cell, and a kept
// direction moves again only REPEAT_DELAY_MS after its press, by the clock.
uint32_t repeat_step(uint32_t pad, uint32_t ticks)
{
    const int dir = choose_direction(pad);
    if (dir != held_dir) {
        held_dir = dir;
        held_since = ticks;
        press_waiting = dir != IDLE;
    }
    // A press made during a slide waits for its end, as long as it is held.
    const bool usable =
        press_waiting || (dir != IDLE && ticks_since(held_since, ticks) >= static_cast<int32_t>(REPEAT_DELAY_MS));
    // Cleared only on an idle frame, because play_step ignores the pad during a slide. For an idle
    // figure, a press at tick 1000 passes at once, is held back until tick 1319 and passes on
    // every read from 1320.
    if (move_state == IDLE) {
        press_waiting = false;
    }
    return usable ? pad : 0;
}

// The tile being left must allow the direction, and the target must not be a track running across
// it. Holes and arrows are allowed as targets, so the figure can walk into a fall or against an
// arrow that pushes it back.
bool move_allowed(int from_kind, int to_kind, int dir)
{
    switch (dir) {
    case MOVE_UP:
        return (from_kind == KIND_SINGLE || from_kind == KIND_DOUBLE || from_kind == KIND_SOLID ||
                from_kind == KIND_VERT || from_kind == KIND_UP || from_kind == KIND_TELE) &&
               to_kind != KIND_HORIZ;
    case MOVE_DOWN:
        return (from_kind == KIND_SINGLE || from_kind == KIND_DOUBLE || from_kind == KIND_SOLID ||
                from_kind == KIND_VERT || from_kind == KIND_DOWN || from_kind == KIND_TELE) &&
               to_kind != KIND_HORIZ;
    case MOVE_LEFT:
        return from_kind != KIND_VERT && from_kind != KIND_UP && from_kind != KIND_DOWN &&
               from_kind != KIND_RIGHT && to_kind != KIND_VERT;
    case MOVE_RIGHT:
        return from_kind != KIND_VERT && from_kind != KIND_UP && from_kind != KIND_DOWN &&
               from_kind != KIND_LEFT && to_kind != KIND_VERT;
    default:
        return false;
    }
}

void step_cell(int dir, int& col, int& row)
{
    switch (dir) {
    case MOVE_UP: --row; break;
    case MOVE_DOWN: ++row; break;
    case MOVE_LEFT: --col; break;
    case MOVE_RIGHT: ++col; break;
    default: break;
    }
}

static void destination(int dir, int& col, int& row)
{
    col = fig_col;
    row = fig_row;
    step_cell(dir, col, row);
}

void input_step(uint32_t pad)
{
    const int dir = choose_direction(pad);
    if (dir == IDLE) {
        return;
    }
    int col = 0;
    int row = 0;
    // The neighbour is a valid index even at the field's edge: from column 20 it is 21, in the
    // border ring, where the figure falls and the attempt ends.
    destination(dir, col, row);
    if (move_allowed(Map[fig_row][fig_col].kind, Map[row][col].kind, dir)) {
        begin_move(dir);
    }
}

void begin_move(int dir)
{
    // This reference has to be taken before fig_col and fig_row change, or the counter of the
    // wrong cell would be raised.
    Cell& leaving = Map[fig_row][fig_col];
    if (leaving.counter == 1) {
        leaving.counter = 2;
    }
    move_state = dir;
    // Passing the figure's own cell as the output works because destination first copies it onto
    // itself and then steps it.
    destination(dir, fig_col, fig_row);
    stand_timer = 0;
    Cell& arriving = Map[fig_row][fig_col];
    if (crumbling(arriving.kind)) {
        ++arriving.counter;
    }
}

// The timer rises on 50 idle frames and the tile crumbles on the next one. No points are given
// here, unlike for a tile stepped off, and a double starts the wait again as a single.
void standing_step()
{
    Cell& c = Map[fig_row][fig_col];
    if (stand_timer == STAND_FRAMES) {
        if (c.kind == KIND_SINGLE) {
            make_hole(c);
            --MapData.tiles_left;
            stand_timer = 0;
        } else if (c.kind == KIND_DOUBLE) {
            make_single(c);
            stand_timer = 0;
        }
    } else if (crumbling(c.kind)) {
        ++stand_timer;
    }
}

void move_step()
{
    int dx = 0;
    int dy = 0;
    switch (move_state) {
    case MOVE_UP: dy = -1; break;
    case MOVE_DOWN: dy = 1; break;
    case MOVE_LEFT: dx = -1; break;
    case MOVE_RIGHT: dx = 1; break;
    default: return;
    }
    px += dx * SLIDE_STEP;
    py += dy * SLIDE_STEP;
    ++step_count;
    // Five steps of 3 pixels make 15, and the extra pixel below completes the 16 of a cell, so px
    // and py match the cell again before arrival looks at it.
    if (step_count == SLIDE_FRAMES) {
        step_count = 0;
        px += dx;
        py += dy;
        arrival();
    }
}

void arrival()
{
    // The flag keeps the second test from sending the figure straight back after the first one
    // moved it onto the second teleporter.
    teleported = 0;
    if (fig_col == MapData.tele1_x && fig_row == MapData.tele1_y) {
        place_figure(MapData.tele2_x, MapData.tele2_y);
        teleported = 1;
    }
    if (fig_col == MapData.tele2_x && fig_row == MapData.tele2_y && !teleported) {
        place_figure(MapData.tele1_x, MapData.tele1_y);
    }
    // Set before the arrow check, as begin_move replaces it when an arrow pushes on; the state
    // then never looks idle to the end tests during a chain.
    move_state = IDLE;
    switch (Map[fig_row][fig_col].kind) {
    case KIND_UP: begin_move(MOVE_UP); break;
    case KIND_DOWN: begin_move(MOVE_DOWN); break;
    case KIND_LEFT: begin_move(MOVE_LEFT); break;
    case KIND_RIGHT: begin_move(MOVE_RIGHT); break;
    default: break;
    }
}

// The cap is tested before adding, so the score can end slightly above it: 99999 plus 2 gives
// 100001.
void add_points(int points)
{
    if (Player.score <= SCORE_CAP) {
        Player.score += points;
    }
}

void crumble_scan()
{
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            Cell& c = Map[row][col];
            if (c.kind == KIND_SINGLE && c.counter > 1) {
                make_hole(c);
                --MapData.tiles_left;
                add_points(1);
            } else if (c.kind == KIND_DOUBLE && c.counter > 1) {
                make_single(c);
                add_points(2);
            }
        }
    }
}

void play_step(uint32_t pad)
{
    if (move_state == IDLE) {
        input_step(pad);
        standing_step();
    } else {
        move_step();
    }
    crumble_scan();
}

// The order decides ties. When the last tile crumbles under a standing figure, tiles_left is 0 but
// the cell is a hole, and the fall wins.
int attempt_outcome()
{
    if (move_state != IDLE) {
        return OUTCOME_NONE;
    }
    if (Map[fig_row][fig_col].kind == KIND_HOLE) {
        return OUTCOME_FELL;
    }
    if (MapData.tiles_left == 0) {
        return OUTCOME_DONE;
    }
    if (MapData.time == 0) {
        return OUTCOME_TIME_UP;
    }
    return OUTCOME_NONE;
}

void end_tests()
{
    switch (attempt_outcome()) {
    case OUTCOME_FELL:
        --Player.lives;
        Player.lost_life = 1;
        aktion(OUTCOME_FELL);
        attempt_over = true;
        break;
    case OUTCOME_DONE:
        // Has to come before aktion, which clears lost_life when the screen is confirmed.
        if (Player.lost_life == 0) {
            ++Player.lives;
        }
        aktion(OUTCOME_DONE);
        // Raised only after the screen, because aktion compares curr_map with maxmap to recognise
        // the last level.
        ++curr_map;
        if (Player.score <= SCORE_CAP) {
            Player.score += MapData.time;
            Player.score += CLEAR_BONUS;
        }
        if (curr_map == maxmap + 1) {
            curr_map = 1;
        }
        attempt_over = true;
        break;
    case OUTCOME_TIME_UP:
        --Player.lives;
        aktion(OUTCOME_TIME_UP);
        attempt_over = true;
        break;
    default:
        break;
    }
}
