// See random_play.h. The input bytes become presses and held directions,
// one op at a time; a flip hook checks the model, then sets up the next frame.
#include "random_play.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "gp2x.h"
#include "harness.h"
#include "moves.h"
#include "scripted.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAX_SCORE = SCORE_CAP + MAX_TIME + CLEAR_BONUS;  // one bonus past the cap at most
constexpr long QUIT_GRACE_FRAMES = 2000;  // a quit request must end the program within this

// An op drives the program for some frames: a press on its first frame and a
// pad mask held throughout, or one of the special ops below.
enum OpKind { OP_PLAIN, OP_SOLVE, OP_STEPS };

constexpr int NO_BUTTON = -1;
constexpr int QUIT_BUTTON = -2;  // an SDL quit request instead of a press

// One step of a fixed sequence (the password macro).
struct Step {
    uint32_t pad;
    int button;
    int frames;
};
constexpr int MAX_STEPS = TYPING_MAX + 8;  // the typing of a password and the way to and from it

struct Op {
    OpKind kind;
    uint32_t pad;
    int button;
    long frames_left;
    bool pressed;
    Step steps[MAX_STEPS];
    int step_count;
    int step_index;
    int step_frames_left;
};

// Byte layout of a plain op: bits 0-2 button, 3-5 pad, 6-7 length.
constexpr int BUTTONS[8] = {NO_BUTTON, NO_BUTTON, BTN_UP, BTN_DOWN, BTN_START, BTN_CONFIRM, BTN_EXIT, 0};
constexpr int EXIT_OP = 6;  // button field of the exit button
constexpr int SPECIAL = 7;  // button field 7: the pad field picks a special op
constexpr uint32_t PADS[8] = {
    0, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_DOWN_RIGHT, PAD_UP | PAD_LEFT,
    PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT,
};
constexpr int LENGTHS[4] = {1, 3, 6, 20};
constexpr int SOLVE_LENGTHS[4] = {300, 1000, 3000, 10000};
constexpr int IDLE_LENGTHS[4] = {10, 30, 100, 300};
constexpr int OTHER_BUTTONS[4] = {1, 3, 11, 15};  // buttons no screen reads
enum Special { SP_QUIT, SP_SOLVE, SP_PASSWORD, SP_OTHER_BUTTON, SP_IDLE };

// The model's values the rule checks compare from one frame to the next.
struct Snapshot {
    int score, lives, lost_life, curr_map, time, mass, fin, end_game;
    bool in_play;
};

struct Run {
    ByteSource next_byte;
    void* context;
    long max_frames;
    PlayStats* stats;
    char* failure;
    size_t failure_size;
    bool failed;
    bool input_done;      // no more bytes, or max_frames reached: quit asked
    long quit_frame;      // frame the quit was asked at
    Op op;
    Snapshot prev;
    long last_pad_reads;
    bool paused;          // in play, but the engine read no pad last frame
    long last_press;      // frame of the solver's last confirm press
    uint32_t last_clock;
    bool at_menu;         // looks like the title menu: a place to enter a password
    MoveReplay solve;     // solution replay
};

Run run;
void (*frame_observer)(void*) = nullptr;
void* observer_context = nullptr;

// Thrown from the flip hook to leave the program at once.
struct StopRun {};

// Picture pair of each kind, as the loader and the engine write them.
constexpr int PAIR_COL[KIND_COUNT] = {HOLE_COL, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
constexpr int PAIR_ROW[KIND_COUNT] = {HOLE_ROW, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};

char fault_text[256];

const char* fault(const char* what, int row, int col)
{
    std::snprintf(fault_text, sizeof fault_text, "%s at row %d col %d", what, row, col);
    return fault_text;
}

const char* fault_values(const char* what, long a, long b)
{
    std::snprintf(fault_text, sizeof fault_text, "%s (%ld, %ld)", what, a, b);
    return fault_text;
}

// Tile mass: a double tile counts twice, so every crumble takes one off.
int tile_mass()
{
    int mass = 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const int kind = Map[row][col].kind;
            mass += kind == KIND_SINGLE ? 1 : kind == KIND_DOUBLE ? 2 : 0;
        }
    }
    return mass;
}

// The figure is playing (or paused): an attempt has begun its frames and not ended.
bool in_play()
{
    return !attempt_over && second_marker != 0;
}

Snapshot snapshot()
{
    return {Player.score, Player.lives, Player.lost_life, curr_map, MapData.time,
            tile_mass(),  fin,          end_game,         in_play()};
}

int direction_dx(int dir)
{
    return dir == MOVE_LEFT ? -1 : dir == MOVE_RIGHT ? 1 : 0;
}

int direction_dy(int dir)
{
    return dir == MOVE_UP ? -1 : dir == MOVE_DOWN ? 1 : 0;
}

// Score and lives move only by the rules: points for crumbles, the level
// bonus after a clear, a life lost by a fall or time up, one gained by a
// clear without a fall, and a fresh game after a game over or the end.
const char* rules_fault(const Snapshot& was, const Snapshot& now)
{
    const bool fresh_game = now.score == 0 && now.lives == START_LIVES && now.lost_life == 0 &&
                            (was.lives == 0 || was.fin == 1);
    if (fresh_game) {
        return nullptr;
    }
    const int lives_change = now.lives - was.lives;
    if (lives_change == -1) {
        const bool fell = Map[fig_row][fig_col].kind == KIND_HOLE;
        if (move_state != IDLE || !(fell || MapData.time == 0)) {
            return fault_values("a life lost without a fall or time up", was.lives, now.lives);
        }
    } else if (lives_change == 1) {
        if (MapData.tiles_left != 0 || now.lost_life != 0) {
            return fault_values("a life gained without a clean clear", was.lives, now.lives);
        }
    } else if (lives_change != 0) {
        return fault_values("lives jumped", was.lives, now.lives);
    }
    const int gain = now.score - was.score;
    if (gain == 0) {
        return nullptr;
    }
    if (was.score > SCORE_CAP) {
        return fault_values("points added above the cap", was.score, now.score);
    }
    if ((gain == 1 || gain == 2) && now.mass < was.mass && now.curr_map == was.curr_map) {
        return nullptr;
    }
    const int next_map = was.curr_map == maxmap ? 1 : was.curr_map + 1;
    if (gain == was.time + CLEAR_BONUS && now.curr_map == next_map) {
        return nullptr;
    }
    return fault_values("score changed against the rules", was.score, now.score);
}

void fail(const char* what)
{
    if (!run.failed) {
        run.failed = true;
        std::snprintf(run.failure, run.failure_size, "frame %ld: %s", run.stats->frames, what);
    }
    throw StopRun{};
}

void count_stats(const Snapshot& now, bool was_paused)
{
    PlayStats& s = *run.stats;
    if (now.in_play && !run.prev.in_play) {
        ++s.attempts;
    }
    if (run.paused && !was_paused) {
        ++s.pauses;
    }
    if (now.in_play && now.curr_map > s.deepest_level) {
        s.deepest_level = now.curr_map;
    }
    if (now.end_game == 1 && run.prev.end_game == 0) {
        ++s.game_overs;
    }
    if (now.fin == 1 && run.prev.fin == 0) {
        ++s.completions;
    }
    const int next_map = run.prev.curr_map == maxmap ? 1 : run.prev.curr_map + 1;
    if (run.prev.mass == 0 && run.prev.score < now.score && now.curr_map == next_map) {
        ++s.clears;  // the level bonus was added
    }
}

// A held button shows in the pad mask too (bit k is button k), which the
// difficulty choice reads instead of the events.
uint32_t button_bit(int button)
{
    return button >= 0 ? 1u << button : 0;
}

void push_event(int button)
{
    SDL_Event e{};
    if (button == QUIT_BUTTON) {
        e.type = SDL_QUIT;
    } else {
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.which = 0;
        e.jbutton.button = static_cast<Uint8>(button);
        e.jbutton.state = SDL_PRESSED;
    }
    SDL_PushEvent(&e);
}

// Enters the password of `level` from the title menu, then starts the game.
void password_steps(Op& op, int level)
{
    int n = 0;
    op.steps[n++] = {0, BTN_DOWN, 1};   // menu: START -> PASSWORD
    op.steps[n++] = {0, BTN_START, 1};  // open the entry
    // Each run of one mask is one step.
    const Typing typing = typing_masks(pw[level - 1], DOWN_ONLY);
    for (int i = 0; i < typing.count; ++i) {
        const uint32_t mask = typing.masks[i];
        if (op.steps[n - 1].pad == mask) {
            ++op.steps[n - 1].frames;
        } else {
            op.steps[n++] = {mask, NO_BUTTON, 1};
        }
    }
    op.steps[n++] = {0, BTN_START, 1};  // test it; the result shows for a second
    op.steps[n++] = {0, NO_BUTTON, 3};
    op.steps[n++] = {0, BTN_UP, 1};     // back to START
    op.steps[n++] = {0, BTN_START, 1};
    op.step_count = n;
    op.step_index = 0;
    op.step_frames_left = op.steps[0].frames;
    op.frames_left = 0;
    for (int i = 0; i < n; ++i) {
        op.frames_left += op.steps[i].frames;
    }
}

// Reads the next op; false when the input is used up.
bool next_op()
{
    const int b = run.next_byte(run.context);
    if (b < 0) {
        return false;
    }
    Op& op = run.op;
    op = Op{};
    op.kind = OP_PLAIN;
    const int button = b & 7;
    const int pad = (b >> 3) & 7;
    const int length = (b >> 6) & 3;
    if (button != SPECIAL) {
        op.button = BUTTONS[button];
        op.pad = PADS[pad];
        op.frames_left = LENGTHS[length];
        return true;
    }
    op.button = NO_BUTTON;
    switch (pad) {
    case SP_QUIT:
        op.button = QUIT_BUTTON;
        op.frames_left = 1;
        break;
    case SP_SOLVE:
        op.kind = OP_SOLVE;
        op.frames_left = SOLVE_LENGTHS[length];
        run.solve = MoveReplay{};
        break;
    case SP_PASSWORD: {
        const int level = run.next_byte(run.context);
        op.kind = OP_STEPS;
        password_steps(op, level < 0 ? 1 : (level % LEVEL_COUNT) + 1);
        break;
    }
    case SP_OTHER_BUTTON:
        op.button = OTHER_BUTTONS[length];
        op.frames_left = 1;
        break;
    default:
        op.frames_left = IDLE_LENGTHS[length];
        break;
    }
    return true;
}

// A confirm press, but not in the frame right after the last one, which
// may still be showing the screen that press closed.
void solver_confirm()
{
    if (run.stats->frames - run.last_press >= 2) {
        push_event(BTN_START);
        script_set_pad(PAD_START);
        run.last_press = run.stats->frames;
    } else {
        script_set_pad(0);
    }
}

// Solution replay: in play, hold each stored move until the engine has begun
// it, then let go until the figure is idle; elsewhere (pause, banners, menus)
// confirm.
void solve_frame(const Snapshot& now)
{
    if (run.paused) {
        solver_confirm();
    } else if (now.in_play) {
        script_set_pad(replay_pad(run.solve, levels[curr_map - 1].solution));
    } else {
        run.solve = MoveReplay{};
        solver_confirm();
    }
}

void input_frame(const Snapshot& now)
{
    Op& op = run.op;
    while (op.frames_left <= 0) {
        if (!next_op()) {
            run.input_done = true;
            return;
        }
    }
    --op.frames_left;
    switch (op.kind) {
    case OP_PLAIN:
        script_set_pad(op.pad | button_bit(op.button));
        if (!op.pressed && op.button != NO_BUTTON) {
            push_event(op.button);
        }
        op.pressed = true;
        break;
    case OP_SOLVE:
        solve_frame(now);
        break;
    case OP_STEPS: {
        const Step& s = op.steps[op.step_index];
        script_set_pad(s.pad | button_bit(s.button));
        if (op.step_frames_left == s.frames && s.button != NO_BUTTON) {
            push_event(s.button);
        }
        if (--op.step_frames_left == 0 && op.step_index + 1 < op.step_count) {
            ++op.step_index;
            op.step_frames_left = op.steps[op.step_index].frames;
        }
        break;
    }
    }
}

void on_flip(int)
{
    PlayStats& s = *run.stats;
    ++s.frames;
    const char* bad = model_fault();
    if (bad != nullptr) {
        fail(bad);
    }
    const Snapshot now = snapshot();
    bad = rules_fault(run.prev, now);
    if (bad != nullptr) {
        fail(bad);
    }
    const long pad_reads = script_pad_reads();
    const bool was_paused = run.paused;
    run.paused = now.in_play && pad_reads == run.last_pad_reads;
    // The title menu: 60 ms frames without a pad read, between games (the
    // main loop only shows it with cont 0, after a game over or the end).
    const uint32_t clock = script_clock();
    run.at_menu = !now.in_play && pad_reads == run.last_pad_reads && clock - run.last_clock == MENU_FRAME_MS &&
                  cont == 0 && (Player.lives == 0 || fin == 1);
    run.last_clock = clock;
    run.last_pad_reads = pad_reads;
    count_stats(now, was_paused);
    run.prev = now;
    if (frame_observer != nullptr) {
        frame_observer(observer_context);
    }

    if (!run.input_done && s.frames >= run.max_frames) {
        run.input_done = true;
    }
    if (!run.input_done) {
        input_frame(now);
    }
    if (run.input_done) {
        if (run.quit_frame < 0) {
            run.quit_frame = s.frames;
            script_set_pad(0);
            push_event(QUIT_BUTTON);
        } else if (s.frames - run.quit_frame > QUIT_GRACE_FRAMES) {
            fail("a quit request did not end the program");
        }
    }
}

// Starts the program afresh on the scripted machine, keeping the clock running
// so that every start gets its own random seed as on the real console.
void start_program_state()
{
    const uint32_t clock = script_clock();
    script_reset();
    script_set_clock(clock);
    reset_state();
    run.prev = snapshot();
    run.last_pad_reads = 0;
    run.paused = false;
    run.last_clock = clock;
    run.at_menu = false;
    script_on_flip(on_flip);
}

}  // namespace

const char* model_fault()
{
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int col = 0; col < MAP_COLS; ++col) {
            const Cell& c = Map[row][col];
            const bool ring = row == 0 || row == MAP_ROWS - 1 || col == 0 || col == MAP_COLS - 1;
            if (ring) {
                if (c.tile_col != 0 || c.tile_row != 0 || c.start_flag != 0 || c.tele_flag != 0 ||
                    c.kind != 0 || c.counter != 0) {
                    return fault("border ring cell not all zero", row, col);
                }
                continue;
            }
            if (c.kind < 0 || c.kind >= KIND_COUNT) {
                return fault("unknown kind", row, col);
            }
            if (c.tile_col == 0 && c.tile_row == 0 && c.kind == KIND_HOLE) {
                continue;  // never loaded since the program started
            }
            if (c.tile_col != PAIR_COL[c.kind] || c.tile_row != PAIR_ROW[c.kind]) {
                return fault("picture pair does not match the kind", row, col);
            }
            if (c.counter < 0 || c.counter > 2) {
                return fault("counter out of 0..2", row, col);
            }
            if (c.counter != 0 && c.kind != KIND_SINGLE && c.kind != KIND_DOUBLE) {
                return fault("counter on a tile that does not crumble", row, col);
            }
            // Only the tile under the figure has been stepped onto and not yet off.
            if (c.counter != 0 && (row != fig_row || col != fig_col)) {
                return fault("counter set away from the figure", row, col);
            }
        }
    }
    int crumbling = 0;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            const int kind = Map[row][col].kind;
            crumbling += kind == KIND_SINGLE || kind == KIND_DOUBLE;
        }
    }
    if (MapData.tiles_left != crumbling) {
        return fault_values("tiles_left differs from the crumbling tiles", MapData.tiles_left, crumbling);
    }
    if (curr_map < 1 || curr_map > LEVEL_COUNT) {
        return fault_values("curr_map out of 1..32", curr_map, 0);
    }
    if (MapData.time < 0 || MapData.time > MAX_TIME) {
        return fault_values("time out of 0..99", MapData.time, 0);
    }
    if (Player.lives < 0 || Player.score < 0 || Player.score > MAX_SCORE) {
        return fault_values("lives or score out of range", Player.lives, Player.score);
    }
    if (fig_col < 0 || fig_col >= MAP_COLS || fig_row < 0 || fig_row >= MAP_ROWS) {
        return fault_values("figure off the grid", fig_col, fig_row);
    }
    if (move_state < IDLE || move_state > MOVE_RIGHT || step_count < 0 || step_count >= SLIDE_FRAMES ||
        stand_timer < 0 || stand_timer > STAND_FRAMES) {
        return fault_values("movement state out of range", move_state, step_count);
    }
    // Idle, the sprite sits on the cell's corner; sliding, it is step_count
    // steps on from the corner of the cell it left.
    const int dir = move_state;
    const int behind = dir == IDLE ? 0 : CELL - SLIDE_STEP * step_count;
    if (px != cell_x(fig_col) - direction_dx(dir) * behind || py != cell_y(fig_row) - direction_dy(dir) * behind) {
        return fault_values("sprite is not where the figure's cell puts it", px, py);
    }
    if (r < 0 || r >= BACKGROUND_ROWS || (diff != 1 && diff != 2) || (cont != 0 && cont != 1) ||
        (fin != 0 && fin != 1) || (end_game != 0 && end_game != 1)) {
        return fault_values("a game flag out of range", r, diff);
    }
    return nullptr;
}

void play_observe(void (*observer)(void*), void* context)
{
    frame_observer = observer;
    observer_context = context;
}

bool play_program(ByteSource next_byte, void* context, long max_frames,
                  PlayStats& stats, char* failure, size_t failure_size)
{
    stats = PlayStats{};
    run = Run{};
    run.next_byte = next_byte;
    run.context = context;
    run.max_frames = max_frames;
    run.stats = &stats;
    run.failure = failure;
    run.failure_size = failure_size;
    run.quit_frame = -1;
    run.op.frames_left = 0;
    if (failure_size > 0) {
        failure[0] = '\0';
    }
    script_reset();
    for (;;) {
        start_program_state();
        try {
            run_game();
        } catch (const ProgramExit&) {
        } catch (const StopRun&) {
            // Leave as the program leaves: pictures and SDL released, console restored.
            if (screen != nullptr) {
                freestuff();
            }
            try {
                gp2x_deinit();
            } catch (const ProgramExit&) {
            }
            break;
        }
        if (run.quit_frame >= 0) {
            break;  // our own quit request ended it
        }
        ++stats.restarts;
    }
    script_reset();
    return !run.failed;
}

int without_leaving(int byte)
{
    const int button = byte & 7;
    if (button == EXIT_OP) {
        return byte & ~7;  // the exit button's op without its press
    }
    if (button == SPECIAL && ((byte >> 3) & 7) == SP_QUIT) {
        return (SP_IDLE << 3) | SPECIAL;
    }
    return byte;
}

void seed_random_input(uint64_t& state, uint64_t seed)
{
    state = seed * 0x9E3779B97F4A7C15ULL + 1;
}

int random_input_byte(void* p)
{
    // xorshift64*: small and fast, and independent of the game's own rand().
    uint64_t& x = *static_cast<uint64_t*>(p);
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    const uint64_t v = x * 0x2545F4914F6CDD1DULL;
    const int roll = static_cast<int>((v >> 32) % 1000);
    const int length = static_cast<int>((v >> 16) & 3);
    const int pick = static_cast<int>((v >> 20) & 0xFF);
    if (run.at_menu && roll < 500) {
        return (SP_PASSWORD << 3) | SPECIAL;  // start deep: the level comes from the next byte
    }
    if (roll < 30) {
        return (length << 6) | (SP_SOLVE << 3) | SPECIAL;
    }
    if (roll < 50) {
        return (SP_PASSWORD << 3) | SPECIAL;  // the level comes from the next byte
    }
    if (roll < 52) {
        return (SP_QUIT << 3) | SPECIAL;
    }
    if (roll < 130) {
        return (length << 6) | (SP_OTHER_BUTTON << 3) | SPECIAL;
    }
    if (roll < 150) {
        return (length << 6) | (SP_IDLE << 3) | SPECIAL;
    }
    // A plain op: mostly no press; exit rarely, since it restarts the program.
    int button = 0;
    if (pick < 20) {
        button = 2;
    } else if (pick < 40) {
        button = 3;
    } else if (pick < 65) {
        button = 4;
    } else if (pick < 90) {
        button = 5;
    } else if (pick < 93) {
        button = 6;
    }
    const int pad = static_cast<int>((v >> 40) & 7);
    return (length << 6) | (pad << 3) | button;
}
