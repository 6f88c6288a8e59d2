/*
 * Runs the screens before play: the notice and logo, the title menu, the difficulty choice, the
 * password entry, and the credits with the greetings list. Each screen is a blocking loop that
 * polls, draws and flips; the menu calls the password entry and the credits from inside its own
 * event loop. Results go out through globals: curr_map from an accepted password, diff from the
 * difficulty choice, and quit_pelk, which makes each loop return in turn. Confirms mostly arrive
 * as button events, while held directions are read from the pad and paced by key_repeat in the
 * password entry and the greetings.
 */
#include "frontend.h"

#include "../base/display.h"
#include "../base/field.h"
#include "../game/engine.h"
#include "../map_data.h"
#include "../render/render.h"
#include "game.h"
#include "gp2x.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

const char greet_names[GREET_COUNT][GREET_SLOT] = {
#include "greetings.inc"
};

namespace {

// Items are numbered from 1 without gaps, because draw_cursor computes the row from the number and
// the menu steps through them by adding or subtracting 1.
constexpr int ITEM_START = 1;     // title menu items, top to bottom
constexpr int ITEM_PASSWORD = 2;
constexpr int ITEM_CREDITS = 3;
constexpr int ITEM_EASY = 1;      // difficulty items; also the values of diff
constexpr int ITEM_DIFFICULT = 2;

constexpr int ITEM_X = 60;        // menu and difficulty texts
constexpr int CURSOR_X = 42;      // 18 left of the item
constexpr int CURSOR_RISE = 8;    // the dot glyph sits low in its cell
constexpr int MENU_FIRST_Y = 124;
constexpr int DIFF_FIRST_Y = 142;
constexpr int ITEM_STEP = 32;
constexpr int FOOTER_X = 40;
constexpr int FOOTER_Y = 220;

constexpr int PW_LETTERS = 4;
constexpr int PW_ENTRY_X = 130;
constexpr int PW_ENTRY_Y = 160;
constexpr int PW_MARKER_Y = 170;  // the dot lands just below the letter
constexpr int PW_NONE = 0;        // password results
constexpr int PW_ACCEPTED = 1;
constexpr int PW_WRONG = 2;

constexpr int GREET_NAME_X = 55;
constexpr int GREET_FIRST_Y = 52;
constexpr int GREET_STEP = 24;

// Up or Down only count when neither Left nor Right is held.
bool sideways(uint32_t pad)
{
    return (pad & (PAD_LEFT | PAD_RIGHT)) != 0;
}

void draw_backdrop()
{
    drawPic(screen, 0, 0, SCREEN_W, SCREEN_H, pelkmenu, 0, 0, SCREEN_W, SCREEN_H);
}

void draw_footer()
{
    put_text1(screen, FOOTER_X, FOOTER_Y, "A GAME BY VARN, MILSAN AND LU4~");
}

void draw_cursor(int first_y, int selected)
{
    // Item 2 of the title menu gives 124 + 32 - 8 = 148, with its text at 156.
    put_text(screen, CURSOR_X, first_y + ITEM_STEP * (selected - 1) - CURSOR_RISE, ".");
}

// Every line ends in '~', the blank one included, like all the other strings passed to put_text1
// here.
const struct {
    int x, y;
    const char* text;
} NOTICE[] = {
    {14, 100, "THIS GAME IS FREEWARE AND COMES WITH~"},
    {43, 110, "NO WARRANTY OF ANY KIND. ALSO~"},
    {14, 120, "ANY COMMERCIAL USE OR SELLING IT FOR~"},
    {8, 130, "PROFIT IS STRICTLY PROHIBITED, WITHOUT~"},
    {10, 140, "WRITTEN PERMISSION BY ITS RIGHTHOLDERS~"},
    {10, 150, "~"},
    {75, 160, "WWW.PELK-GAME.EXAMPLE~"},
};

}  // namespace

// On a confirm the current loop still draws and flips once more before it ends; on a quit it
// returns before drawing.
void start_screen()
{
    bool confirmed = false;
    while (!confirmed) {
        poll_confirm(confirmed);
        if (quit_pelk) {
            return;
        }
        clear_screen();
        for (const auto& line : NOTICE) {
            put_text1(screen, line.x, line.y, line.text);
        }
        SDL_Flip(screen);
        SDL_Delay(START_DELAY_MS);
    }
    // Reset so that the logo waits for a press of its own; presses queued together on the notice
    // were all drained as one.
    confirmed = false;
    while (!confirmed) {
        poll_confirm(confirmed);
        if (quit_pelk) {
            return;
        }
        drawPic(screen, 0, 0, SCREEN_W, SCREEN_H, orvlogo, 0, 0, SCREEN_W, SCREEN_H);
        SDL_Flip(screen);
        SDL_Delay(START_DELAY_MS);
    }
}

// Returns when START is confirmed or on a quit. The selection is local to the call, so it survives
// a visit to the password entry or the credits but starts at START the next time.
void menu()
{
    int selected = ITEM_START;
    bool start = false;
    for (;;) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                quit_pelk = 1;
            }
            if (event.type != SDL_JOYBUTTONDOWN) {
                continue;
            }
            const int button = event.jbutton.button;
            if (button == BTN_UP) {
                // The selection wraps at both ends: Up from item 1 goes to 3, and Down from 3 goes
                // to 1.
                selected = selected == ITEM_START ? ITEM_CREDITS : selected - 1;
            } else if (button == BTN_DOWN) {
                selected = selected == ITEM_CREDITS ? ITEM_START : selected + 1;
            } else if (is_confirm(button)) {
                if (selected == ITEM_START) {
                    start = true;
                } else if (selected == ITEM_PASSWORD) {
                    // The entry only sets curr_map; the player comes back here and still has to
                    // choose START.
                    enter_pw();
                } else {
                    credits();
                }
            } else if (button == BTN_EXIT) {
                freestuff();
                gp2x_deinit();
                // Only reached when the console's menu could not be started:
                // the pictures are gone, so leave without drawing and let
                // every loop above end as on a quit request.
                quit_pelk = 1;
                return;
            }
        }
        // Also catches a quit made inside the password entry or the credits, which return here
        // with the flag set.
        if (quit_pelk) {
            return;
        }
        draw_backdrop();
        put_text(screen, ITEM_X, MENU_FIRST_Y, "START");
        put_text(screen, ITEM_X, MENU_FIRST_Y + ITEM_STEP, "PASSWORD");
        put_text(screen, ITEM_X, MENU_FIRST_Y + 2 * ITEM_STEP, "CREDITS");
        draw_footer();
        draw_cursor(MENU_FIRST_Y, selected);
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), MENU_FRAME_MS);
        // Tested after the flip, so the menu is shown for one last frame before play begins.
        if (start) {
            return;
        }
    }
}

// Works on the state of the pad, and the events are drained just to find a quit request. Unlike
// the title menu, the selection stops at both ends, so a direction held over several frames rests
// on the last item. A quit leaves diff unchanged.
void difficult()
{
    int selected = ITEM_EASY;
    bool chosen = false;
    // The confirm that chose START is often still held here: a confirm
    // button counts only once it has been seen let go on this screen.
    uint32_t released = 0;
    while (!chosen) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                quit_pelk = 1;
            }
        }
        if (quit_pelk) {
            return;
        }
        const uint32_t pad = gp2x_joystick_read();
        draw_backdrop();
        put_text(screen, ITEM_X, DIFF_FIRST_Y, "EASY");
        put_text(screen, ITEM_X, DIFF_FIRST_Y + ITEM_STEP, "DIFFICULT");
        draw_footer();
        draw_cursor(DIFF_FIRST_Y, selected);
        // Collects the confirm buttons seen up so far. With Start held on entry only button 13 is
        // collected, so Start does nothing; one frame with Start up adds it, and its next press
        // counts.
        released |= ~pad & (PAD_START | PAD_BUTTON_13);
        if (pad & released) {
            diff = selected;
            chosen = true;
        } else if ((pad & PAD_UP) && !sideways(pad)) {
            if (selected > ITEM_EASY) {
                --selected;
            }
        } else if ((pad & PAD_DOWN) && !sideways(pad)) {
            if (selected < ITEM_DIFFICULT) {
                ++selected;
            }
        }
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), MENU_FRAME_MS);
    }
}

namespace {

// The whole table is scanned: a match anywhere wins, a miss keeps curr_map.
void test_password(const char* entry, int& result)
{
    for (int i = 0; i < maxmap; ++i) {
        // Keeps the rows after a match from turning the result back to wrong. A match at index 4
        // sets curr_map to 5 and the result stays accepted to the end of the table.
        if (result != PW_ACCEPTED) {
            result = PW_WRONG;
        }
        if (std::strncmp(entry, pw[i], PW_LEN) == 0) {
            curr_map = i + 1;
            result = PW_ACCEPTED;
        }
    }
}

void draw_password_entry(const char* entry, int cursor, int result)
{
    draw_backdrop();
    put_text(screen, 50, 130, "ENTER PASSWORD");
    put_text(screen, PW_ENTRY_X, PW_ENTRY_Y, entry);
    // Pads the dot to four characters, one per letter: cursor 1 gives one space, the dot and two
    // spaces. The text must be drawn before the level line below fills tmp_string again.
    std::snprintf(tmp_string, sizeof tmp_string, "%*s.%*s", cursor, "", PW_LETTERS - 1 - cursor, "");
    put_text(screen, PW_ENTRY_X, PW_MARKER_Y, tmp_string);
    if (result == PW_ACCEPTED) {
        std::snprintf(tmp_string, sizeof tmp_string, "LEVEL %d", curr_map);
        put_text(screen, 105, 200, tmp_string);
    } else if (result == PW_WRONG) {
        put_text(screen, 50, 200, "WRONG PASSWORD");
    }
}

// The entry's key: the first of Left, Right, Up and Down that holds, as it acts.
uint32_t password_key(uint32_t pad)
{
    for (const uint32_t key : {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN}) {
        if (pad & key) {
            return key;
        }
    }
    return 0;
}

}  // namespace

// The direction the entry is repeating, 0 for none, and the tick its delay counts from; key_repeat
// updates both.
uint32_t pw_key = 0;
uint32_t pw_key_since = 0;
// Directions pressed through events since the last frame, kept apart from the pad so that a tap
// shorter than a frame still counts.
uint32_t pw_pressed = 0;

// Returns the key on a new press, then 0 until the delay has passed, then the key on every call,
// so the caller's frame time sets the repeat speed. A press at tick 1000 acts at once, is quiet at
// 1100 and repeats from 1320 on. The caller owns held and since, which gives each screen its own
// repeat state.
uint32_t key_repeat(uint32_t key, bool pressed, uint32_t ticks, uint32_t& held, uint32_t& since)
{
    if (key == 0) {
        held = 0;
        return 0;
    }
    // The pressed flag catches a key let go and pressed again between two reads, which would
    // otherwise look held and wait for the delay.
    if (key != held || pressed) {
        held = key;
        since = ticks;
        return key;
    }
    return ticks_since(since, ticks) >= static_cast<int32_t>(REPEAT_DELAY_MS) ? key : 0;
}

// Merges the pad with this frame's presses, so an Up tapped and released before the read still
// moves the letter once. Only a press of the chosen key restarts its delay: with Left held, a new
// Up press leaves Left repeating as before.
uint32_t password_repeat(uint32_t pad, uint32_t pressed, uint32_t ticks)
{
    const uint32_t key = password_key(pad | pressed);
    return key_repeat(key, (pressed & key) != 0, ticks, pw_key, pw_key_since);
}

namespace {

// At most one change per frame: Left, Right, Up, Down, first that holds.
void edit_password(uint32_t pad, char* entry, int& cursor)
{
    // The cursor stops at letters 0 and 3, whereas the letters wrap around.
    if (pad & PAD_LEFT) {
        if (cursor > 0) {
            --cursor;
        }
    } else if (pad & PAD_RIGHT) {
        if (cursor < PW_LETTERS - 1) {
            ++cursor;
        }
    } else if (pad & PAD_UP) {
        // Up goes back through the alphabet: C becomes B, and A becomes Z.
        entry[cursor] = entry[cursor] == 'A' ? 'Z' : entry[cursor] - 1;
    } else if (pad & PAD_DOWN) {
        entry[cursor] = entry[cursor] == 'Z' ? 'A' : entry[cursor] + 1;
    }
}

}  // namespace

void enter_pw()
{
    // Four letters and the terminator, which the drawing code relies on. Edits keep each letter
    // within A to Z.
    char entry[PW_LETTERS + 1] = "AAAA";
    int cursor = 0;
    int result = PW_NONE;
    // A key still held (or latched) from the menu as the entry opens is not a
    // press of its own: the menu took it. Held on, it repeats after the delay.
    pw_key = password_key(gp2x_joystick_read());
    pw_key_since = SDL_GetTicks();
    for (;;) {
        // Cleared every frame, or one press would count as new again and again and skip the repeat
        // delay.
        pw_pressed = 0;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN && is_confirm(event.jbutton.button)) {
                // Tests the letters as last drawn, because edits are applied only after the events
                // have been drained.
                test_password(entry, result);
            } else if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button < DIRECTION_BUTTONS) {
                // Turns the button number into its pad bit, so button 2 gives 4. The range check
                // keeps other buttons out of the direction bits.
                pw_pressed |= pad_fold_diagonal(1u << event.jbutton.button);
            } else if (event.type == SDL_QUIT) {
                quit_pelk = 1;
            }
        }
        if (quit_pelk) {
            return;
        }
        draw_password_entry(entry, cursor, result);
        edit_password(password_repeat(gp2x_joystick_read(), pw_pressed, SDL_GetTicks()), entry, cursor);
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), MENU_FRAME_MS);
        // Either result closes the entry once it has been shown for PW_RESULT_MS. After a wrong
        // password the player opens the entry again from the menu and starts from AAAA. Events
        // arriving during the delay stay queued for the caller.
        if (result != PW_NONE) {
            draw_password_entry(entry, cursor, result);
            SDL_Flip(screen);
            SDL_Delay(PW_RESULT_MS);
            return;
        }
    }
}

void credits()
{
    bool finished = false;
    while (!finished) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN && is_confirm(event.jbutton.button)) {
                greetings();
                // Set after the greetings return, so one confirm there closes both screens and
                // leads back to the menu.
                finished = true;
            } else if (event.type == SDL_QUIT) {
                finished = true;
                quit_pelk = 1;
            }
        }
        if (quit_pelk) {
            return;
        }
        clear_screen();
        put_text(screen, 90, 40, "CREDITS!");
        put_text(screen, 50, 88, "CODE:   VARN");
        put_text(screen, 50, 112, "DESIGN: MILSAN");
        put_text(screen, 50, 136, "MUSIC:  LU4");
        SDL_Flip(screen);
        SDL_Delay(START_DELAY_MS);
    }
}

uint32_t greet_key = 0;
uint32_t greet_key_since = 0;

void greetings()
{
    int first = 0;
    bool finished = false;
    // With no key on record, a direction already held on entry acts as a new press on the first
    // frame, unlike in enter_pw.
    greet_key = 0;
    while (!finished) {
        poll_confirm(finished);
        if (quit_pelk) {
            return;
        }
        const uint32_t pad = gp2x_joystick_read();
        clear_screen();
        put_text(screen, 90, 10, "GREETINGS!");
        for (int k = 0; k < GREET_VISIBLE; ++k) {
            // first stays between 0 and GREET_LAST_TOP, so the last row read is GREET_LAST_TOP +
            // GREET_VISIBLE - 1, which must stay below GREET_COUNT.
            put_text(screen, GREET_NAME_X, GREET_FIRST_Y + GREET_STEP * k, greet_names[first + k]);
        }
        put_text1(screen, 70, 212, "GREETINGS IN NO ORDER!~");
        put_text1(screen, 60, 220, "USE UP AND DOWN TO SCROLL!~");
        // One name a press; held, the list runs on after the repeat delay.
        const uint32_t way = (pad & PAD_UP) && !sideways(pad)     ? PAD_UP
                             : (pad & PAD_DOWN) && !sideways(pad) ? PAD_DOWN
                                                                  : 0;
        // No press events are passed in, so a second tap counts only if a read in between saw the
        // direction released.
        const uint32_t key = key_repeat(way, false, SDL_GetTicks(), greet_key, greet_key_since);
        if (key == PAD_UP) {
            if (first > 0) {
                --first;
            }
        } else if (key == PAD_DOWN) {
            if (first < GREET_LAST_TOP) {
                ++first;
            }
        }
        SDL_Flip(screen);
        wait_since(SDL_GetTicks(), GREET_FRAME_MS);
    }
}
