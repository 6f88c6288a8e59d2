// Key presses from the environment, for tests of the real program on a
// display that has no keys (SDL's dummy driver, the handheld port's test):
//   PELK_TEST_KEYS="return,return,escape"
// Keys by SDL's names (any case). Each is pressed and let go once the game
// has flipped TEST_KEY_GAP_FRAMES pictures since the last one, counted from
// its first: a screen reads every press made while it shows, so the next
// press waits until the screen after it is surely up, however slowly the
// machine runs. Without the variable nothing starts; the game's own calls
// never pass here.
#include "desktop_stats.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long TEST_KEY_GAP_FRAMES = 20;

SDLKey key_named(const std::string& name)
{
    for (int k = SDLK_FIRST; k < SDLK_LAST; ++k) {
        if (strcasecmp(SDL_GetKeyName(static_cast<SDLKey>(k)), name.c_str()) == 0) {
            return static_cast<SDLKey>(k);
        }
    }
    return SDLK_UNKNOWN;
}

void wait_for_frame_count(unsigned long count)
{
    while (frames_flipped.load(std::memory_order_relaxed) < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void press_keys(std::string script)
{
    // Key names are SDL's once its video runs, which the first flip shows.
    wait_for_frame_count(1);
    unsigned long next = frames_flipped.load(std::memory_order_relaxed) + TEST_KEY_GAP_FRAMES;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t end = std::min(script.find(',', start), script.size());
        const std::string name = script.substr(start, end - start);
        start = end + 1;
        wait_for_frame_count(next);
        const SDLKey key = key_named(name);
        if (key == SDLK_UNKNOWN) {
            std::fprintf(stderr, "pelk: PELK_TEST_KEYS: no key '%s'\n", name.c_str());
            return;
        }
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        e.key.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        std::fprintf(stderr, "pelk: test key %s\n", name.c_str());
        next = frames_flipped.load(std::memory_order_relaxed) + TEST_KEY_GAP_FRAMES;
    }
}

struct TestKeys {
    TestKeys()
    {
        const char* script = std::getenv("PELK_TEST_KEYS");
        if (script != nullptr && *script != '\0') {
            std::thread(press_keys, std::string(script)).detach();
        }
    }
} test_keys;

}  // namespace
