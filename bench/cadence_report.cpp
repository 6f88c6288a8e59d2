// Linked into pelk_cadence, the real game for the frame-cadence benchmark
// (tools/cadence_bench.py) and the tests of the desktop's display paths:
// from start-up on, a thread of its own prints every 100 ms a line
// "ms flipped shown x11_loads x11_calls canvas_shows" with the milliseconds
// since start and the desktop layer's counts so far (desktop_stats.h,
// desktop_x11.h), for the benchmark or the test to read.
#include "desktop_stats.h"
#include "desktop_x11.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr auto REPORT_PERIOD = std::chrono::milliseconds(100);

void report_loop()
{
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (;;) {
        next += REPORT_PERIOD;
        std::this_thread::sleep_until(next);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("%lld %lu %lu %d %ld %ld\n", static_cast<long long>(ms.count()), frames_flipped.load(),
                    frames_shown.load(), x11_loads(), x11_calls(), canvas_shows());
        std::fflush(stdout);
    }
}

// Started before main; the game's exit ends it.
const bool reporting = [] {
    std::thread(report_loop).detach();
    return true;
}();

}  // namespace
