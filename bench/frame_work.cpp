// See frame_work.h. The benchmark programs are linked with --wrap for
// SDL_UpperBlit and SDL_FillRect, so that the game's calls pass through the
// recorder here on their way to SDL; it keeps them in the frame record the
// desktop's redraw uses (frame_record.h).
#include "frame_work.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/game/screens.h"
#include "../src/map_data.h"
#include "../src/render/render.h"
#include "frame_record.h"
#include "harness.h"
#include "random_play.h"
#include "scripted.h"
#include "sdl_contract.h"

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr uint32_t BENCH_CLOCK_MS = 5000;  // any time past the first second

// The recorded frame's blits and fills into the screen, as the desktop's
// redraw notes them (frame_record.h); a call into another surface leaves the
// record incomplete, which replaying then says.
FrameOps recorded;
bool recording = false;

struct LeaveScreen {};
int frames_wanted = 0;
int frames_run = 0;
int record_frame = -1;  // frame whose calls are recorded, or -1

void count_screen_frame(int)
{
    ++frames_run;
    if (frames_run == record_frame) {
        recorded.count = 0;
        recorded.complete = true;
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
    if (recording) {
        if (dst != screen || src == nullptr || !note_op(recorded, blit_op(src, srcrect, dstrect))) {
            recorded.complete = false;
        }
    }
    return __real_SDL_UpperBlit(src, srcrect, dst, dstrect);
}

int __wrap_SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    if (recording) {
        if (dst != screen || !note_op(recorded, fill_op(dstrect, color))) {
            recorded.complete = false;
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
    recorded.count = 0;
    recorded.complete = true;
    recording = true;
    work();
    recording = false;
}

void record_screen_frame(void (*screen_loop)())
{
    recorded.count = 0;
    recorded.complete = true;
    record_frame = 1;  // from the first flip to the second: one whole frame
    screen_frames(screen_loop, 2);
    record_frame = -1;
    recording = false;
}

void replay_sdl_calls()
{
    draw_ops(recorded, screen, nullptr, __real_SDL_UpperBlit, __real_SDL_FillRect);
}

int recorded_calls()
{
    return recorded.complete ? recorded.count : 0;
}
