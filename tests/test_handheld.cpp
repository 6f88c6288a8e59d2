// Small screens without a window system, and the keys a handheld sends:
// when the desktop machine goes full screen by itself, and the player's own
// keys from PELK_KEYS.
#include "desktop_input.h"
#include "desktop_view.h"
#include "gp2x.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 320;
constexpr int H = 240;

struct ScreenCase {
    const char* driver;
    int desk_w, desk_h;
    bool full;      // opens full screen by itself
    int scale;      // then at this whole multiple
    int x, y;       // with this corner
};

const ScreenCase SCREENS[] = {
    {"fbcon", 320, 240, true, 1, 0, 0},
    {"fbcon", 640, 480, true, 2, 0, 0},
    {"fbcon", 800, 480, true, 2, 80, 0},  // wide handheld screens: centred
    {"kmsdrm", 1280, 720, true, 3, 160, 0},
    {"directfb", 0, 0, true, 0, 0, 0},    // size unknown: SDL picks the mode
    {"x11", 320, 240, true, 1, 0, 0},     // a window system on a handheld's screen
    {"x11", 640, 480, true, 2, 0, 0},     // a 2x window would not fit with its panels
    {"x11", 480, 320, true, 1, 80, 40},
    // Handheld screens of any shape up to 1280x720: full, centred on black.
    {"x11", 720, 720, true, 2, 40, 120},
    {"wayland", 854, 480, true, 2, 107, 0},
    {"x11", 960, 544, true, 2, 160, 32},
    {"wayland", 1280, 720, true, 3, 160, 0},
    {"x11", 1280, 800, false, 0, 0, 0},    // a laptop: a window
    {"x11", 1366, 720, false, 0, 0, 0},
    {"X11", 1920, 1080, false, 0, 0, 0},
    {"wayland", 1024, 768, false, 0, 0, 0},
    {"x11", 0, 0, false, 0, 0, 0},
    {"dummy", 0, 0, false, 0, 0, 0},
};

TEST(Handheld, SmallOrWindowlessScreensOpenFullScreenAtTheLargestWholeMultiple)
{
    for (const auto& c : SCREENS) {
        SCOPED_TRACE(std::string(c.driver) + " " + std::to_string(c.desk_w) + "x" + std::to_string(c.desk_h));
        EXPECT_EQ(starts_fullscreen(c.driver, W, H, c.desk_w, c.desk_h), c.full);
        if (c.full && c.desk_w > 0) {
            const Placement at = centred_placement(W, H, c.desk_w, c.desk_h);
            EXPECT_EQ(at.scale, c.scale);
            EXPECT_EQ(at.x, c.x);
            EXPECT_EQ(at.y, c.y);
        }
    }
}

// Key names are SDL's, known once its video has started.
class HandheldKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        input_reset();
        input_clear_key_map();
    }
    void TearDown() override
    {
        input_clear_key_map();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The console button a press of key becomes, or -1.
    static int button_of(SDLKey key)
    {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        input_translate(&e);
        return e.type == SDL_JOYBUTTONDOWN ? e.jbutton.button : -1;
    }

    static uint32_t mask_of(SDLKey key)
    {
        // Presses translated above latch into the mask until a flip; clear
        // them so that only the held key shows.
        pad_latch_clear();
        std::vector<Uint8> keys(SDLK_LAST, 0);
        keys[key] = 1;
        return input_mask(keys.data(), static_cast<int>(keys.size()), KMOD_NONE);
    }
};

TEST_F(HandheldKeys, DefaultsServeAKeyboardMappedHandheld)
{
    // A = Left Ctrl and X = Space confirm, Start = Return, Select = Escape.
    EXPECT_EQ(button_of(SDLK_LCTRL), BTN_CONFIRM);
    EXPECT_EQ(button_of(SDLK_SPACE), BTN_CONFIRM);
    EXPECT_EQ(button_of(SDLK_RETURN), BTN_START);
    EXPECT_EQ(button_of(SDLK_ESCAPE), BTN_EXIT);
    EXPECT_EQ(mask_of(SDLK_LCTRL), 1u << BTN_CONFIRM);
}

TEST_F(HandheldKeys, PlayersKeysReplaceTheDefaultMeaningOfTheKeysTheyName)
{
    ASSERT_TRUE(input_set_key_map("confirm=Return, start = left alt,exit=BACKSPACE,up=w"));
    EXPECT_EQ(button_of(SDLK_RETURN), BTN_CONFIRM);
    EXPECT_EQ(button_of(SDLK_LALT), BTN_START);
    EXPECT_EQ(button_of(SDLK_BACKSPACE), BTN_EXIT);
    EXPECT_EQ(button_of(SDLK_w), 0);
    EXPECT_EQ(mask_of(SDLK_RETURN), 1u << BTN_CONFIRM);
    EXPECT_EQ(mask_of(SDLK_w), 1u << 0);
    // Keys not named keep their meaning.
    EXPECT_EQ(button_of(SDLK_ESCAPE), BTN_EXIT);
    EXPECT_EQ(button_of(SDLK_UP), 0);
    input_clear_key_map();
    EXPECT_EQ(button_of(SDLK_RETURN), BTN_START);
    EXPECT_EQ(button_of(SDLK_w), -1);
}

TEST_F(HandheldKeys, TextNotUnderstoodChangesNothing)
{
    ASSERT_TRUE(input_set_key_map("confirm=tab"));
    const char* bad[] = {
        "jump=space",                 // no such control
        "confirm=spacebar",           // no such key
        "confirm",                    // no key
        "=space",                     // no control
        "confirm=",                   // empty key
        "confirm=tab,,start=return",  // empty entry
        "confirm=a,confirm=b,confirm=c,confirm=d,confirm=e,confirm=f,confirm=g,confirm=h,"
        "confirm=i,confirm=j,confirm=k,confirm=l,confirm=m,confirm=n,confirm=o,confirm=p,confirm=q",  // 17
        "confirm=$(reboot)",
        "confirm=../../etc/passwd",
        "up=unknown key",             // SDL's name for every key it has no name for
        "up=a,left=a",                // one key for two controls
        "up=Control_L,confirm=left ctrl",  // the same key by xev's and SDL's names
    };
    for (const char* text : bad) {
        EXPECT_FALSE(input_set_key_map(text)) << text;
        EXPECT_EQ(button_of(SDLK_TAB), BTN_CONFIRM) << text;
        EXPECT_EQ(button_of(SDLK_SPACE), BTN_CONFIRM) << text;
    }
    EXPECT_TRUE(input_set_key_map(""));  // no keys of the player's: defaults only
    EXPECT_EQ(button_of(SDLK_TAB), -1);
}

TEST_F(HandheldKeys, TheRefusalNamesTheEntryAndWhatIsWrongWithIt)
{
    const struct { const char* text, *entry, *reason; } cases[] = {
        {"confirm=tab,up=unknown key,exit=q", "\"up=unknown key\"", "no key"},
        {"up=a, left=a", "\" left=a\"", "named for up already"},
        {"start=return,jump=space", "\"jump=space\"", "no such control"},
        {"start", "\"start\"", "CONTROL=KEY"},
    };
    for (const auto& c : cases) {
        char why[160] = "";
        EXPECT_FALSE(input_set_key_map(c.text, why, sizeof why)) << c.text;
        EXPECT_NE(std::strstr(why, c.entry), nullptr) << c.text << ": " << why;
        EXPECT_NE(std::strstr(why, c.reason), nullptr) << c.text << ": " << why;
    }
}

TEST_F(HandheldKeys, KeysGoByXevsNamesAsWellAsSdlsAndTheCommaByItsName)
{
    const struct { const char* name; SDLKey key; } cases[] = {
        {"Control_L", SDLK_LCTRL}, {"alt_r", SDLK_RALT},      {"Shift_L", SDLK_LSHIFT},
        {"KP_Enter", SDLK_KP_ENTER}, {"KP_Up", SDLK_KP8},     {"KP_Add", SDLK_KP_PLUS},
        {"BackSpace", SDLK_BACKSPACE}, {"Page_Down", SDLK_PAGEDOWN}, {"comma", SDLK_COMMA},
        {"period", SDLK_PERIOD},   {"left ctrl", SDLK_LCTRL}, {"[+]", SDLK_KP_PLUS},
        {"Return", SDLK_RETURN},   {"space", SDLK_SPACE},     {"Q", SDLK_q},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("exit=") + c.name;
        ASSERT_TRUE(input_set_key_map(text.c_str())) << text;
        EXPECT_EQ(button_of(c.key), BTN_EXIT) << text;
    }
}

// The README's example: Alt confirms, so Alt+Return is Start and Alt, not
// the fullscreen key; F11 still is, until a player names it too.
TEST_F(HandheldKeys, ANamedAltOrF11IsNoLongerAFullscreenKey)
{
    // A press and release of key with mod held: does it switch the display?
    auto toggles = [](SDLKey key, SDLMod mod) {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        input_translate(&e);
        e = SDL_Event{};
        e.key.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return input_translate(&e) == INPUT_TOGGLE_FULLSCREEN;
    };
    EXPECT_TRUE(toggles(SDLK_RETURN, KMOD_LALT)) << "by default Alt+Return is fullscreen";
    ASSERT_TRUE(input_set_key_map("confirm=left alt,exit=backspace,start=tab"));
    EXPECT_EQ(button_of(SDLK_LALT), BTN_CONFIRM);
    EXPECT_EQ(button_of(SDLK_RETURN), BTN_START);
    EXPECT_FALSE(toggles(SDLK_RETURN, KMOD_LALT)) << "left Alt+Return";
    EXPECT_TRUE(toggles(SDLK_RETURN, KMOD_RALT)) << "the right Alt was not named";
    EXPECT_TRUE(toggles(SDLK_F11, KMOD_NONE));
    std::vector<Uint8> keys(SDLK_LAST, 0);
    keys[SDLK_RETURN] = 1;
    keys[SDLK_LALT] = 1;
    pad_latch_clear();
    EXPECT_EQ(input_mask(keys.data(), static_cast<int>(keys.size()), KMOD_LALT), (1u << BTN_START) | (1u << BTN_CONFIRM));
    ASSERT_TRUE(input_set_key_map("start=F11"));
    EXPECT_FALSE(toggles(SDLK_F11, KMOD_NONE));
    EXPECT_EQ(button_of(SDLK_F11), BTN_START);
}

}  // namespace

namespace {

// The start-up reading of the environment: PELK_PAD=off turns the gamepad
// off, anything but on or off leaves it on; the pad's name sets its layout.
TEST_F(HandheldKeys, StartUpReadsPelkPadAndThePadsLayout)
{
    auto pad_press = [](int button) {
        SDL_Event e{};
        e.jbutton.type = SDL_JOYBUTTONDOWN;
        e.jbutton.button = static_cast<Uint8>(button);
        e.jbutton.state = SDL_PRESSED;
        const InputAction action = input_translate(&e);
        SDL_Event up = e;
        up.jbutton.type = SDL_JOYBUTTONUP;
        up.jbutton.state = SDL_RELEASED;
        input_translate(&up);
        return action == INPUT_PASS ? e.jbutton.button : -1;
    };
    const struct { const char* pad; const char* name; int start_button, other; bool used; } cases[] = {
        {"off", "Sony Interactive Entertainment Wireless Controller", 9, 7, false},
        {"OFF", "Microsoft X-Box 360 pad", 7, 9, false},
        {"on", "Sony Interactive Entertainment Wireless Controller", 9, 7, true},
        {"maybe", "Microsoft X-Box 360 pad", 7, 9, true},
        {nullptr, "Microsoft X-Box 360 pad", 7, 9, true},
    };
    unsetenv("PELK_KEYS");
    for (const auto& c : cases) {
        if (c.pad != nullptr) {
            setenv("PELK_PAD", c.pad, 1);
        } else {
            unsetenv("PELK_PAD");
        }
        input_start(1, c.name);
        EXPECT_EQ(pad_press(c.start_button), c.used ? BTN_START : -1) << (c.pad ? c.pad : "unset");
        EXPECT_EQ(pad_press(c.other), -1) << (c.pad ? c.pad : "unset");
        EXPECT_EQ(button_of(SDLK_RETURN), BTN_START) << "the keys work either way";
    }
    unsetenv("PELK_PAD");
    input_start(0, nullptr);
}

}  // namespace
