// Reference frames for the test in a real X server: runs the game's own
// screens headless (scripted machine, dummy display) the way the X test
// drives the real program, and writes each page as the 8-bit RGB the desktop
// layer shows, plus what the first move on level 1 does to the field.
//   x11_frames OUTDIR
// Writes OUTDIR/<page>.ppm for notice, logo, menu, easy, banner (level.txt
// lists those the screens drew), level_before, level_after, and
// OUTDIR/level.txt.
#include "harness.h"

#include "../src/game/engine.h"
#include "../src/game/field.h"
#include "../src/game/screens.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "../src/render/render.h"
#include "gp2x.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string outdir;

bool save_page(const std::string& name)
{
    return write_ppm(outdir + "/" + name + ".ppm");
}

// A page is saved a few frames into its screen, when it stands still whether
// or not the screen before drew one more frame after its confirm press; the
// confirm for it comes one frame later.
constexpr int SETTLE_FRAMES = 3;

// Runs one screen and confirms it with Start (pressed, or held for screens
// that read the pad mask); saves the page as `name`. False when the screen
// drew nothing.
bool page_of(const std::string& name, void (*run)(), bool by_mask)
{
    const int shot = script_frame() + SETTLE_FRAMES;
    script_on_flip([&](int frame) {
        if (frame == shot) {
            save_page(name);
        }
    });
    if (by_mask) {
        script_hold(shot + 1, shot + 1, PAD_START);
    } else {
        script_press(shot + 1, BTN_START);
    }
    run();
    script_on_flip(nullptr);
    return script_frame() >= shot;
}

void draw_field_without_figure()
{
    clear_screen();
    drawPic(screen, 0, 0, SCREEN_W, FIELD_TOP, top, 0, 0, SCREEN_W, FIELD_TOP);
    draw_map(screen);
    show_text();
}

void write_field_state(FILE* f, const char* label)
{
    std::fprintf(f, "%s_figure %d %d\n%s_holes", label, px, py, label);
    for (int row = 1; row <= 12; ++row) {
        for (int col = 1; col <= 20; ++col) {
            if (Map[row][col].kind == KIND_HOLE) {
                std::fprintf(f, " %d,%d", col * CELL - CELL, row * CELL + 32);
            }
        }
    }
    std::fprintf(f, "\n");
}

const char* key_of_move(char move)
{
    switch (move) {
    case 'U': return "Up";
    case 'D': return "Down";
    case 'L': return "Left";
    default: return "Right";
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_frames OUTDIR\n");
        return 2;
    }
    outdir = argv[1];
    harness_start();

    // The start screen's two pages, each left with Return.
    const int notice = script_frame() + SETTLE_FRAMES;
    const int logo = notice + 1 + SETTLE_FRAMES;
    script_on_flip([&](int frame) {
        if (frame == notice) {
            save_page("notice");
        } else if (frame == logo) {
            save_page("logo");
        }
    });
    script_press(notice + 1, BTN_START);
    script_press(logo + 1, BTN_START);
    start_screen();
    script_on_flip(nullptr);

    // A new game as the main loop starts it: menu (START), difficulty (EASY held).
    curr_map = 1;
    std::string pages = "notice logo";
    if (page_of("menu", menu, false)) {
        pages += " menu";
    }
    if (page_of("easy", difficult, true)) {
        pages += " easy";
    }
    new_game();
    init_maps(curr_map);

    // The level-start banner, then the field before and after the first move.
    attempt_reset();
    page_of("banner", [] { aktion(OUTCOME_START); }, false);
    pages += " banner";
    FILE* info = std::fopen((outdir + "/level.txt").c_str(), "w");
    if (info == nullptr) {
        return 1;
    }
    const char move = levels[curr_map - 1].solution[0];
    std::fprintf(info, "pages %s\nmove %s\n", pages.c_str(), key_of_move(move));
    draw_field_without_figure();
    save_page("level_before");
    write_field_state(info, "before");
    play_step(pad_of_move(move));
    for (int frame = 0; move_state != IDLE && frame < 100; ++frame) {
        play_step(0);
    }
    draw_field_without_figure();
    save_page("level_after");
    write_field_state(info, "after");
    std::fclose(info);
    harness_stop();
    return move_state == IDLE ? 0 : 1;
}
