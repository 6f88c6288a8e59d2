// Draws every screen of the game through the real code on a headless display
// and writes each one as a PNG file, for reviewing the layouts.
// Usage: pelk_screenshots [folder]   (default "screenshots")
//        pelk_screenshots --levels folder   every level as play starts, level-NN.png,
//                                           and its stored route played, route-NN.png
#include "harness.h"
#include "moves.h"
#include "png.h"

#include "base/display.h"
#include "base/field.h"
#include "game/engine.h"
#include "game/screens.h"
#include "gp2x.h"
#include "main/frontend.h"
#include "main/game.h"
#include "map_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string folder = "screenshots";
int failures = 0;

// Writes the screen; the name is listed once, however often it is rewritten.
void save(const std::string& name)
{
    static std::string last;
    const std::string path = folder + "/" + name + ".png";
    if (png_write_surface(path, screen)) {
        if (path != last) {
            std::printf("%s\n", path.c_str());
            last = path;
        }
    } else {
        std::fprintf(stderr, "pelk_screenshots: cannot write %s\n", path.c_str());
        ++failures;
    }
}

// Runs one screen from a fresh script; after flip `at` the screen is saved and
// a quit request ends it. With `at` 0 every flip is saved and the screen ends
// by itself, so the file holds its last frame.
void shoot(const std::string& name, int at, const std::function<void()>& prepare,
           const std::function<void()>& run)
{
    script_reset();
    quit_pelk = 0;
    prepare();
    script_on_flip([&](int frame) {
        if (at == 0 || frame == at) {
            save(name);
        }
        if (frame == at) {
            script_quit(frame);
        }
    });
    run();
    script_on_flip(nullptr);
    quit_pelk = 0;
}

void new_attempt(int level, int difficulty)
{
    curr_map = level;
    diff = difficulty;
    new_game();
    init_maps(level);
}

// The engine with the level-start banner confirmed at frame 1, saved at frame `at`.
void shoot_play(const std::string& name, int level, int difficulty, size_t moves, int at)
{
    script_reset();
    quit_pelk = 0;
    new_attempt(level, difficulty);
    script_press(1, BTN_START);
    // Each of the first `moves` moves of the stored solution is held until the engine begins it.
    replay_moves(std::string(levels[level - 1].solution).substr(0, moves));
    add_flip_hook([&](int frame) {
        if (frame == at) {
            save(name);
            script_quit(frame);
        }
    });
    engine();
    clear_flip_hooks();
    quit_pelk = 0;
}

// The stored route of a level as an animated PNG: the play screen each time
// the figure has come to rest on another cell.
void shoot_route(const std::string& name, int level)
{
    constexpr int MOVE_SHOWN_MS = 160;
    constexpr int ROUTE_FRAME_LIMIT = 20000;  // far beyond the longest route at the engine's pace
    script_reset();
    quit_pelk = 0;
    new_attempt(level, 1);
    script_press(1, BTN_START);
    replay_moves(levels[level - 1].solution);
    // Long routes show every second or third rest, to keep the file small.
    constexpr size_t MOST_FRAMES = 150;
    const size_t every = (std::strlen(levels[level - 1].solution) + MOST_FRAMES - 1) / MOST_FRAMES;
    size_t rests = 0;
    std::vector<std::vector<uint8_t>> frames;
    int shown_col = -1;
    int shown_row = -1;
    add_flip_hook([&](int frame) {
        // The level-done screen waits for a confirm: the route ends there.
        if (MapData.tiles_left == 0 || frame > ROUTE_FRAME_LIMIT) {
            script_quit(frame);
            return;
        }
        if (move_state == IDLE && (fig_col != shown_col || fig_row != shown_row)) {
            if (rests++ % every == 0) {
                frames.push_back(surface_rgb(screen));
            }
            shown_col = fig_col;
            shown_row = fig_row;
        }
    });
    engine();
    clear_flip_hooks();
    quit_pelk = 0;
    const std::string path = folder + "/" + name + ".png";
    if (png_write_animation(path, screen->w, screen->h, frames, MOVE_SHOWN_MS)) {
        std::printf("%s\n", path.c_str());
    } else {
        std::fprintf(stderr, "pelk_screenshots: cannot write %s\n", path.c_str());
        ++failures;
    }
}

}  // namespace

// Each level on its first play frame, easy tiles, for the level guide.
void shoot_levels()
{
    constexpr int FIRST_PLAY_FRAME = 45;  // the banner, confirmed at frame 1, has gone
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        char name[16];
        std::snprintf(name, sizeof name, "level-%02d", level);
        shoot_play(name, level, 1, 0, FIRST_PLAY_FRAME);
    }
    // After all the pictures, so that theirs draw the same backgrounds as ever.
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        char name[16];
        std::snprintf(name, sizeof name, "route-%02d", level);
        shoot_route(name, level);
    }
}

int main(int argc, char* argv[])
{
    const bool levels_only = argc > 2 && std::string(argv[1]) == "--levels";
    if (argc > 1) {
        folder = argv[levels_only ? 2 : 1];
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    harness_start();
    if (levels_only) {
        shoot_levels();
        harness_stop();
        return failures == 0 ? 0 : 1;
    }

    const auto nothing = [] {};
    shoot("01-notice", 1, nothing, start_screen);
    shoot("02-logo", 3, [] { script_press(1, BTN_START); }, start_screen);
    shoot("03-menu", 1, nothing, menu);
    shoot("04-password-accepted", 0,
          [] {
              curr_map = 1;
              // Typed from the entry's second frame: a key held as it opens is not a press.
              const Typing typing = typing_masks(pw[4], SHORTER_WAY);
              hold_each(1, typing.masks, static_cast<size_t>(typing.count));
              script_press(typing.count + 1, BTN_START);
          },
          enter_pw);
    shoot("05-password-wrong", 0, [] { script_press(2, BTN_START); }, enter_pw);
    shoot("06-difficulty", 2, [] { script_hold(0, 0, PAD_DOWN); }, difficult);
    shoot("07-credits", 1, nothing, credits);
    shoot("08-greetings", 12, [] { script_hold(0, 9, PAD_DOWN); }, greetings);
    shoot("09-level-start", 1, [] { new_attempt(5, 1); }, engine);
    shoot_play("10-play-easy", 1, 1, 6, 45);
    shoot_play("11-play-difficult", 1, 2, 6, 45);
    shoot("12-pause", 8,
          [] {
              new_attempt(5, 1);
              script_press(1, BTN_START);
              script_press(5, BTN_START);
          },
          engine);
    shoot("13-fall", 1,
          [] {
              new_attempt(5, 1);
              Player.lives = 2;
              Player.lost_life = 1;
          },
          [] { aktion(OUTCOME_FELL); });
    shoot("14-game-over", 1,
          [] {
              new_attempt(5, 1);
              Player.lives = 0;
              end_game = 1;
          },
          [] { aktion(OUTCOME_GAME_OVER); });
    shoot("15-completion", 1,
          [] {
              new_attempt(LEVEL_COUNT, 1);
              Player.score = 4321;
          },
          [] { aktion(OUTCOME_DONE); });

    harness_stop();
    return failures == 0 ? 0 : 1;
}
