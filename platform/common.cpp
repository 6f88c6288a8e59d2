// Pieces of the console layer that every machine shares.
#include "gp2x.h"
#include "sound_thread.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

uint32_t pad_fold_diagonal(uint32_t mask)
{
    constexpr uint32_t DIRECTIONS = PAD_UP | PAD_UP_LEFT | PAD_LEFT | PAD_DOWN_LEFT | PAD_DOWN |
                                    PAD_DOWN_RIGHT | PAD_RIGHT | PAD_UP_RIGHT;
    const struct { uint32_t diagonal, folded; } folds[] = {
        {PAD_UP_LEFT, PAD_UP | PAD_LEFT},
        {PAD_DOWN_LEFT, PAD_DOWN | PAD_LEFT},
        {PAD_DOWN_RIGHT, PAD_DOWN | PAD_RIGHT},
        {PAD_UP_RIGHT, PAD_UP | PAD_RIGHT},
    };
    for (const auto& f : folds) {
        if ((mask & DIRECTIONS) == f.diagonal) {
            return (mask & ~DIRECTIONS) | f.folded;
        }
    }
    return mask;
}

namespace {

uint32_t latched = 0;  // controls pressed since the last flip

}  // namespace

void pad_latch(uint32_t bits)
{
    latched |= bits;
}

uint32_t pad_latched()
{
    return latched;
}

void pad_latch_clear()
{
    latched = 0;
}

namespace {

std::thread sound_thread;
std::atomic<bool> sound_running{false};
std::atomic<long> blocks_done{0};

void sound_loop(int rate, int channels, int blocks_per_second)
{
    // Frames per block alternate so that a second holds exactly `rate` frames.
    std::vector<int16_t> block(static_cast<size_t>(rate / blocks_per_second + 1) * channels);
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
    sound_thread = std::thread(sound_loop, rate, channels, blocks_per_second > 0 ? blocks_per_second : 60);
}

void sound_thread_stop()
{
    sound_running = false;
    if (sound_thread.joinable()) {
        sound_thread.join();
    }
}

long sound_blocks_done()
{
    return blocks_done.load();
}
