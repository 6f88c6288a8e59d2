// The sound thread of the desktop and scripted machines, started by gp2x_init.
#include "gp2x.h"
#include "sound_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::thread sound_thread;
std::atomic<bool> sound_running{false};
std::atomic<long> blocks_done{0};
std::mutex stop_mutex;                 // guards the stop's signal; held while sound_running is cleared
std::condition_variable stop_signal;   // wakes the thread at once when it is stopped

// Nothing plays the samples off the console: they are silence and are
// dropped. So rather than wake for each of the 60 blocks a second, the
// thread hands the game a second's blocks in a row, then sleeps until the
// next second or its stop. The block comes made: allocating it on the new
// thread would happen at a moment of its own, perhaps during play.
void sound_loop(std::vector<int16_t> block, int rate, int channels, int blocks_per_second)
{
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(stop_mutex);
    while (sound_running.load()) {
        lock.unlock();
        // Frames per block alternate so that a second holds exactly `rate` frames.
        long frames_sent = 0;
        for (int n = 0; n < blocks_per_second; ++n) {
            const long due = static_cast<long>(rate) * (n + 1) / blocks_per_second;
            gp2x_sound_frame(nullptr, block.data(), static_cast<int>((due - frames_sent) * channels));
            frames_sent = due;
            ++blocks_done;
        }
        next += std::chrono::seconds(1);
        lock.lock();
        stop_signal.wait_until(lock, next, [] { return !sound_running.load(); });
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
    {
        const std::lock_guard<std::mutex> lock(stop_mutex);
        sound_running = false;
    }
    stop_signal.notify_all();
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
