// See frame_work.h. The benchmark programs are linked with --wrap for
// SDL_UpperBlit and SDL_FillRect, so that the game's calls pass through the
// recorder here on their way to SDL.
#include "frame_work.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/game/screens.h"
#include "../src/map_data.h"
#include "../src/render/render.h"
#include "harness.h"
#include "random_play.h"
#include "scripted.h"
#include "sdl_contract.h"

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr int MAX_CALLS = 1024;
constexpr uint32_t BENCH_CLOCK_MS = 5000;  // any time past the first second

struct Call {
    SDL_Surface* src;  // nullptr: a fill
    SDL_Rect from;
    bool whole_from;
    SDL_Surface* dst;
    SDL_Rect to;
    bool whole_to;
    Uint32 color;
};

Call calls[MAX_CALLS];
int call_count = 0;
bool recording = false;

struct LeaveScreen {};
int frames_wanted = 0;
int frames_run = 0;
int record_frame = -1;  // frame whose calls are recorded, or -1

void count_screen_frame(int)
{
    ++frames_run;
    if (frames_run == record_frame) {
        call_count = 0;
        recording = true;
    } else if (frames_run == record_frame + 1) {
        recording = false;
    }
    if (frames_run >= frames_wanted) {
        throw LeaveScreen{};
    }
}

}  // namespace

int __wrap_SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (recording && call_count < MAX_CALLS) {
        Call& c = calls[call_count++];
        c = Call{src, {}, srcrect == nullptr, dst, {}, dstrect == nullptr, 0};
        if (srcrect != nullptr) {
            c.from = *srcrect;
        }
        if (dstrect != nullptr) {
            c.to = *dstrect;
        }
    }
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    if (recording && call_count < MAX_CALLS) {
        Call& c = calls[call_count++];
        c = Call{nullptr, {}, true, dst, {}, dstrect == nullptr, color};
        if (dstrect != nullptr) {
            c.to = *dstrect;
        }
    }
    return __real_SDL_FillRect(dst, dstrect, color);
}

void bench_display()
{
    if (screen != nullptr) {
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    script_reset();
    reset_state();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    screen = SDL_SetVideoMode(SCREEN_W, SCREEN_H, SCREEN_BPP, 0);
    load_pictures();
}

void bench_level()
{
    bench_display();
    reset_state();
    script_set_clock(BENCH_CLOCK_MS);
    script_set_pad(0);
    Player.lives = 3;
    init_maps(1);
    attempt_reset();
    second_marker = BENCH_CLOCK_MS / 1000;
}

void play_frame()
{
    engine_draw();
    countdown_step(SDL_GetTicks());
    play_step(0);
    end_tests();
}

void reload_pictures()
{
    free_pictures();
    load_pictures();
}

int screen_frames(void (*screen_loop)(), int frames)
{
    frames_wanted = frames;
    frames_run = 0;
    script_on_flip(count_screen_frame);
    try {
        screen_loop();
    } catch (const LeaveScreen&) {
    }
    script_on_flip(nullptr);
    return frames_run;
}

void level_start_banner()
{
    aktion(OUTCOME_START);
}

void record_sdl_calls(void (*work)())
{
    call_count = 0;
    recording = true;
    work();
    recording = false;
}

void record_screen_frame(void (*screen_loop)())
{
    call_count = 0;
    record_frame = 1;  // from the first flip to the second: one whole frame
    screen_frames(screen_loop, 2);
    record_frame = -1;
    recording = false;
}

void replay_sdl_calls()
{
    for (int i = 0; i < call_count; ++i) {
        const Call& c = calls[i];
        SDL_Rect from = c.from;
        SDL_Rect to = c.to;
        if (c.src == nullptr) {
            __real_SDL_FillRect(c.dst, c.whole_to ? nullptr : &to, c.color);
        } else {
            __real_SDL_UpperBlit(c.src, c.whole_from ? nullptr : &from, c.dst, c.whole_to ? nullptr : &to);
        }
    }
}

int recorded_calls()
{
    return call_count;
}
