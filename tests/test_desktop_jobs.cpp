// Jobs of the desktop machine that run without a display: the choice of
// display SDL starts on, and the drawing of only what changed, with its
// fallback to drawing a frame at once and the next in full.
#include "desktop_draw.h"
#include "desktop_start.h"
#include "surfaces.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A stand-in for SDL_Init: notes the driver list it is given and opens the
// first of them that the case says is there.
std::vector<std::string> tries;
std::string opens;  // drivers that open, comma-separated
int pauses = 0;

int fake_init(Uint32)
{
    const char* env = std::getenv("SDL_VIDEODRIVER");
    const std::string asked = env != nullptr ? env : "";
    tries.push_back(asked);
    std::stringstream list(asked);
    for (std::string name; std::getline(list, name, ',');) {
        if (("," + opens + ",").find("," + name + ",") != std::string::npos) {
            return 0;
        }
    }
    SDL_SetError("No available video device");
    return -1;
}

void fake_quit() {}

void fake_pause(Uint32)
{
    ++pauses;
}

void set_env(const char* name, const char* value)
{
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

// Without SDL_VIDEODRIVER only real displays are tried, never SDL's text
// terminal, offscreen or dummy drivers; a display that fails to open is
// named in the reason; an X display that is there is tried once more.
TEST(DesktopStart, TriesOnlyRealDisplaysAndNamesTheMissingOnes)
{
    const struct {
        const char* what;
        const char* videodriver;
        const char* display;
        bool sdl2;
        const char* opens;
        int result;
        std::vector<std::string> tries;
        int pauses;
        const char* reason;
    } cases[] = {
        {"SDL_VIDEODRIVER is obeyed, whatever it names", "dummy", nullptr, false, "dummy", 0, {"dummy"}, 0, ""},
        {"SDL_VIDEODRIVER's display is named when it fails", "x11", ":4999", false, "fbcon", -1, {"x11"}, 0,
         "SDL_VIDEODRIVER is x11: X display :4999 did not open"},
        {"SDL_VIDEODRIVER's other drivers fail in SDL's words", "caca", nullptr, false, "", -1, {"caca"}, 0,
         "SDL_VIDEODRIVER is caca: No available video device"},
        {"classic, no display at all", nullptr, nullptr, false, "caca,dummy", -1, {"fbcon"}, 0,
         "no display: DISPLAY is not set, no frame buffer"},
        {"classic, a frame buffer", nullptr, nullptr, false, "fbcon", 0, {"fbcon"}, 0, ""},
        {"classic, an X display that is not there", nullptr, ":4999", false, "aalib", -1, {"x11", "fbcon"}, 0,
         "no display: X display :4999 did not open, no frame buffer"},
        {"classic, an X display elsewhere refuses twice", nullptr, "otherhost:0", false, "", -1,
         {"x11", "x11", "fbcon"}, 1, "no display: X display otherhost:0 did not open, twice, no frame buffer"},
        {"SDL2 takes the drivers as one list", nullptr, ":4999", true, "kmsdrm", 0, {"x11,wayland,kmsdrm"}, 0, ""},
        {"SDL2 without DISPLAY", nullptr, nullptr, true, "offscreen,dummy", -1, {"wayland,kmsdrm"}, 0,
         "no display: DISPLAY is not set, no Wayland compositor, no KMS display"},
    };
    const char* saved_driver = std::getenv("SDL_VIDEODRIVER");
    const std::string driver_before = saved_driver != nullptr ? saved_driver : "";
    const char* saved_display = std::getenv("DISPLAY");
    const std::string display_before = saved_display != nullptr ? saved_display : "";
    const StartCalls calls{fake_init, fake_quit, fake_pause};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_env("SDL_VIDEODRIVER", c.videodriver);
        set_env("DISPLAY", c.display);
        tries.clear();
        opens = c.opens;
        pauses = 0;
        SDL_SetError("none");
        EXPECT_EQ(start_sdl(0, c.sdl2 ? SDL2_DRIVERS : CLASSIC_DRIVERS, c.sdl2, calls), c.result);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(pauses, c.pauses);
        if (c.result != 0) {
            EXPECT_STREQ(SDL_GetError(), c.reason);
        }
        // As it was: set only when the case set it.
        const char* after = std::getenv("SDL_VIDEODRIVER");
        EXPECT_STREQ(after != nullptr ? after : "(unset)", c.videodriver != nullptr ? c.videodriver : "(unset)");
    }
    // An X display that refuses once opens at the second try.
    set_env("SDL_VIDEODRIVER", nullptr);
    set_env("DISPLAY", "otherhost:0");
    tries.clear();
    pauses = 0;
    opens = "";
    auto second_opens = [](Uint32 flags) {
        opens = tries.empty() ? "" : "x11";
        return fake_init(flags);
    };
    EXPECT_EQ(start_sdl(0, CLASSIC_DRIVERS, false, StartCalls{second_opens, fake_quit, fake_pause}), 0);
    EXPECT_EQ(tries, (std::vector<std::string>{"x11", "x11"}));
    EXPECT_EQ(pauses, 1);
    set_env("SDL_VIDEODRIVER", saved_driver != nullptr ? driver_before.c_str() : nullptr);
    set_env("DISPLAY", saved_display != nullptr ? display_before.c_str() : nullptr);
}

namespace {

// Counts SDL's fills, to see whether a frame was drawn in full.
int fills = 0;
int counting_fill(SDL_Surface* dst, SDL_Rect* to, Uint32 colour)
{
    ++fills;
    return SDL_FillRect(dst, to, colour);
}

}  // namespace

// The machine's drawing gives the picture that drawing every call gives,
// also when a frame does not fit the record, draws from the picture itself
// or draws into another surface: then that frame is drawn at once, and the
// frame after it in full, although its calls are those of the frame before.
TEST(DesktopDraw, AFrameTheRecordCannotHoldIsDrawnAtOnceAndTheNextInFull)
{
    constexpr int W = 64;
    constexpr int H = 48;
    const Surface picture = surface16(W, H);
    const Surface expected = surface16(W, H);
    const Surface tile = surface16(8, 8);
    const Surface other = surface16(8, 8);
    ASSERT_TRUE(picture && expected && tile && other);
    SDL_FillRect(tile.get(), nullptr, 0x07E0);
    static Drawing d;
    drawing_start(d, picture.get(), SDL_UpperBlit, counting_fill);

    // A frame: a background, then `count` small fills, then the tile.
    auto frame = [&](int count, Uint16 colour, bool odd) {
        SDL_FillRect(expected.get(), nullptr, 0x001F);
        drawing_fill(d, picture.get(), nullptr, 0x001F);
        for (int i = 0; i < count; ++i) {
            SDL_Rect r{static_cast<Sint16>(i % W), static_cast<Sint16>((i / W) % H), 1, 1};
            SDL_Rect r2 = r;
            SDL_FillRect(expected.get(), &r, colour);
            drawing_fill(d, picture.get(), &r2, colour);
        }
        SDL_Rect at{10, 10, 0, 0};
        SDL_Rect at2 = at;
        SDL_UpperBlit(tile.get(), nullptr, expected.get(), &at);
        drawing_blit(d, tile.get(), nullptr, picture.get(), &at2);
        if (odd) {
            // From the picture onto itself, and into a surface of its own.
            SDL_Rect from{10, 10, 8, 8};
            SDL_Rect to{40, 30, 0, 0};
            SDL_Rect from2 = from;
            SDL_Rect to2 = to;
            SDL_UpperBlit(expected.get(), &from, expected.get(), &to);
            drawing_blit(d, picture.get(), &from2, picture.get(), &to2);
            drawing_fill(d, other.get(), nullptr, 0xFFFF);
        }
    };
    const struct {
        const char* what;
        int count;
        Uint16 colour;
        bool odd;
        bool in_full;  // the flip draws the whole frame again
    } frames[] = {
        {"the first frame is drawn in full", 10, 0xF800, false, true},
        {"the same frame again draws nothing", 10, 0xF800, false, false},
        {"one more call than the record holds", MAX_FRAME_OPS, 0xFFE0, false, false},
        {"after it, the frame before's calls, drawn in full", 10, 0xF800, false, true},
        {"the same frame again draws nothing", 10, 0xF800, false, false},
        {"a blit from the picture and a fill elsewhere", 10, 0xF800, true, false},
        {"after it, the same calls, drawn in full", 10, 0xF800, false, true},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        frame(f.count, f.colour, f.odd);
        fills = 0;
        SDL_Rect areas[MAX_DAMAGE];
        drawing_flip(d, areas);
        EXPECT_TRUE(same_pixels(picture.get(), expected.get()));
        EXPECT_EQ(fills > 0, f.in_full);
        if (f.in_full) {
            // The background's fill is drawn over the whole picture: every row.
            for (int y = 0; y < H; ++y) {
                ASSERT_TRUE(d.row_drawn[y]) << "row " << y;
            }
        }
        std::fill(d.row_drawn, d.row_drawn + MAX_PICTURE_ROWS, false);
    }
    drawing_start(d, nullptr, SDL_UpperBlit, SDL_FillRect);
}
