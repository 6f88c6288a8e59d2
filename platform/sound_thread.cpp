// The sound thread of the desktop and scripted machines, started by gp2x_init.
#include "gp2x.h"
#include "sound_thread.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::thread sound_thread;
std::atomic<bool> sound_running{false};
std::atomic<long> blocks_done{0};

// The block comes made: allocating it on the new thread would happen at
// a moment of its own, perhaps during play.
void sound_loop(std::vector<int16_t> block, int rate, int channels, int blocks_per_second)
{
    // Frames per block alternate so that a second holds exactly `rate` frames.
    const auto period = std::chrono::nanoseconds(1000000000LL / blocks_per_second);
    auto next = std::chrono::steady_clock::now();
    long frames_sent = 0;
    for (long n = 0; sound_running.load(); ++n) {
        const long second_block = n % blocks_per_second;
        const long due = static_cast<long>(rate) * (second_block + 1) / blocks_per_second;
        const long frames = due - frames_sent;
        frames_sent = (second_block + 1 == blocks_per_second) ? 0 : due;
        gp2x_sound_frame(nullptr, block.data(), static_cast<int>(frames * channels));
        ++blocks_done;
        // The desktop has no use for the samples: they are silence and are dropped.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

void gp2x_init(int ticks_per_second, int bpp, int rate, int bits, int stereo,
               int frames_per_second, int solid_font)
{
    // The library's own timer, video layer and text printer have no use off the console.
    (void)ticks_per_second;
    (void)bpp;
    (void)solid_font;
    sound_thread_start(rate, bits, stereo, frames_per_second);
}

void sound_thread_start(int rate, int bits, int stereo, int blocks_per_second)
{
    (void)bits;  // always 16-bit samples here
    if (sound_running.exchange(true)) {
        return;
    }
    static bool stop_registered = false;
    if (!stop_registered) {
        // The thread is joined at normal exit too, before its handle is destroyed.
        stop_registered = true;
        std::atexit(sound_thread_stop);
    }
    const int channels = stereo ? 2 : 1;
    const int blocks = blocks_per_second > 0 ? blocks_per_second : 60;
    std::vector<int16_t> block(static_cast<size_t>(rate / blocks + 1) * channels);
    sound_thread = std::thread(sound_loop, std::move(block), rate, channels, blocks);
}

void sound_thread_stop()
{
    sound_running = false;
    if (sound_thread.joinable()) {
        sound_thread.join();
    }
}

bool sound_thread_running()
{
    return sound_running.load();
}

long sound_blocks_done()
{
    return blocks_done.load();
}
