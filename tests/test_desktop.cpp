// The desktop machine's translation of keys and gamepad into the console's
// controls, its drawing of only what changed, and its whole-number scaling
// of the picture.
#include "desktop_input.h"
#include "frame_record.h"
#include "desktop_view.h"
#include "gp2x.h"
#include "surfaces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

SDL_Event key_down(SDLKey key, SDLMod mod = KMOD_NONE)
{
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event key_up(SDLKey key)
{
    SDL_Event e = key_down(key);
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return e;
}

SDL_Event pad_button(int button, bool down, int which = 0)
{
    SDL_Event e{};
    e.jbutton.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = static_cast<Uint8>(which);
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event hat(int value)
{
    SDL_Event e{};
    e.jhat.type = SDL_JOYHATMOTION;
    e.jhat.value = static_cast<Uint8>(value);
    return e;
}

SDL_Event axis(int number, int value)
{
    SDL_Event e{};
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = static_cast<Uint8>(number);
    e.jaxis.value = static_cast<Sint16>(value);
    return e;
}

// Translates e; returns the console button it became, -1 when it was
// swallowed, -2 when it went through unchanged, -3 for a fullscreen toggle.
int translated(SDL_Event e)
{
    const SDL_Event before = e;
    switch (input_translate(&e)) {
    case INPUT_DROP:
        return -1;
    case INPUT_TOGGLE_FULLSCREEN:
        return -3;
    case INPUT_PASS:
        break;
    }
    if (std::memcmp(&before, &e, sizeof e) == 0) {
        return -2;
    }
    EXPECT_EQ(e.type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(e.jbutton.which, 0);
    EXPECT_EQ(e.jbutton.state, SDL_PRESSED);
    return e.jbutton.button;
}

uint32_t mask_with_keys(std::initializer_list<SDLKey> held = {}, SDLMod mods = KMOD_NONE)
{
    std::vector<Uint8> keys(SDLK_LAST, 0);
    for (SDLKey k : held) {
        keys[k] = 1;
    }
    const uint32_t mask = input_mask(keys.data(), static_cast<int>(keys.size()), mods);
    pad_latch_clear();  // the frame is shown, as the flip does
    return mask;
}

}  // namespace

TEST(DesktopKeys, EachKeyPressesItsConsoleButtonAndFullscreenKeysPressNone)
{
    input_reset();
    const struct {
        SDLKey key;
        SDLMod mod;
        int result;
    } cases[] = {
        {SDLK_UP, KMOD_NONE, BTN_UP},        {SDLK_DOWN, KMOD_NONE, BTN_DOWN},
        {SDLK_LEFT, KMOD_NONE, 2},           {SDLK_RIGHT, KMOD_NONE, 6},
        {SDLK_KP8, KMOD_NONE, BTN_UP},       {SDLK_KP2, KMOD_NONE, BTN_DOWN},
        {SDLK_KP7, KMOD_NONE, 1},            {SDLK_KP3, KMOD_NONE, 5},
        {SDLK_RETURN, KMOD_NONE, BTN_START}, {SDLK_KP_ENTER, KMOD_NONE, BTN_START},
        {SDLK_SPACE, KMOD_NONE, BTN_CONFIRM}, {SDLK_ESCAPE, KMOD_NONE, BTN_EXIT},
        {SDLK_a, KMOD_NONE, -2},             // not a control: the game sees a key and ignores it
        {SDLK_F11, KMOD_NONE, -1},           // the fullscreen keys act when let go
        {SDLK_RETURN, KMOD_LALT, -1},        // not Start as well
        {SDLK_RETURN, KMOD_RALT, -1},
        {SDLK_RETURN, KMOD_LSHIFT, BTN_START},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(translated(key_down(c.key, c.mod)), c.result) << "key " << c.key << " mod " << c.mod;
    }
    input_reset();
    SDL_Event up = key_down(SDLK_RETURN);
    up.key.type = SDL_KEYUP;
    EXPECT_EQ(translated(up), -2);
    // Held, Return is Start, but not while it is part of Alt+Return.
    EXPECT_EQ(mask_with_keys({SDLK_RETURN}), PAD_START);
    EXPECT_EQ(mask_with_keys({SDLK_RETURN, SDLK_LALT}, KMOD_LALT), 0u);
    EXPECT_EQ(mask_with_keys({SDLK_KP_ENTER, SDLK_LALT}, KMOD_LALT), PAD_START);
}

TEST(DesktopKeys, FullscreenTogglesWhenItsKeyIsLetGo)
{
    // A key still down while the window changes can lose its release.
    SDL_Event f11_up = key_down(SDLK_F11);
    f11_up.key.type = SDL_KEYUP;
    SDL_Event return_up = key_down(SDLK_RETURN);
    return_up.key.type = SDL_KEYUP;
    const struct {
        const char* what;
        SDL_Event down, other_up, up;
        uint32_t return_held;
    } cases[] = {
        {"F11", key_down(SDLK_F11), return_up, f11_up, PAD_START},
        // Held down, Return is not Start even once Alt is let go first.
        {"Alt+Return", key_down(SDLK_RETURN, KMOD_LALT), f11_up, return_up, 0},
    };
    for (const auto& c : cases) {
        input_reset();
        EXPECT_EQ(translated(c.down), -1) << c.what;
        EXPECT_EQ(mask_with_keys({SDLK_RETURN}), c.return_held) << c.what;
        EXPECT_EQ(translated(c.other_up), -2) << c.what;
        EXPECT_EQ(translated(c.up), -3) << c.what;
        EXPECT_EQ(translated(c.up), -2) << c.what;  // once
        EXPECT_EQ(mask_with_keys({SDLK_RETURN}), PAD_START) << c.what;
    }
}

TEST(DesktopPad, MappedButtonsPressTheirControlAndHoldItsBitOthersAreSwallowed)
{
    input_reset();
    // Xbox-style pads and pads of no known layout: Start is 7, and 9 (the
    // left stick's click) does nothing. PlayStation-style: Start is 9, and
    // 6 and 7 are the triggers.
    const struct {
        const char* pad;
        bool playstation;
        std::vector<std::pair<int, int>> buttons;  // button, control
    } layouts[] = {
        {"Microsoft X-Box 360 pad", false,
         {{0, BTN_CONFIRM}, {1, BTN_CONFIRM}, {7, BTN_START}, {9, -1}, {6, BTN_EXIT}, {8, BTN_EXIT},
          {2, -1}, {3, -1}, {4, -1}, {13, -1}, {31, -1}, {200, -1}}},
        {"Xbox Wireless Controller", false, {{7, BTN_START}, {9, -1}}},
        {"Logitech Gamepad F310", false, {{7, BTN_START}, {9, -1}}},
        {nullptr, false, {{7, BTN_START}, {9, -1}}},
        {"Sony Interactive Entertainment Wireless Controller", true,
         {{0, BTN_CONFIRM}, {1, BTN_CONFIRM}, {9, BTN_START}, {8, BTN_EXIT}, {6, -1}, {7, -1}, {10, -1}}},
        {"Wireless Controller", true, {{9, BTN_START}, {7, -1}}},
        {"Sony PLAYSTATION(R)3 Controller", true, {{9, BTN_START}, {7, -1}}},
        {"DualSense Wireless Controller", true, {{9, BTN_START}, {7, -1}}},
        {"ShanWan PS3 GamePad", true, {{9, BTN_START}, {7, -1}}},
    };
    for (const auto& l : layouts) {
        const std::string pad = l.pad != nullptr ? l.pad : "(no name)";
        EXPECT_EQ(input_set_pad_name(l.pad), l.playstation) << pad;
        for (const auto& [button, control] : l.buttons) {
            // A pad's own number must never reach the game: its button 4 is not "down".
            EXPECT_EQ(translated(pad_button(button, true)), control) << pad << " button " << button;
            const uint32_t held = control >= 0 ? 1u << control : 0;
            EXPECT_EQ(mask_with_keys(), held) << pad << " button " << button;
            EXPECT_EQ(translated(pad_button(button, false)), -1);
            EXPECT_EQ(mask_with_keys(), 0u);
        }
    }
    input_set_pad_name(nullptr);
    // Only joystick 0 is the console's controls.
    EXPECT_EQ(translated(pad_button(7, true, 1)), -1);
    EXPECT_EQ(mask_with_keys(), 0u);
}

// PELK_PAD=off: under a program that turns the pad into keys, the pad's own
// events would count a second time; they are swallowed and hold nothing.
TEST(DesktopPad, WithThePadOffOnlyKeysCount)
{
    input_reset();
    input_use_pad(false);
    EXPECT_EQ(translated(pad_button(7, true)), -1);
    EXPECT_EQ(translated(hat(SDL_HAT_UP)), -1);
    EXPECT_EQ(translated(axis(0, -32768)), -1);
    EXPECT_EQ(mask_with_keys(), 0u);
    EXPECT_EQ(translated(key_down(SDLK_RETURN)), BTN_START);
    EXPECT_EQ(mask_with_keys({SDLK_UP}), PAD_UP | PAD_START);  // Return's press is latched until the flip
    input_use_pad(true);
    EXPECT_EQ(translated(hat(SDL_HAT_UP)), BTN_UP);
    EXPECT_EQ(mask_with_keys(), PAD_UP);
    input_reset();
}

TEST(DesktopPad, HatPressesOnEachNewDirectionAndHoldsItsBits)
{
    input_reset();
    const struct {
        int value;
        int press;
        uint32_t mask;
    } steps[] = {
        {SDL_HAT_UP, BTN_UP, PAD_UP},
        {SDL_HAT_UP, -1, PAD_UP},  // a repeat of the same position presses nothing
        {SDL_HAT_LEFTUP, 1, PAD_UP | PAD_LEFT},
        {SDL_HAT_CENTERED, -1, 0},
        {SDL_HAT_DOWN, BTN_DOWN, PAD_DOWN},
        {SDL_HAT_RIGHTDOWN, 5, PAD_DOWN | PAD_RIGHT},
        {SDL_HAT_RIGHT, 6, PAD_RIGHT},
        {SDL_HAT_LEFTDOWN, 3, PAD_DOWN | PAD_LEFT},
        {SDL_HAT_RIGHTUP, 7, PAD_UP | PAD_RIGHT},
        {SDL_HAT_CENTERED, -1, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(translated(hat(s.value)), s.press) << "hat " << s.value;
        EXPECT_EQ(mask_with_keys(), s.mask) << "hat " << s.value;
    }
    SDL_Event other = hat(SDL_HAT_UP);
    other.jhat.hat = 1;
    EXPECT_EQ(translated(other), -1);
    EXPECT_EQ(mask_with_keys(), 0u);
}

TEST(DesktopPad, StickNeedsAFirmPushAndReturnsOnlyNearTheCentre)
{
    input_reset();
    const struct {
        int axis, value;
        int press;
        uint32_t mask;
    } steps[] = {
        {1, 12000, -1, 0},                 // a slight push is not a direction
        {1, 20000, BTN_DOWN, PAD_DOWN},
        {1, 12000, -1, PAD_DOWN},          // easing off a little keeps it held
        {1, 5000, -1, 0},
        {1, -32768, BTN_UP, PAD_UP},
        {0, 32767, 7, PAD_UP | PAD_RIGHT}, // up-right alone folds into both neighbours
        {1, 0, 6, PAD_RIGHT},
        {0, -32768, 2, PAD_LEFT},
        {0, 0, -1, 0},
        {2, 32767, -1, 0},                 // other axes (right stick, triggers) do nothing
    };
    for (const auto& s : steps) {
        EXPECT_EQ(translated(axis(s.axis, s.value)), s.press) << "axis " << s.axis << " = " << s.value;
        EXPECT_EQ(mask_with_keys(), s.mask) << "axis " << s.axis << " = " << s.value;
    }
}

TEST(DesktopPad, KeyboardAndPadHoldTogether)
{
    input_reset();
    translated(hat(SDL_HAT_UP));
    translated(pad_button(7, true));
    // Left on the keys and up on the hat are two directions, not a lone diagonal.
    EXPECT_EQ(mask_with_keys({SDLK_LEFT, SDLK_SPACE}), PAD_UP | PAD_LEFT | PAD_START | PAD_BUTTON_13);
    // A lone keypad diagonal folds; with the hat also up it stays as it is.
    translated(hat(SDL_HAT_CENTERED));
    EXPECT_EQ(mask_with_keys({SDLK_KP1}), PAD_DOWN | PAD_LEFT | PAD_START);
    translated(hat(SDL_HAT_UP));
    EXPECT_EQ(mask_with_keys({SDLK_KP1}), PAD_UP | PAD_DOWN_LEFT | PAD_START);
}

TEST(DesktopPad, APressLetGoBeforeTheReadIsHeldInItsFrameOnly)
{
    // Both events arrived before the frame read the mask: nothing is held any more.
    const struct {
        const char* what;
        SDL_Event down, up;
        uint32_t mask;
    } cases[] = {
        {"key", key_down(SDLK_LEFT), key_up(SDLK_LEFT), PAD_LEFT},
        {"keypad diagonal", key_down(SDLK_KP7), key_up(SDLK_KP7), PAD_UP | PAD_LEFT},
        {"pad button", pad_button(7, true), pad_button(7, false), PAD_START},
        {"hat", hat(SDL_HAT_DOWN), hat(SDL_HAT_CENTERED), PAD_DOWN},
        {"stick", axis(0, 32767), axis(0, 0), PAD_RIGHT},
    };
    for (const auto& c : cases) {
        input_reset();
        translated(c.down);
        translated(c.up);
        EXPECT_EQ(mask_with_keys(), c.mask) << c.what;
        EXPECT_EQ(mask_with_keys(), 0u) << c.what << ", next frame";
    }
    // Alt+Return is the fullscreen key, not a tap of Start.
    input_reset();
    translated(key_down(SDLK_RETURN, KMOD_LALT));
    EXPECT_EQ(mask_with_keys(), 0u);
}

TEST(DesktopView, WindowTakesTheLargestWholeScaleThatFitsAndFullscreenCentres)
{
    const struct {
        int desk_w, desk_h, scale;
    } windows[] = {
        {1920, 1080, 4}, {1366, 768, 3}, {1280, 720, 2}, {3840, 2160, 8},
        {2560, 1080, 4}, {640, 480, 2},  {0, 0, 2},      // unknown desktop: the least scale
    };
    for (const auto& w : windows) {
        EXPECT_EQ(window_scale(320, 240, w.desk_w, w.desk_h), w.scale) << w.desk_w << "x" << w.desk_h;
    }
    const struct {
        int out_w, out_h;
        Placement at;
    } screens[] = {
        {1920, 1080, {4, 320, 60}}, {1280, 1024, {4, 0, 32}}, {800, 600, {2, 80, 60}},
        {320, 240, {1, 0, 0}},      {200, 100, {0, 0, 0}},
    };
    for (const auto& s : screens) {
        const Placement at = centred_placement(320, 240, s.out_w, s.out_h);
        EXPECT_EQ(at.scale, s.at.scale) << s.out_w << "x" << s.out_h;
        EXPECT_EQ(at.x, s.at.x) << s.out_w << "x" << s.out_h;
        EXPECT_EQ(at.y, s.at.y) << s.out_w << "x" << s.out_h;
    }
}

TEST(DesktopView, ScalingMakesUniformBlocksOfTheExactColourAndTouchesNothingElse)
{
    SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 4, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    const uint16_t samples[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0821, 0x7BEF};
    for (int y = 0; y < src->h; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch);
        for (int x = 0; x < src->w; ++x) {
            row[x] = samples[(x + y * 3) % 8];
        }
    }
    constexpr uint32_t UNTOUCHED = 0x12345678;
    auto dst_at = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch)[x];
    };
    for (int y = 0; y < dst->h; ++y) {
        for (int x = 0; x < dst->w; ++x) {
            dst_at(x, y) = UNTOUCHED;
        }
    }
    static uint32_t lut[65536];
    build_palette(lut, dst->format);
    const Placement at{3, 7, 5};
    scale_picture(src, dst, lut, at);
    for (int y = 0; y < dst->h; ++y) {
        for (int x = 0; x < dst->w; ++x) {
            const int sx = (x - at.x) / at.scale;
            const int sy = (y - at.y) / at.scale;
            const bool inside = x >= at.x && y >= at.y && sx < src->w && sy < src->h;
            if (!inside) {
                ASSERT_EQ(dst_at(x, y), UNTOUCHED) << x << "," << y;
                continue;
            }
            const uint16_t v = samples[(sx + sy * 3) % 8];
            const uint32_t want = (uint32_t{expand5(v >> 11)} << 16) | (uint32_t{expand6((v >> 5) & 0x3F)} << 8) |
                                  expand5(v & 0x1F);
            ASSERT_EQ(dst_at(x, y), want) << x << "," << y;
        }
    }
    // Full intensity stays full and black stays black.
    EXPECT_EQ(lut[0xFFFF], 0xFFFFFFu);
    EXPECT_EQ(lut[0x0000], 0u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(DesktopView, OnlyChangedRowsAreShownInBandsAndRemembered)
{
    constexpr int W = 8;
    constexpr int H = 120;
    SDL_Surface* pic = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(pic, nullptr);
    auto row_of = [&](int y) {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(pic->pixels) + y * pic->pitch);
    };
    std::vector<uint16_t> shown(W * H, 0);
    const struct {
        const char* what;
        std::vector<int> rows;  // each gets one pixel changed
        std::vector<Band> bands;
    } cases[] = {
        {"nothing changed", {}, {}},
        {"one row", {5}, {{5, 6}}},
        {"rows a few apart share a band", {5, 13}, {{5, 14}}},
        {"rows far apart get one each", {5, 30}, {{5, 6}, {30, 31}}},
        {"first and last row", {0, H - 1}, {{0, 1}, {H - 1, H}}},
        {"past the most bands the last one stretches",
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
         {{0, 1}, {10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}, {60, 61}, {70, 91}}},
    };
    uint16_t colour = 1;
    for (const auto& c : cases) {
        for (const int y : c.rows) {
            row_of(y)[y % W] = colour++;
        }
        Band bands[MAX_BANDS];
        const int count = changed_bands(shown.data(), pic, bands);
        ASSERT_EQ(count, static_cast<int>(c.bands.size())) << c.what;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(bands[i].y0, c.bands[i].y0) << c.what << " band " << i;
            EXPECT_EQ(bands[i].y1, c.bands[i].y1) << c.what << " band " << i;
        }
        // Remembered: the same picture again has nothing new.
        EXPECT_EQ(changed_bands(shown.data(), pic, bands), 0) << c.what;
    }

    // A band reaches only its own rows of the output.
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, W * 2, H * 2, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(out, nullptr);
    constexpr uint32_t UNTOUCHED = 0x12345678;
    auto out_at = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch)[x];
    };
    for (int y = 0; y < out->h; ++y) {
        for (int x = 0; x < out->w; ++x) {
            out_at(x, y) = UNTOUCHED;
        }
    }
    static uint32_t lut[65536];
    build_palette(lut, out->format);
    scale_rows(pic, out, lut, {2, 0, 0}, {10, 12});
    for (int y = 0; y < out->h; ++y) {
        const bool inside = y >= 20 && y < 24;
        for (int x = 0; x < out->w; ++x) {
            ASSERT_EQ(out_at(x, y) != UNTOUCHED, inside) << x << "," << y;
        }
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(pic);
}

// Frames drawn only where they differ from the last must come out exactly as
// drawing every call of every frame does, over many frames of calls that
// change a little each time: moved and resized blits, sources and colours
// swapped, calls added and dropped, a colour key switched on and off, parts
// off the picture, and frames that leave some pixels to the frame before.
TEST(DesktopRedraw, DrawingOnlyTheDifferencesGivesWhatDrawingEverythingGives)
{
    constexpr int W = 48;
    constexpr int H = 36;
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Surface sources[] = {surface16(16, 16), surface16(24, 8)};
    for (Surface& s : sources) {
        ASSERT_NE(s, nullptr);
        auto* px = static_cast<uint16_t*>(s->pixels);
        for (int i = 0; i < s->pitch / 2 * s->h; ++i) {
            px[i] = static_cast<uint16_t>(pick(0, 3) == 0 ? 0xF81F : pick(0, 0xFFFF));
        }
    }
    const Surface full = surface16(W, H);
    const Surface partial = surface16(W, H);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(partial, nullptr);

    auto random_op = [&]() {
        if (pick(0, 4) == 0) {
            SDL_Rect to{static_cast<Sint16>(pick(-8, W)), static_cast<Sint16>(pick(-8, H)),
                        static_cast<Uint16>(pick(1, 30)), static_cast<Uint16>(pick(1, 30))};
            return fill_op(pick(0, 5) == 0 ? nullptr : &to, static_cast<Uint32>(pick(0, 0xFFFF)));
        }
        SDL_Surface* src = sources[pick(0, 1)].get();
        SDL_Rect from{static_cast<Sint16>(pick(-2, 8)), static_cast<Sint16>(pick(-2, 6)),
                      static_cast<Uint16>(pick(1, 20)), static_cast<Uint16>(pick(1, 12))};
        SDL_Rect to{static_cast<Sint16>(pick(-10, W)), static_cast<Sint16>(pick(-10, H)), 0, 0};
        return blit_op(src, pick(0, 6) == 0 ? nullptr : &from, pick(0, 8) == 0 ? nullptr : &to);
    };

    static FrameOps frames[2];
    FrameOps* before = &frames[0];
    FrameOps* now = &frames[1];
    before->count = 0;
    before->complete = false;  // nothing drawn yet: the first frame is drawn whole
    std::vector<DrawOp> calls;
    for (int i = 0; i < 12; ++i) {
        calls.push_back(random_op());
    }
    for (int frame = 0; frame < 400; ++frame) {
        // A few changes to the calls, as from one frame to the next.
        for (int change = pick(0, 3); change > 0; --change) {
            switch (pick(0, 4)) {
            case 0:
                calls[pick(0, static_cast<int>(calls.size()) - 1)] = random_op();
                break;
            case 1:
                calls.push_back(random_op());
                break;
            case 2:
                if (calls.size() > 2) {
                    calls.pop_back();
                }
                break;
            case 3: {
                DrawOp& op = calls[pick(0, static_cast<int>(calls.size()) - 1)];
                op.to.x = static_cast<Sint16>(op.to.x + pick(-2, 2));
                op.to.y = static_cast<Sint16>(op.to.y + pick(-2, 2));
                break;
            }
            default: {
                // A colour key on or off: only the calls noted from now on know.
                SDL_Surface* src = sources[pick(0, 1)].get();
                SDL_SetColorKey(src, (src->flags & SDL_SRCCOLORKEY) != 0 ? 0 : SDL_SRCCOLORKEY, 0xF81F);
                for (DrawOp& op : calls) {
                    if (op.src != nullptr) {
                        SDL_Rect from = op.from;
                        SDL_Rect to = op.to;
                        op = blit_op(op.src, op.whole_from ? nullptr : &from, op.whole_to ? nullptr : &to);
                    }
                }
            }
            }
        }
        now->count = 0;
        now->complete = true;
        for (const DrawOp& op : calls) {
            ASSERT_TRUE(note_op(*now, op));
        }
        draw_ops(*now, full.get(), nullptr, SDL_UpperBlit, SDL_FillRect);
        SDL_Rect areas[MAX_DAMAGE];
        const int count = frame_damage(*before, *now, W, H, areas);
        ASSERT_LE(count, MAX_DAMAGE);
        for (int i = 0; i < count; ++i) {
            draw_ops(*now, partial.get(), &areas[i], SDL_UpperBlit, SDL_FillRect);
        }
        ASSERT_TRUE(same_pixels(full.get(), partial.get())) << "frame " << frame;
        std::swap(before, now);
    }
}

// What the flip redraws: nothing for a frame like the last, just the old and
// new place of a moved piece, and everything after a frame that was not
// noted in full.
TEST(DesktopRedraw, OnlyTheAreasOfChangedCallsAreDrawnAgain)
{
    const Surface tile = surface16(16, 16);
    ASSERT_NE(tile, nullptr);
    static FrameOps before;
    static FrameOps now;
    const SDL_Rect from{0, 0, 16, 16};
    auto frame = [&](FrameOps& f, Sint16 piece_x) {
        f.count = 0;
        f.complete = true;
        note_op(f, fill_op(nullptr, 0));
        for (Sint16 x = 0; x < 320; x += 16) {
            const SDL_Rect to{x, 48, 0, 0};
            note_op(f, blit_op(tile.get(), &from, &to));
        }
        const SDL_Rect at{piece_x, 100, 0, 0};
        note_op(f, blit_op(tile.get(), &from, &at));
    };
    SDL_Rect areas[MAX_DAMAGE];

    frame(before, 40);
    frame(now, 40);
    EXPECT_EQ(frame_damage(before, now, 320, 240, areas), 0);

    frame(now, 80);
    ASSERT_EQ(frame_damage(before, now, 320, 240, areas), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(areas[i].y, 100);
        EXPECT_EQ(areas[i].w, 16);
        EXPECT_EQ(areas[i].h, 16);
        EXPECT_TRUE(areas[i].x == 40 || areas[i].x == 80) << areas[i].x;
    }

    // A frame too long to note is drawn at once; the one after it in full.
    frame(before, 40);
    while (note_op(before, fill_op(nullptr, 0))) {
    }
    EXPECT_FALSE(before.complete);
    ASSERT_EQ(frame_damage(before, now, 320, 240, areas), 1);
    EXPECT_EQ(areas[0].w, 320);
    EXPECT_EQ(areas[0].h, 240);
}
