// The README's controls table (which the manual page is written from)
// against the desktop's own key table: every key it names does in the game
// what its row says.
#include "desktop_input.h"
#include "gp2x.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shares the int lists with console button numbers. Being negative, it can't equal a button, and
// it differs from the -1 that control_of gives for a key with neither effect.
constexpr int FULLSCREEN = -3;

struct Key {
    SDLKey sym;
    SDLMod mod;
};

// The names the table uses for keys, as SDL's keys.
const std::map<std::string, std::vector<Key>> KEY_NAMES = {
    {"arrow keys", {{SDLK_UP, KMOD_NONE}, {SDLK_LEFT, KMOD_NONE}, {SDLK_DOWN, KMOD_NONE}, {SDLK_RIGHT, KMOD_NONE}}},
    {"keypad 8 4 2 6", {{SDLK_KP8, KMOD_NONE}, {SDLK_KP4, KMOD_NONE}, {SDLK_KP2, KMOD_NONE}, {SDLK_KP6, KMOD_NONE}}},
    {"keypad 7 9 1 3", {{SDLK_KP7, KMOD_NONE}, {SDLK_KP9, KMOD_NONE}, {SDLK_KP1, KMOD_NONE}, {SDLK_KP3, KMOD_NONE}}},
    {"Return", {{SDLK_RETURN, KMOD_NONE}}},
    {"keypad Enter", {{SDLK_KP_ENTER, KMOD_NONE}}},
    {"Space", {{SDLK_SPACE, KMOD_NONE}}},
    {"Left Ctrl", {{SDLK_LCTRL, KMOD_NONE}}},
    {"Escape", {{SDLK_ESCAPE, KMOD_NONE}}},
    {"F11", {{SDLK_F11, KMOD_NONE}}},
    {"Alt+Return", {{SDLK_RETURN, KMOD_LALT}}},
};

// What a row's "does" cell begins with, for the controls its keys press
// (in the order of the keys).
const struct {
    // Compared as a whole list, so order and length count: "arrow keys" are listed up, left, down,
    // right and must give BTN_UP, 2, BTN_DOWN, 6.
    std::vector<int> controls;
    const char* does;
} MEANINGS[] = {
    {{BTN_UP, 2, BTN_DOWN, 6}, "move"},
    {{1, 7, 3, 5}, "a diagonal moves sideways"},
    {{BTN_START}, "confirm; pause and resume"},
    {{BTN_CONFIRM}, "confirm, like Return"},
    {{BTN_EXIT}, "leave the game from the title menu"},
    {{FULLSCREEN}, "window or fullscreen"},
};

struct Row {
    std::string keys, does;
};

// Reads only between the two marker lines. A README that can't be opened gives no rows, which the
// test reports as a missing table.
std::vector<Row> readme_rows()
{
    std::ifstream in(PELK_README);
    std::string line;
    bool inside = false;
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        if (line.find("controls: begin") != std::string::npos) {
            inside = true;
        } else if (line.find("controls: end") != std::string::npos) {
            break;
        } else if (inside && line.rfind("| ", 0) == 0) {
            std::vector<std::string> cells;
            // Dropping the leading bar avoids an empty first cell: "| a | b | c |" splits into
            // exactly three, as the closing bar starts no fourth.
            std::stringstream s(line.substr(1));
            std::string cell;
            while (std::getline(s, cell, '|')) {
                cells.push_back(cell.substr(cell.find_first_not_of(' '), cell.find_last_not_of(' ') -
                                                                             cell.find_first_not_of(' ') + 1));
            }
            // The heading row is skipped by its first cell. The middle cell is never checked
            // against the game.
            if (cells.size() == 3 && cells[0] != "key") {
                rows.push_back({cells[0], cells[2]});
            }
        }
    }
    return rows;
}

// The console control a key press becomes, or FULLSCREEN once it is let go.
int control_of(Key k)
{
    // Forgets the previous key, whose latched press or pending fullscreen toggle could otherwise
    // affect this one.
    input_reset();
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k.sym;
    e.key.keysym.mod = k.mod;
    // A key that is no control also passes, but stays a key event, so the type must be checked
    // too.
    if (input_translate(&e) == INPUT_PASS && e.type == SDL_JOYBUTTONDOWN) {
        return e.jbutton.button;
    }
    // Fullscreen keys act on release, so the same key is now let go.
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return input_translate(&e) == INPUT_TOGGLE_FULLSCREEN ? FULLSCREEN : -1;
}

}  // namespace

TEST(ControlsTable, EveryKeyTheReadmeNamesDoesWhatItsRowSays)
{
    const std::vector<Row> rows = readme_rows();
    ASSERT_FALSE(rows.empty()) << PELK_README << " has no controls table";
    for (const Row& row : rows) {
        std::stringstream names(row.keys);
        std::string name;
        while (std::getline(names, name, ',')) {
            name = name.substr(name.find_first_not_of(' '));
            const auto known = KEY_NAMES.find(name);
            // Ends the test here on an unknown name, before known is dereferenced below.
            ASSERT_NE(known, KEY_NAMES.end()) << "the table names a key this test does not know: " << name;
            std::vector<int> controls;
            for (Key k : known->second) {
                controls.push_back(control_of(k));
            }
            bool matched = false;
            for (const auto& m : MEANINGS) {
                if (m.controls == controls) {
                    matched = true;
                    // Searching back from position 0 tests for a prefix, so a row may say more
                    // after the expected words.
                    EXPECT_EQ(row.does.rfind(m.does, 0), 0u) << name << ": the game makes it \"" << m.does
                                                            << "\", the table says \"" << row.does << "\"";
                }
            }
            // Without this, a key whose controls fit no meaning would pass with its row unchecked.
            EXPECT_TRUE(matched) << name << " presses controls no row of the table means";
        }
    }
    // Leaves no latched press from the last key for later tests.
    input_reset();
}
