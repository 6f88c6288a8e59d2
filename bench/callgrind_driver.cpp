// Runs one piece of work N times with callgrind collecting only around it,
// so that bench/callgrind.sh can divide the instruction count by N.
//   pelk_bench_driver WORK N
// WORK: startup, play, play-sdl, draw_map, draw_map-sdl, banner, banner-sdl,
// menu, menu-sdl, random.
#include "frame_work.h"

#include "../src/base/display.h"
#include "../src/main/frontend.h"
#include "../src/render/render.h"
#include "random_play.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void draw_map_on_screen()
{
    draw_map(screen);
}

// Returns the exit code: 0 after a completed run, 1 when play_program reports a failure.
int random_run(long frames)
{
    uint64_t random = 0;
    seed_random_input(random, 1);
    PlayStats stats{};
    char failure[512];
    // The macro flips collection rather than setting it, so callgrind must start with collection
    // off, and each toggle needs its partner. The second one comes before the check of ok, which
    // keeps the failure path out of the count.
    CALLGRIND_TOGGLE_COLLECT;
    const bool ok = play_program(random_input_byte, &random, frames, stats, failure, sizeof failure);
    CALLGRIND_TOGGLE_COLLECT;
    if (!ok) {
        std::fprintf(stderr, "%s\n", failure);
        return 1;
    }
    std::printf("frames %ld\n", stats.frames);
    return 0;
}

// Succeeds only if all n frames ran: with n = 100, a screen that returns after 40 flips prints 40
// and gives exit code 1.
int screen_run(void (*screen_loop)(), int n)
{
    screen_frames(screen_loop, 2);  // first frames outside the count
    CALLGRIND_TOGGLE_COLLECT;
    const int ran = screen_frames(screen_loop, n);
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("frames %d\n", ran);
    return ran == n ? 0 : 1;
}

// Needs a recording made just before. The printed n is the divisor for the instruction count; an
// empty or incomplete record gives exit code 1, as its replay would not stand for the frame.
int replay_run(int n)
{
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < n; ++i) {
        replay_sdl_calls();
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("frames %d (%d SDL calls each)\n", n, recorded_calls());
    return recorded_calls() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelk_bench_driver WORK N\n");
        return 2;
    }
    const char* work = argv[1];
    const int n = std::atoi(argv[2]);
    // Handled before bench_level, so this driver sets up no display or level ahead of
    // play_program.
    if (std::strcmp(work, "random") == 0) {
        return random_run(n);
    }
    // The other kinds of work need the display, the pictures and a level; startup too, since
    // reload_pictures begins by freeing what is loaded.
    bench_level();
    if (std::strcmp(work, "startup") == 0) {
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < n; ++i) {
            reload_pictures();
        }
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    if (std::strcmp(work, "play") == 0) {
        // One frame runs uncounted first, so that work done only on first use stays out of the
        // figure.
        play_frame();
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < n; ++i) {
            play_frame();
        }
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    if (std::strcmp(work, "play-sdl") == 0) {
        // The recording pass runs the game's code with collection still off; only the replay is
        // counted.
        record_sdl_calls(play_frame);
        return replay_run(n);
    }
    if (std::strcmp(work, "draw_map") == 0) {
        draw_map_on_screen();
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < n; ++i) {
            draw_map_on_screen();
        }
        CALLGRIND_TOGGLE_COLLECT;
        return 0;
    }
    if (std::strcmp(work, "draw_map-sdl") == 0) {
        record_sdl_calls(draw_map_on_screen);
        return replay_run(n);
    }
    if (std::strcmp(work, "banner") == 0) {
        return screen_run(level_start_banner, n);
    }
    if (std::strcmp(work, "banner-sdl") == 0) {
        record_screen_frame(level_start_banner);
        return replay_run(n);
    }
    if (std::strcmp(work, "menu") == 0) {
        return screen_run(menu, n);
    }
    if (std::strcmp(work, "menu-sdl") == 0) {
        record_screen_frame(menu);
        return replay_run(n);
    }
    std::fprintf(stderr, "unknown work %s\n", work);
    return 2;
}
