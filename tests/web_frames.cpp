// The browser test's path and its reference frames: plays the whole path
// through the real game headless (scripted machine, dummy display) and
// writes what the browser test does and what the page must then show.
//   web_frames OUTDIR
// Writes OUTDIR/path.txt, one step a line:
//   press CONTROL FRAMES   hold a control from one frame for FRAMES frames
//   repeat CONTROL         the same, held through the keyboard's auto-repeat
//   hide                   the page hidden a while in the middle of play
//   page FILE... [mask X Y W H]... [holes LEVEL COL,ROW... settle FRAMES]
//                          the canvas, cut to 16-bit colour, equals one of
//                          the frames FILE (8-bit RGB PPM), outside the masked
//                          rectangles; every hole cell shows one same
//                          background tile of LEVEL (OUTDIR/back_LEVEL.ppm);
//                          the play field has settled FRAMES frames after
//                          the last press began
//   time X Y W H           where the countdown's digits stand
//   end                    the program has ended
// and OUTDIR/digits_NN.ppm, the countdown's digits for NN = 00..99.
// CONTROL is UP, DOWN, LEFT, RIGHT, START, CONFIRM or EXIT.
#include "harness.h"
#include "moves.h"

#include "../src/game/engine.h"
#include "../src/base/field.h"
#include "../src/base/display.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "../src/render/render.h"
#include "gp2x.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int SETTLE_FRAMES = 3;   // a page is saved this many frames after the last press ends
constexpr int MENU_PRESS = 1;      // screens that act on the pad every frame see one frame of it
constexpr int MOVE_PRESS = 2;      // a move needs one read of the pad; the slide outlasts two
constexpr int IDLE_FRAMES = 2;     // the figure stood this long: the field is settled
constexpr int SLIDE_SETTLE = SETTLE_FRAMES + SLIDE_FRAMES + 4;  // a page after a move's slide
constexpr int HIDE_AFTER_MOVE = 6;
constexpr int PAUSE_AFTER_MOVE = 10;
constexpr int BACKGROUND_ROWS = 4;
constexpr int LEVEL_ONE = 1;
constexpr int LEVEL_TWO = 2;
constexpr int NO_DIRECTION = -1;
constexpr const char* WRONG_PASSWORD = "ZZZZ";
constexpr int LARGEST_COUNTDOWN = 99;  // the countdown never shows more

struct Rect {
    int x, y, w, h;
};

struct Control {
    const char* name;
    int button;
    uint32_t mask;
};

const Control CONTROLS[] = {
    {"UP", BTN_UP, PAD_UP},           {"DOWN", BTN_DOWN, PAD_DOWN},       {"LEFT", 2, PAD_LEFT},
    {"RIGHT", 6, PAD_RIGHT},          {"START", BTN_START, PAD_START},    {"CONFIRM", BTN_CONFIRM, PAD_BUTTON_13},
    {"EXIT", BTN_EXIT, 1u << BTN_EXIT},
};

enum StepKind { PRESS, REPEAT, LET_GO, PAGE, FIELD, DONE_PAGE, HIDE };

struct Step {
    StepKind kind;
    const Control* control;  // PRESS, REPEAT
    int frames;              // PRESS: frames held; pages: frames to settle
    uint32_t masked;         // pages: what the clock changes (TIME, SCORE bits)
};

constexpr uint32_t TIME = 1;
constexpr uint32_t SCORE = 2;

std::string outdir;
FILE* path = nullptr;
std::vector<Step> steps;
size_t next_step = 0;
int ready_frame = 0;   // the next page may be saved from this frame on
int press_frame = 0;   // the frame the last press began
int idle_since = -1;   // first frame the figure stood still, or -1
int saved_pages = 0;
int variant = 0;       // DONE_PAGE: background rows saved so far
std::string variant_files;
int saved_r = 0;
Rect time_digits{};
Rect score_digits{};

const Control& control(const char* name)
{
    for (const Control& c : CONTROLS) {
        if (std::strcmp(c.name, name) == 0) {
            return c;
        }
    }
    std::fprintf(stderr, "web_frames: no control %s\n", name);
    std::exit(2);
}

void press(const char* name, int frames) { steps.push_back({PRESS, &control(name), frames, 0}); }
void page(uint32_t masked = 0, int settle = SETTLE_FRAMES) { steps.push_back({PAGE, nullptr, settle, masked}); }
void field(uint32_t masked = 0) { steps.push_back({FIELD, nullptr, 0, TIME | masked}); }

bool save_ppm(const std::string& name)
{
    return write_ppm(outdir + "/" + name);
}

std::string next_page_name()
{
    char name[32];
    std::snprintf(name, sizeof name, "p%03d", saved_pages++);
    return name;
}

std::string masks_of(uint32_t masked)
{
    std::string out;
    char buf[64];
    for (const auto& m : {std::make_pair(TIME, time_digits), std::make_pair(SCORE, score_digits)}) {
        if (masked & m.first) {
            std::snprintf(buf, sizeof buf, " mask %d %d %d %d", m.second.x, m.second.y, m.second.w, m.second.h);
            out += buf;
        }
    }
    return out;
}

// The field with the figure and the holes left to the browser test: the
// figure's picture follows the clock, and the holes the attempt's random row.
std::string field_masks()
{
    std::string out;
    char buf[64];
    std::snprintf(buf, sizeof buf, " mask %d %d %d %d holes %d", px, py, CELL, CELL, curr_map);
    out += buf;
    for (int row = 1; row <= PLAY_ROWS; ++row) {
        for (int col = 1; col <= PLAY_COLS; ++col) {
            if (Map[row][col].kind == KIND_HOLE) {
                std::snprintf(buf, sizeof buf, " %d,%d", col, row);
                out += buf;
            }
        }
    }
    return out;
}

// The level-done page shows the holes under a banner with see-through parts:
// it is saved once for each background row, one frame each.
bool save_done_variant()
{
    if (variant == 0) {
        saved_r = r;
        variant_files.clear();
    }
    const std::string name = next_page_name() + ".ppm";
    save_ppm(name);
    variant_files += " " + name;
    ++variant;
    if (variant < BACKGROUND_ROWS) {
        r = (r + 1) % BACKGROUND_ROWS;
        return false;
    }
    r = saved_r;
    variant = 0;
    return true;
}

void on_flip(int frame)
{
    idle_since = move_state != IDLE ? -1 : (idle_since < 0 ? frame : idle_since);
    while (next_step < steps.size()) {
        const Step& s = steps[next_step];
        switch (s.kind) {
        case PRESS:
        case REPEAT:
            press_frame = frame + 1;
            script_press(press_frame, s.control->button);
            script_hold(frame + 1, frame + s.frames, s.control->mask);
            std::fprintf(path, "%s %s %d\n", s.kind == PRESS ? "press" : "repeat", s.control->name, s.frames);
            ready_frame = frame + s.frames + SETTLE_FRAMES;
            ++next_step;
            return;
        case LET_GO:
            // A frame with nothing held, between two presses of one key. The
            // page's presses have such a frame between them anyway.
            ++next_step;
            return;
        case HIDE:
            std::fprintf(path, "hide\n");
            ++next_step;
            continue;
        case PAGE: {
            const int settle = s.frames;
            if (frame < ready_frame - SETTLE_FRAMES + settle) {
                return;
            }
            const std::string name = next_page_name() + ".ppm";
            save_ppm(name);
            std::fprintf(path, "page %s%s\n", name.c_str(), masks_of(s.masked).c_str());
            ++next_step;
            continue;
        }
        case FIELD: {
            if (frame < ready_frame || idle_since < 0 || frame - idle_since < IDLE_FRAMES) {
                return;
            }
            const std::string name = next_page_name() + ".ppm";
            save_ppm(name);
            std::fprintf(path, "page %s%s%s settle %d\n", name.c_str(), masks_of(s.masked).c_str(),
                         field_masks().c_str(), frame - press_frame);
            ++next_step;
            continue;
        }
        case DONE_PAGE:
            if (frame < ready_frame - SETTLE_FRAMES + SLIDE_SETTLE) {
                return;
            }
            if (!save_done_variant()) {
                return;  // the next row shows from the next frame on
            }
            std::fprintf(path, "page%s%s\n", variant_files.c_str(), masks_of(s.masked).c_str());
            ++next_step;
            continue;
        }
    }
}

// The rectangle in which the status bar changes when a figure of it takes
// any of the values 0, 1 .. 9, 11 .. 99, 111 .. 999 and so on up to `largest`.
Rect status_field(void (*set)(int), int largest)
{
    auto draw = [&](int v) {
        clear_screen();
        set(v);
        show_text();
        std::vector<uint16_t> pixels(SCREEN_W * SCREEN_H);
        for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
            pixels[i] = screen_raw(i % SCREEN_W, i / SCREEN_W);
        }
        return pixels;
    };
    const std::vector<uint16_t> zero = draw(0);
    int x0 = SCREEN_W, y0 = SCREEN_H, x1 = -1, y1 = -1;
    for (int digit = 1; digit <= 9; ++digit) {
        for (int v = digit; v <= largest; v = v * 10 + digit) {
            const std::vector<uint16_t> other = draw(v);
            for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) {
                if (other[i] != zero[i]) {
                    x0 = std::min(x0, i % SCREEN_W);
                    x1 = std::max(x1, i % SCREEN_W);
                    y0 = std::min(y0, i / SCREEN_W);
                    y1 = std::max(y1, i / SCREEN_W);
                }
            }
        }
    }
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The countdown's digits for every value, for reading the countdown off the page.
bool write_digits()
{
    for (int value = 0; value <= LARGEST_COUNTDOWN; ++value) {
        clear_screen();
        MapData.time = value;
        show_text();
        char name[32];
        std::snprintf(name, sizeof name, "/digits_%02d.ppm", value);
        if (!write_ppm(outdir + name, time_digits.x, time_digits.y, time_digits.w, time_digits.h)) {
            return false;
        }
    }
    return true;
}

// The background tiles a level's holes may show, one below the other.
bool write_backgrounds(int level)
{
    clear_screen();
    drawPic(screen, 0, 0, CELL, CELL * BACKGROUND_ROWS, tiles_back, level * CELL - CELL, 0, CELL,
            CELL * BACKGROUND_ROWS);
    return write_ppm(outdir + "/back_" + std::to_string(level) + ".ppm", 0, 0, CELL, CELL * BACKGROUND_ROWS);
}

// A first move on a level that ends in a hole, as a control name.
const char* falling_move(int level)
{
    init_maps(level);
    static const struct { int dir; const char* name; } DIRS[] = {
        {MOVE_UP, "UP"}, {MOVE_DOWN, "DOWN"}, {MOVE_LEFT, "LEFT"}, {MOVE_RIGHT, "RIGHT"}};
    for (const auto& d : DIRS) {
        int col = MapData.start_x;
        int row = MapData.start_y;
        const int from = Map[row][col].kind;
        step_cell(d.dir, col, row);
        if (Map[row][col].kind == KIND_HOLE && move_allowed(from, KIND_HOLE, d.dir)) {
            return d.name;
        }
    }
    return nullptr;
}

// The word's typing on the password entry, as presses.
void type_word(const char* word)
{
    const Typing typing = typing_masks(word, SHORTER_WAY);
    for (int i = 0; i < typing.count; ++i) {
        const uint32_t mask = typing.masks[i];
        if (mask == 0) {
            steps.push_back({LET_GO, nullptr, 0, 0});
        } else {
            press(mask == PAD_UP ? "UP" : mask == PAD_DOWN ? "DOWN" : "RIGHT", MENU_PRESS);
        }
    }
    page();
}

void fall_until_game_over(const char* move, int lives, uint32_t status)
{
    for (int life = 0; life < lives; ++life) {
        page(status);  // level-start banner
        press("START", MENU_PRESS);
        field(status);
        press(move, MOVE_PRESS);
        page(TIME | status, SLIDE_SETTLE);  // the fall
        press("START", MENU_PRESS);
    }
}

void plan_path(const char* fall)
{
    // Notice and logo; the title menu, the cursor moved once by a held key.
    page();
    press("START", MENU_PRESS);
    page();
    press("CONFIRM", MENU_PRESS);
    page();
    steps.push_back({REPEAT, &control("DOWN"), MENU_PRESS, 0});
    page();
    // A wrong password, then level 1's; each result shows a while.
    for (const char* word : {WRONG_PASSWORD, pw[LEVEL_ONE - 1]}) {
        press("START", MENU_PRESS);
        page();
        type_word(word);
        press("START", MENU_PRESS);
        page(0, 1);
        page();
    }
    // START, both difficulties, EASY chosen.
    press("UP", MENU_PRESS);
    page();
    press("START", MENU_PRESS);
    page();
    press("DOWN", MENU_PRESS);
    page();
    press("UP", MENU_PRESS);
    page();
    press("START", MENU_PRESS);
    // Level 1 by its stored solution, hidden and paused on the way.
    page();
    press("START", MENU_PRESS);
    field();
    const std::string solution = levels[LEVEL_ONE - 1].solution;
    for (size_t i = 0; i < solution.size(); ++i) {
        const char dir[2] = {solution[i], '\0'};
        const char* name = dir[0] == 'U' ? "UP" : dir[0] == 'D' ? "DOWN" : dir[0] == 'L' ? "LEFT" : "RIGHT";
        press(name, MOVE_PRESS);
        if (i + 1 == solution.size()) {
            steps.push_back({DONE_PAGE, nullptr, 0, TIME | SCORE});
            break;
        }
        field();
        if (i == HIDE_AFTER_MOVE) {
            steps.push_back({HIDE, nullptr, 0, 0});
        }
        if (i == PAUSE_AFTER_MOVE) {
            press("START", MENU_PRESS);
            page(TIME);
            press("START", MENU_PRESS);
            field();
        }
    }
    press("START", MENU_PRESS);
    // Level 2: every life lost by falling, a continue, every life again, no continue.
    constexpr int LIVES_AFTER_CLEAR = 4;  // three and the one for a level without a fall
    constexpr int LIVES_AFTER_CONTINUE = 3;
    fall_until_game_over(fall, LIVES_AFTER_CLEAR, SCORE);
    page(TIME | SCORE);  // game over, YES
    press("START", MENU_PRESS);
    fall_until_game_over(fall, LIVES_AFTER_CONTINUE, 0);
    page(TIME);
    press("DOWN", MENU_PRESS);
    page(TIME);  // NO
    press("START", MENU_PRESS);
    // The title menu again; the exit button ends the program.
    page();
    press("EXIT", MENU_PRESS);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_frames OUTDIR\n");
        return 2;
    }
    outdir = argv[1];
    const char* fall = falling_move(LEVEL_TWO);
    if (fall == nullptr) {
        std::fprintf(stderr, "web_frames: no first move into a hole on level %d\n", LEVEL_TWO);
        return 1;
    }
    harness_start();
    time_digits = status_field([](int v) { MapData.time = v; }, LARGEST_COUNTDOWN);
    score_digits = status_field([](int v) { Player.score = v; }, SCORE_CAP);
    reset_state();
    if (!write_digits() || !write_backgrounds(LEVEL_ONE) || !write_backgrounds(LEVEL_TWO)) {
        return 1;
    }
    path = std::fopen((outdir + "/path.txt").c_str(), "w");
    if (path == nullptr) {
        return 1;
    }
    std::fprintf(path, "time %d %d %d %d\n", time_digits.x, time_digits.y, time_digits.w, time_digits.h);
    plan_path(fall);
    add_flip_hook(on_flip);
    int status = 1;
    try {
        start_screen();
        main_loop();
    } catch (const ProgramExit& e) {
        std::fprintf(path, "end\n");
        status = next_step == steps.size() ? e.status : 1;
    }
    std::fclose(path);
    clear_flip_hooks();
    harness_stop();
    if (status != 0) {
        std::fprintf(stderr, "web_frames: the path stopped at step %zu of %zu\n", next_step, steps.size());
    }
    return status;
}
