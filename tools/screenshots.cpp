// Draws every screen of the game through the real code on a headless display
// and writes each one as a PNG file, for reviewing the layouts.
// Usage: pelk_screenshots [folder]   (default "screenshots")
#include "png.h"
#include "scripted.h"

#include "game/engine.h"
#include "game/field.h"
#include "game/screens.h"
#include "gp2x.h"
#include "main/frontend.h"
#include "main/game.h"
#include "map_data.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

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

// Holds the pad that types a four-letter word from "AAAA", one change a
// frame from frame 0 on; returns the first free frame.
int type_word(const char* word)
{
    int f = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            script_hold(f, f, PAD_RIGHT);
            ++f;
        }
        const int steps = word[i] - 'A';
        const uint32_t mask = steps <= 13 ? PAD_DOWN : PAD_UP;
        for (int k = 0; k < (steps <= 13 ? steps : 26 - steps); ++k) {
            script_hold(f, f, mask);
            ++f;
        }
    }
    return f;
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
    // From frame 2 on, each move of the stored solution is held until the
    // engine begins it, and let go while the figure slides.
    const char* solution = levels[level - 1].solution;
    size_t next = 0;
    bool moving = false;
    script_set_pad(0);
    script_on_flip([&](int frame) {
        if (frame >= 2) {
            if (move_state != IDLE && !moving) {
                ++next;
            }
            moving = move_state != IDLE;
            // Each move is a new press: let go while the figure slides.
            const bool held = !moving && next < moves && solution[next] != '\0';
            script_set_pad(held ? pad_of_dir(dir_of_letter(solution[next])) : 0);
        }
        if (frame == at) {
            save(name);
            script_quit(frame);
        }
    });
    engine();
    script_on_flip(nullptr);
    quit_pelk = 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 1) {
        folder = argv[1];
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    script_reset();
    startup();

    const auto nothing = [] {};
    shoot("01-notice", 1, nothing, start_screen);
    shoot("02-logo", 3, [] { script_press(1, BTN_START); }, start_screen);
    shoot("03-menu", 1, nothing, menu);
    shoot("04-password-accepted", 0,
          [] {
              curr_map = 1;
              script_press(type_word(pw[4]), BTN_START);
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

    freestuff();
    return failures == 0 ? 0 : 1;
}
