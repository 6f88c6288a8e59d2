// The title menu, difficulty choice, password entry, credits and greetings,
// each driven through the scripted machine and checked on screen against
// frames drawn from the layout tables.
#include "frontend_frames.h"
#include "harness.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/main/frontend.h"
#include "../src/map_data.h"
#include "gp2x.h"
#include "moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

void start()
{
    harness_start();
    install_test_font();
}

void stop()
{
    remove_test_font();
    harness_stop();
}

// Runs a screen, labelling every shown frame, and asks to quit at frame
// quit_at (the screen may return earlier by itself).
std::vector<std::string> watch(void (*screen_fn)(), const Frames& frames, int quit_at)
{
    std::vector<std::string> seen;
    script_on_flip([&](int frame) {
        seen.push_back(screen_label(frames));
        if (frame == quit_at) {
            script_quit(frame);
        }
    });
    screen_fn();
    script_on_flip(nullptr);
    return seen;
}

// Runs a screen (after start()) with the masks held one a frame from frame
// `first`, asks to quit once they are read, and tells whether its last frame
// showed `expected`. Drawing comes before the pad test, so frame n shows
// the masks of frames 0..n-1.
bool ends_showing(void (*screen_fn)(), Frame expected, const std::vector<uint32_t>& masks, int first = 0)
{
    hold_each(first, masks.data(), masks.size());
    Frames frames;
    frames.emplace_back("expected", std::move(expected));
    const auto seen = watch(screen_fn, frames, first + static_cast<int>(masks.size()) + 1);
    return !seen.empty() && seen.back() == "expected";
}

std::vector<uint32_t> repeat(uint32_t mask, int n)
{
    return std::vector<uint32_t>(static_cast<size_t>(n), mask);
}

// n presses of one key, let go for a frame between them.
std::vector<uint32_t> taps(uint32_t mask, int n)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out.push_back(0);
        }
        out.push_back(mask);
    }
    return out;
}

std::vector<uint32_t> joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Frames menu_frames()
{
    Frames f;
    f.emplace_back("START", menu_frame(1));
    f.emplace_back("PASSWORD", menu_frame(2));
    f.emplace_back("CREDITS", menu_frame(3));
    f.emplace_back("pw", password_frame("AAAA", 0, 0));
    f.emplace_back("pw wrong", password_frame("AAAA", 0, -1));
    f.emplace_back("credits", credits_frame());
    f.emplace_back("greetings", greetings_frame(0));
    return f;
}

}  // namespace

TEST(Menu, ReferenceFramesTellTheSelectionsApart)
{
    start();
    // Otherwise every comparison below could pass without a cursor on screen.
    const Frames f = menu_frames();
    for (size_t i = 0; i < f.size(); ++i) {
        for (size_t j = i + 1; j < f.size(); ++j) {
            SDL_BlitSurface(f[i].second.get(), nullptr, screen, nullptr);
            EXPECT_FALSE(screen_equals(f[j].second.get())) << f[i].first << " vs " << f[j].first;
        }
    }
    stop();
}

TEST(Menu, PressesOfOneFrameApplyInOrderAndWrap)
{
    const struct {
        const char* what;
        std::vector<int> presses;  // all in frame 1
        std::vector<std::string> seen;
        bool started;
    } cases[] = {
        {"up from START wraps to CREDITS", {BTN_UP}, {"START", "CREDITS"}, false},
        {"two downs in one frame move two items", {BTN_DOWN, BTN_DOWN}, {"START", "CREDITS"}, false},
        {"down from CREDITS wraps to START", {BTN_DOWN, BTN_DOWN, BTN_DOWN, BTN_DOWN}, {"START", "PASSWORD"}, false},
        {"up twice wraps to PASSWORD", {BTN_UP, BTN_UP}, {"START", "PASSWORD"}, false},
        {"other buttons do nothing", {1, 2, 3, 5, 6, 7, 10, 11, 12, 14, 15}, {"START", "START"}, false},
        {"START shows one more frame, then returns", {BTN_START}, {"START", "START"}, true},
        {"button 13 confirms like Start", {BTN_CONFIRM}, {"START", "START"}, true},
        {"down then confirm opens the password entry", {BTN_DOWN, BTN_START}, {"START", "pw"}, false},
        {"confirm then down starts, last frame shows the moved cursor", {BTN_START, BTN_DOWN},
         {"START", "PASSWORD"}, true},
        {"up then confirm opens the credits", {BTN_UP, BTN_CONFIRM}, {"START", "credits"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const Frames frames = menu_frames();
        for (int b : c.presses) {
            script_press(1, b);
        }
        const auto seen = watch(menu, frames, 2);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(quit_pelk == 0, c.started);
        if (c.started) {
            EXPECT_EQ(script_frame(), 2);
            EXPECT_GE(script_clock(), 2u * MENU_FRAME_MS);  // the last frame waited too
        }
        stop();
    }
}

TEST(Menu, PasswordAndCreditsReturnWithTheirItemStillSelected)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> presses;  // frame, button
        int quit_at;
        std::vector<std::string> seen;
    } cases[] = {
        {"password entry, refused, back on PASSWORD",
         {{1, BTN_DOWN}, {1, BTN_START}, {3, BTN_START}}, 6,
         {"START", "pw", "pw", "pw wrong", "pw wrong", "PASSWORD"}},
        // After the greetings end, the credits show one more frame.
        {"credits and greetings, back on CREDITS",
         {{1, BTN_UP}, {1, BTN_START}, {3, BTN_START}, {5, BTN_CONFIRM}}, 8,
         {"START", "credits", "credits", "greetings", "greetings", "greetings", "credits", "CREDITS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const Frames frames = menu_frames();
        for (const auto& p : c.presses) {
            script_press(p.first, p.second);
        }
        EXPECT_EQ(watch(menu, frames, c.quit_at), c.seen);
        stop();
    }
}

TEST(Menu, ExitButtonFreesEverythingThenLeaves)
{
    harness_start();
    const int deinits = script_deinit_calls();
    script_press(1, BTN_EXIT);
    EXPECT_THROW(menu(), ProgramExit);
    EXPECT_EQ(script_deinit_calls(), deinits + 1);
    EXPECT_EQ(screen, nullptr);   // freestuff ran first
    EXPECT_EQ(pelkmenu, nullptr);
    EXPECT_EQ(script_frame(), 1);
    harness_stop();
}

TEST(Difficulty, PadStepsWithoutWrapAndConfirmsByMask)
{
    const struct {
        const char* what;
        std::vector<uint32_t> masks;  // frame 0 on
        int shown;                    // selection shown after the masks, when not chosen
        int chosen;                   // diff afterwards, 0 when nothing was chosen
    } cases[] = {
        {"down moves to DIFFICULT", {PAD_DOWN}, 2, 0},
        {"down on DIFFICULT stays", {PAD_DOWN, PAD_DOWN}, 2, 0},
        {"up on EASY stays", {PAD_UP}, 1, 0},
        {"up moves back to EASY", {PAD_DOWN, PAD_UP}, 1, 0},
        {"left blocks down", {PAD_DOWN | PAD_LEFT}, 1, 0},
        {"right blocks up", {PAD_DOWN, PAD_UP | PAD_RIGHT}, 2, 0},
        {"a lone diagonal is down and left, so it does not move", {PAD_DOWN_LEFT}, 1, 0},
        {"up and down together move up", {PAD_DOWN, PAD_UP | PAD_DOWN}, 1, 0},
        {"start held from the first frame is the press that opened the screen", repeat(PAD_START, 4), 1, 0},
        {"start let go and pressed again chooses EASY", {PAD_START, 0, PAD_START}, 0, 1},
        {"a held start moves nothing but lets the pad move", {PAD_START, PAD_START | PAD_DOWN}, 2, 0},
        {"button 13 held from the first frame does not choose either", {PAD_BUTTON_13, PAD_BUTTON_13}, 1, 0},
        {"start let go counts although button 13 is still held",
         {PAD_START | PAD_BUTTON_13, PAD_BUTTON_13, PAD_BUTTON_13 | PAD_START}, 0, 1},
        {"button 13 chooses the selection", {PAD_DOWN, PAD_BUTTON_13}, 0, 2},
        {"confirm is tested before the directions", {PAD_DOWN, PAD_START | PAD_UP}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        diff = 0;
        hold_each(0, c.masks.data(), c.masks.size());
        const int n = static_cast<int>(c.masks.size());
        Frames frames;
        frames.emplace_back("EASY", difficulty_frame(1));
        frames.emplace_back("DIFFICULT", difficulty_frame(2));
        // The drawing of frame n shows the selection after frames 0..n-1.
        const auto seen = watch(difficult, frames, n + 1);
        EXPECT_EQ(seen.front(), "EASY");
        if (c.chosen != 0) {
            EXPECT_EQ(diff, c.chosen);
            EXPECT_EQ(script_frame(), n);  // returned after the confirming frame
            EXPECT_EQ(quit_pelk, 0);
        } else {
            EXPECT_EQ(diff, 0);
            EXPECT_EQ(seen.back(), c.shown == 1 ? "EASY" : "DIFFICULT");
        }
        stop();
    }
}

TEST(Difficulty, ConfirmStillHeldFromTheMenuShowsTheChoice)
{
    start();
    diff = 0;
    // Start chooses START at frame 1 and stays held into the difficulty
    // screen (frame 2 on); let go at 9, Down at 10, then a short tap.
    script_press(1, BTN_START);
    script_hold(1, 8, PAD_START);
    script_hold(10, 10, PAD_DOWN);
    script_tap(12, BTN_START);
    Frames frames;
    frames.emplace_back("EASY", difficulty_frame(1));
    frames.emplace_back("DIFFICULT", difficulty_frame(2));
    std::vector<std::string> seen;
    script_on_flip([&](int) { seen.push_back(screen_label(frames)); });
    menu();
    difficult();
    script_on_flip(nullptr);
    EXPECT_EQ(diff, 2);
    EXPECT_EQ(script_frame(), 13);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "EASY"), 9);
    stop();
}

TEST(Difficulty, IgnoresButtonEvents)
{
    start();
    diff = 0;
    const int deinits = script_deinit_calls();
    script_press(0, BTN_START);
    script_press(0, BTN_CONFIRM);
    script_press(0, BTN_EXIT);
    script_quit(3);
    difficult();
    EXPECT_EQ(diff, 0);
    EXPECT_EQ(script_frame(), 3);
    EXPECT_EQ(script_deinit_calls(), deinits);
    stop();
}

TEST(PasswordEntry, LetterAndCursorRules)
{
    const struct {
        const char* what;
        std::vector<uint32_t> masks;
        const char* entry;
        int cursor;
    } cases[] = {
        {"up on A gives Z", {PAD_UP}, "ZAAA", 0},
        {"down steps on", taps(PAD_DOWN, 2), "CAAA", 0},
        {"down on Z gives A", {PAD_UP, PAD_DOWN}, "AAAA", 0},
        {"up on B gives A", {PAD_DOWN, PAD_UP}, "AAAA", 0},
        {"left at the first letter stays", {PAD_LEFT}, "AAAA", 0},
        {"right stops at the last letter", taps(PAD_RIGHT, 5), "AAAA", 3},
        {"the letter under the cursor changes", {PAD_RIGHT, 0, PAD_RIGHT, PAD_DOWN}, "AABA", 2},
        {"left and right together move left", {PAD_RIGHT, 0, PAD_RIGHT, PAD_LEFT | PAD_RIGHT}, "AAAA", 1},
        {"up with left only moves the cursor", {PAD_RIGHT, PAD_UP | PAD_LEFT}, "AAAA", 0},
        {"down with right only moves the cursor", {PAD_DOWN | PAD_RIGHT}, "AAAA", 1},
        {"up and down together step back", {PAD_UP | PAD_DOWN}, "ZAAA", 0},
        {"one change per press", taps(PAD_DOWN, 25), "ZAAA", 0},
        // 60 ms frames: a press, then from 360 ms (past the 320 ms delay) once a frame.
        {"a 300 ms hold changes once", repeat(PAD_DOWN, 6), "BAAA", 0},
        {"a longer hold repeats after the delay", repeat(PAD_DOWN, 8), "DAAA", 0},
        {"a held key that changes is a new press", {PAD_DOWN, PAD_DOWN, PAD_RIGHT, PAD_RIGHT}, "BAAA", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // The entry opens with nothing held; the keys come from its second frame.
        EXPECT_TRUE(ends_showing(enter_pw, password_frame(c.entry, c.cursor, 0), c.masks, 1));
        EXPECT_EQ(quit_pelk, 1);
        stop();
    }
}

// A key the menu took (still held, or latched as a tap) is not a press of the
// entry that opens: it changes nothing until the repeat delay has passed.
TEST(PasswordEntry, AKeyHeldAsTheEntryOpensIsNotAPress)
{
    const struct {
        const char* what;
        std::vector<uint32_t> masks;
        const char* entry;
    } cases[] = {
        {"held over the opening, let go", {PAD_DOWN, PAD_DOWN, 0}, "AAAA"},
        {"held on past the delay", repeat(PAD_DOWN, 8), "CAAA"},
        {"let go and pressed again", {PAD_DOWN, 0, PAD_DOWN}, "BAAA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        EXPECT_TRUE(ends_showing(enter_pw, password_frame(c.entry, 0, 0), c.masks));
        EXPECT_EQ(quit_pelk, 1);
        stop();
    }
}

// A second press that comes while the key still reads as held (a quick
// double tap within one frame) is a press of its own.
TEST(PasswordEntry, APressInsideAHeldStretchCounts)
{
    start();
    script_hold(0, 1, PAD_DOWN);
    script_press(0, BTN_DOWN);
    script_press(1, BTN_DOWN);
    Frames frames;
    frames.emplace_back("CAAA", password_frame("CAAA", 0, 0));
    frames.emplace_back("BAAA", password_frame("BAAA", 0, 0));
    const auto seen = watch(enter_pw, frames, 3);
    EXPECT_EQ(seen.back(), "CAAA");
    stop();
}

TEST(PasswordEntry, ConfirmScansTheWholeTableAndShowsTheResultForOneSecond)
{
    char near_miss[PW_LEN];
    std::memcpy(near_miss, pw[0], PW_LEN);
    near_miss[3] = near_miss[3] == 'Z' ? 'A' : near_miss[3] + 1;
    for (const auto& p : pw) {
        ASSERT_STRNE(p, near_miss);
    }
    const struct {
        const char* what;
        const char* entry;
        int confirms;    // presses queued in the confirming frame
        int before;      // curr_map on entry
        int result;      // level shown, or -1 for WRONG PASSWORD
    } cases[] = {
        {"level 1's password", pw[0], 1, 7, 1},
        {"level 2's password", pw[1], 1, 1, 2},
        {"the last entry is tested too", pw[LEVEL_COUNT - 1], 1, 1, LEVEL_COUNT},
        {"two confirms in one frame count once", pw[4], 2, 1, 5},
        {"AAAA is refused", "AAAA", 1, 5, -1},
        {"a near miss is refused", near_miss, 1, 9, -1},
        {"two confirms on a refusal", "AAAA", 2, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        curr_map = c.before;
        const Typing typing = typing_masks(c.entry, SHORTER_WAY);
        // The entry opens with nothing held; typing starts in its second frame.
        const int n = typing.count + 1;
        hold_each(1, typing.masks, static_cast<size_t>(typing.count));
        script_press(n, BTN_START);
        if (c.confirms == 2) {
            script_press(n, BTN_CONFIRM);
        }
        Frames frames;
        frames.emplace_back("result", password_frame(c.entry, 3, c.result));
        std::vector<std::string> seen;
        uint32_t shown_at = 0;
        script_on_flip([&](int) {
            seen.push_back(screen_label(frames));
            shown_at = script_clock();
        });
        enter_pw();
        script_on_flip(nullptr);
        EXPECT_EQ(curr_map, c.result > 0 ? c.result : c.before);
        // The frame after the confirm and the final frame, then a second's wait.
        ASSERT_EQ(script_frame(), n + 2);
        EXPECT_EQ(seen[n], "result");
        EXPECT_EQ(seen[n + 1], "result");
        if (n > 0) {
            EXPECT_NE(seen[n - 1], "result");  // no result line before the confirm
        }
        EXPECT_GE(script_clock() - shown_at, static_cast<uint32_t>(PW_RESULT_MS));
        EXPECT_EQ(quit_pelk, 0);
        stop();
    }
}

TEST(PasswordEntry, FinalFrameShowsAChangeHeldWithTheConfirm)
{
    start();
    script_press(1, BTN_START);
    script_hold(1, 1, PAD_DOWN);
    Frames frames;
    frames.emplace_back("AAAA", password_frame("AAAA", 0, 0));
    frames.emplace_back("AAAA wrong", password_frame("AAAA", 0, -1));
    frames.emplace_back("BAAA wrong", password_frame("BAAA", 0, -1));
    const auto seen = watch(enter_pw, frames, 100);
    EXPECT_EQ(seen, (std::vector<std::string>{"AAAA", "AAAA wrong", "BAAA wrong"}));
    stop();
}

TEST(Greetings, ScrollStaysWithinTheList)
{
    const struct {
        const char* what;
        std::vector<uint32_t> masks;
        int first;
    } cases[] = {
        {"up at the top stays at 0", {PAD_UP}, 0},
        {"a press held for two frames scrolls one name", {PAD_DOWN, PAD_DOWN}, 1},
        {"each press scrolls one name", taps(PAD_DOWN, 3), 3},
        // 45 ms frames: a press, then from 360 ms (past the 320 ms delay) one name a frame.
        {"a held key runs on after the delay", repeat(PAD_DOWN, 12), 5},
        {"the bottom stops at 227", repeat(PAD_DOWN, 240), GREET_LAST_TOP},
        {"up from the bottom", joined(repeat(PAD_DOWN, 240), {PAD_UP}), GREET_LAST_TOP - 1},
        {"up and down together scroll up", joined(taps(PAD_DOWN, 3), {PAD_UP | PAD_DOWN}), 2},
        {"left or right stop scrolling", {PAD_DOWN | PAD_LEFT, PAD_DOWN | PAD_RIGHT, PAD_UP | PAD_LEFT}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        EXPECT_TRUE(ends_showing(greetings, greetings_frame(c.first), c.masks));
        EXPECT_GE(script_clock(), static_cast<uint32_t>(c.masks.size() * GREET_FRAME_MS));
        stop();
    }
}

TEST(Greetings, ConfirmShowsOneMoreFrameAndEnds)
{
    start();
    script_press(2, BTN_CONFIRM);
    Frames frames;
    frames.emplace_back("top", greetings_frame(0));
    const auto seen = watch(greetings, frames, 100);
    EXPECT_EQ(seen, (std::vector<std::string>{"top", "top", "top"}));
    EXPECT_EQ(quit_pelk, 0);
    stop();
}

TEST(Greetings, NamesFillTheirSlotsInTheStatedForm)
{
    std::set<std::string> names;
    for (const auto& slot : greet_names) {
        const std::string name(slot);
        SCOPED_TRACE(name);
        EXPECT_GE(name.size(), 2u);
        EXPECT_LE(name.size(), 15u);
        for (char ch : name) {
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)) ||
                        ch == ' ');
        }
        EXPECT_NE(name.front(), ' ');
        EXPECT_NE(name.back(), ' ');
        for (size_t i = name.size(); i < static_cast<size_t>(GREET_SLOT); ++i) {
            EXPECT_EQ(slot[i], '\0');
        }
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(GREET_COUNT));
}

// A quit request ends the screen (and every screen that called it) at once,
// without another flip.
TEST(AllScreens, QuitReturnsAtOnceWithoutDrawing)
{
    const struct {
        const char* what;
        void (*screen_fn)();
        std::vector<std::pair<int, int>> presses;
        int quit_at;
    } cases[] = {
        {"start screen, notice page", start_screen, {}, 2},
        {"start screen, logo page", start_screen, {{1, BTN_START}}, 4},
        {"menu", menu, {}, 2},
        {"difficulty", difficult, {}, 2},
        {"password entry", enter_pw, {}, 2},
        {"credits", credits, {}, 2},
        {"greetings", greetings, {}, 2},
        {"greetings ends the credits too", credits, {{1, BTN_START}}, 3},
        {"password entry ends the menu too", menu, {{1, BTN_DOWN}, {1, BTN_START}}, 3},
        {"greetings end credits and menu", menu, {{1, BTN_UP}, {1, BTN_START}, {2, BTN_START}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (const auto& p : c.presses) {
            script_press(p.first, p.second);
        }
        script_quit(c.quit_at);
        bool logo = false;
        script_on_flip([&](int) { logo = logo || screen_shows(0, 0, orvlogo, 0, 0, SCREEN_W, SCREEN_H); });
        c.screen_fn();
        EXPECT_EQ(quit_pelk, 1);
        EXPECT_EQ(script_frame(), c.quit_at);
        if (c.screen_fn == start_screen && c.presses.empty()) {
            EXPECT_FALSE(logo);  // a quit on the notice page skips the logo
        }
        stop();
    }
}
