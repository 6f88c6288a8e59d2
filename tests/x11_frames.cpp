// Reference frames for the test in a real X server: runs the game's own
// screens headless (scripted machine, dummy display) the way the X test
// drives the real program, and writes each page as the 8-bit RGB the desktop
// layer shows, plus the field of level 1 (DIFFICULT) after each of the
// moves the test makes.
//   x11_frames OUTDIR
// Writes OUTDIR/<page>.ppm for notice, logo, menu, password (AAAA),
// password_b (BAAA, after one press of Down), easy, difficult, banner
// (level.txt lists those the screens drew), OUTDIR/field_<moves>.ppm for
// every start of the moves LEVEL_MOVES ("start" for none), and
// OUTDIR/level.txt with each field's figure and holes.
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/game/screens.h"
#include "../src/main/frontend.h"
#include "../src/main/game.h"
#include "../src/map_data.h"
#include "../src/render/render.h"
#include "gp2x.h"
#include "moves.h"

#include <cstdio>
#include <cstring>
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

// Saves the page shown at each of the frames under its name, until cleared.
void save_pages_at(const std::map<int, std::string>& shots)
{
    script_on_flip([shots](int frame) {
        const auto at = shots.find(frame);
        if (at != shots.end()) {
            save_page(at->second);
        }
    });
}

// Runs one screen and confirms it with Start (pressed, or held for screens
// that read the pad mask); saves the page as `name`. False when the screen
// drew nothing.
bool page_of(const std::string& name, void (*run)(), bool by_mask)
{
    const int shot = script_frame() + SETTLE_FRAMES;
    save_pages_at({{shot, name}});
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

// The X test's moves on level 1: up and back down to the solid start, then
// left over four single tiles to the solid one beyond them.
constexpr char LEVEL_MOVES[] = "UDLLLLL";

void write_field_state(FILE* f, const std::string& label)
{
    std::fprintf(f, "field %s %d %d", label.c_str(), px, py);
    for (int row = 1; row <= 12; ++row) {
        for (int col = 1; col <= 20; ++col) {
            if (Map[row][col].kind == KIND_HOLE) {
                std::fprintf(f, " %d,%d", col * CELL - CELL, row * CELL + 32);
            }
        }
    }
    std::fprintf(f, "\n");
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
    save_pages_at({{notice, "notice"}, {logo, "logo"}});
    script_press(notice + 1, BTN_START);
    script_press(logo + 1, BTN_START);
    start_screen();
    script_on_flip(nullptr);

    // The password entry as it opens and after one press of Down; a confirm
    // then refuses the word and the entry closes.
    std::string pages = "notice logo";
    const int entry = script_frame() + SETTLE_FRAMES;
    const int stepped = entry + 1 + SETTLE_FRAMES;
    save_pages_at({{entry, "password"}, {stepped, "password_b"}});
    script_press(entry + 1, BTN_DOWN);
    script_hold(entry + 1, entry + 1, PAD_DOWN);
    script_press(stepped + 1, BTN_START);
    enter_pw();
    script_on_flip(nullptr);
    if (script_frame() > stepped) {
        pages += " password password_b";
    }

    // A new game as the main loop starts it: menu (START), then the
    // difficulty choice as it opens (EASY) and after Down (DIFFICULT), chosen.
    curr_map = 1;
    if (page_of("menu", menu, false)) {
        pages += " menu";
    }
    const int easy = script_frame() + SETTLE_FRAMES;
    const int hard = easy + 1 + SETTLE_FRAMES;
    save_pages_at({{easy, "easy"}, {hard, "difficult"}});
    script_hold(easy + 1, easy + 1, PAD_DOWN);
    script_hold(hard + 1, hard + 1, PAD_START);
    difficult();
    script_on_flip(nullptr);
    if (script_frame() > hard) {
        pages += " easy difficult";
    }
    new_game();
    init_maps(curr_map);

    // The level-start banner, then the field after each start of the moves.
    attempt_reset();
    page_of("banner", [] { aktion(OUTCOME_START); }, false);
    pages += " banner";
    FILE* info = std::fopen((outdir + "/level.txt").c_str(), "w");
    if (info == nullptr) {
        return 1;
    }
    std::fprintf(info, "pages %s\ndifficulty %d\n", pages.c_str(), diff);
    bool settled = true;
    for (size_t made = 0; made <= std::strlen(LEVEL_MOVES); ++made) {
        if (made > 0) {
            play_step(pad_of_letter(LEVEL_MOVES[made - 1]));
            for (int frame = 0; move_state != IDLE && frame < 100; ++frame) {
                play_step(0);
            }
            settled = settled && move_state == IDLE;
        }
        const std::string name = made == 0 ? "start" : std::string(LEVEL_MOVES, made);
        draw_field_without_figure();
        save_page("field_" + name);
        write_field_state(info, name);
    }
    std::fclose(info);
    harness_stop();
    return settled ? 0 : 1;
}
