// make bench: times of start-up, one play frame, draw_map, one banner and one
// menu frame, each next to the bare SDL calls it makes, and the random-input
// run's frames per second.
#include "frame_work.h"

#include "../src/base/display.h"
#include "../src/main/frontend.h"
#include "../src/render/render.h"
#include "random_play.h"

#include <benchmark/benchmark.h>

namespace {

// Entering a screen loop and leaving it by an exception cost time too; a batch of 100 spreads that
// over its frames.
constexpr int SCREEN_BATCH = 100;  // frames of a screen loop per benchmark iteration
constexpr long RANDOM_FRAMES = 20000;

// Rate and invert together turn the count into seconds per frame: 50 iterations of 100 frames in
// 0.1 s give 0.1 / 5000, or 20 microseconds.
void per_frame(benchmark::State& state, int frames_per_iteration)
{
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frames_per_iteration,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Startup(benchmark::State& state)
{
    // Loads the pictures outside the timed loop, so that even the first reload has a full set to
    // free.
    bench_display();
    for (auto _ : state) {
        reload_pictures();
    }
}

void BM_PlayFrame(benchmark::State& state)
{
    bench_level();
    for (auto _ : state) {
        play_frame();
    }
}

void BM_PlayFrameBareSdl(benchmark::State& state)
{
    bench_level();
    // One real frame is recorded before timing starts. The loop then repeats only its blits and
    // fills, so the gap to BM_PlayFrame is the cost of the game's own code.
    record_sdl_calls(play_frame);
    state.counters["sdl_calls"] = recorded_calls();
    for (auto _ : state) {
        replay_sdl_calls();
    }
}

// The recorder takes a function without arguments, hence this wrapper; it reads screen at each
// call, after bench_level has set it.
void draw_map_on_screen()
{
    draw_map(screen);
}

void BM_DrawMap(benchmark::State& state)
{
    bench_level();
    for (auto _ : state) {
        draw_map_on_screen();
    }
}

void BM_DrawMapBareSdl(benchmark::State& state)
{
    bench_level();
    record_sdl_calls(draw_map_on_screen);
    state.counters["sdl_calls"] = recorded_calls();
    for (auto _ : state) {
        replay_sdl_calls();
    }
}

// A screen loop's frame includes its event poll, flip (a no-op on the dummy
// display) and wait (on the scripted clock, so no real time).
void screen_bench(benchmark::State& state, void (*screen_loop)())
{
    bench_level();
    // A trial of two frames. A screen that returns by itself runs fewer flips than asked for, and
    // per_frame, which assumes full batches, would then divide by frames that never ran.
    if (screen_frames(screen_loop, 2) < 2) {
        state.SkipWithError("the screen returns at once");
        return;
    }
    for (auto _ : state) {
        screen_frames(screen_loop, SCREEN_BATCH);
    }
    per_frame(state, SCREEN_BATCH);
}

void screen_bare_bench(benchmark::State& state, void (*screen_loop)())
{
    bench_level();
    record_screen_frame(screen_loop);
    // Zero also stands for a record that cannot be replayed as the frame: one with a call into
    // another surface, or with more calls than it holds.
    if (recorded_calls() == 0) {
        state.SkipWithError("the screen returns at once");
        return;
    }
    state.counters["sdl_calls"] = recorded_calls();
    for (auto _ : state) {
        replay_sdl_calls();
    }
}

void BM_BannerFrame(benchmark::State& state)
{
    screen_bench(state, level_start_banner);
}

void BM_BannerFrameBareSdl(benchmark::State& state)
{
    screen_bare_bench(state, level_start_banner);
}

void BM_MenuFrame(benchmark::State& state)
{
    screen_bench(state, menu);
}

void BM_MenuFrameBareSdl(benchmark::State& state)
{
    screen_bare_bench(state, menu);
}

// The whole program under random input, checks included.
void BM_RandomRun(benchmark::State& state)
{
    long frames = 0;
    for (auto _ : state) {
        // Seeded afresh in each iteration, so that every run draws its input from the same
        // starting point and the iterations can be compared.
        uint64_t random = 0;
        seed_random_input(random, 1);
        PlayStats stats{};
        char failure[512];
        if (!play_program(random_input_byte, &random, RANDOM_FRAMES, stats, failure, sizeof failure)) {
            state.SkipWithError(failure);
            return;
        }
        // Adds the frames the run reports, so the rate below is the total over all iterations
        // divided by their time.
        frames += stats.frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames),
                                                             benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameBareSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMapBareSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BannerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BannerFrameBareSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrameBareSdl)->Unit(benchmark::kMicrosecond);
// The count is fixed at 3 because one iteration is already a run of 20000 frames.
BENCHMARK(BM_RandomRun)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
