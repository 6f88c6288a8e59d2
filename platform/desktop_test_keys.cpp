// Key presses from the environment, for tests of the real program on a
// display that has no keys (SDL's dummy driver, the handheld port's test):
//   PELK_TEST_KEYS="return,return,escape"
// Keys by SDL's names (any case). Each is pressed and let go once the game
// has flipped TEST_KEY_GAP_FRAMES pictures since the last one, counted from
// its first: a screen reads every press made while it shows, so the next
// press waits until the screen after it is surely up, however slowly the
// machine runs. On the compatibility layer a press goes into SDL2's queue,
// as a real key's would, and the layer takes it in on the game's thread
// (its own queue is not to be filled from another thread). Without the
// variable nothing starts; the game's own calls never pass here.
#include "desktop_sdl2.h"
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

// SDL2's key event, as its headers lay it out (they cannot be included
// beside SDL 1.2's), in its 56-byte event union.
constexpr Uint32 SDL2_KEYDOWN = 0x300;
constexpr Uint32 SDL2_KEYUP = 0x301;
struct Sdl2KeyEvent {
    Uint32 type, timestamp, window;
    Uint8 state, repeat, padding2, padding3;
    Sint32 scancode, sym;
    Uint16 mod;
    Uint32 unused;
};
union Sdl2Event {
    Sdl2KeyEvent key;
    Uint8 padding[56];
};

// SDL2's calls for a press, when the layer has loaded SDL2.
struct Sdl2Keys {
    int (*push)(Sdl2Event*) = nullptr;
    Sint32 (*key_from_name)(const char*) = nullptr;
    Sint32 (*scancode_from_name)(const char*) = nullptr;
};

Sdl2Keys find_sdl2()
{
    Sdl2Keys calls;
    calls.push = reinterpret_cast<int (*)(Sdl2Event*)>(sdl2_function("SDL_PushEvent"));
    calls.key_from_name = reinterpret_cast<Sint32 (*)(const char*)>(sdl2_function("SDL_GetKeyFromName"));
    calls.scancode_from_name = reinterpret_cast<Sint32 (*)(const char*)>(sdl2_function("SDL_GetScancodeFromName"));
    return calls;
}

// A press and release of the key through SDL2; false when it has no such key.
bool press_sdl2(const Sdl2Keys& sdl2, const std::string& name)
{
    Sdl2Event e{};
    e.key.sym = sdl2.key_from_name(name.c_str());
    e.key.scancode = sdl2.scancode_from_name(name.c_str());
    if (e.key.sym == 0 || e.key.scancode == 0) {
        return false;
    }
    e.key.type = SDL2_KEYDOWN;
    e.key.state = SDL_PRESSED;
    sdl2.push(&e);
    e.key.type = SDL2_KEYUP;
    e.key.state = SDL_RELEASED;
    sdl2.push(&e);
    return true;
}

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

// A press and release of the key through SDL 1.2 itself; false when it has no such key.
bool press_sdl12(const std::string& name)
{
    const SDLKey key = key_named(name);
    if (key == SDLK_UNKNOWN) {
        return false;
    }
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    return true;
}

void press_keys(std::string script)
{
    // Key names are SDL's once its video runs, which the first flip shows.
    wait_for_frame_count(1);
    const Sdl2Keys sdl2 = find_sdl2();
    const bool through_sdl2 = sdl2.push != nullptr && sdl2.key_from_name != nullptr && sdl2.scancode_from_name != nullptr;
    unsigned long next = frames_flipped.load(std::memory_order_relaxed) + TEST_KEY_GAP_FRAMES;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t end = std::min(script.find(',', start), script.size());
        const std::string name = script.substr(start, end - start);
        start = end + 1;
        wait_for_frame_count(next);
        if (!(through_sdl2 ? press_sdl2(sdl2, name) : press_sdl12(name))) {
            std::fprintf(stderr, "pelk: PELK_TEST_KEYS: no key '%s'\n", name.c_str());
            return;
        }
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
