// Plays the whole program headless with seeded random input and checks the
// model after every frame.
//
//   pelk_random_run FRAMES [SEED] [--save FILE]   random input
//   pelk_random_run --replay FILE [FRAMES]        a stored input (fuzz finding)
//
// Prints the frames played, frames per second and what the run reached;
// exits 1 at the first broken invariant (and writes the input so far to FILE).
#include "random_play.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Holds the generator's state beside every byte drawn from it, in order, so that a failing run can
// be saved and fed back through --replay.
struct Recorder {
    uint64_t random;
    std::vector<unsigned char> bytes;
};

// Has the same shape as replay_byte, so play_program can take either source; p must point to the
// Recorder, just as replay_byte needs its own Replay.
int recorded_random_byte(void* p)
{
    auto& rec = *static_cast<Recorder*>(p);
    const int b = random_input_byte(&rec.random);
    rec.bytes.push_back(static_cast<unsigned char>(b));
    return b;
}

struct Replay {
    std::vector<unsigned char> bytes;
    size_t next;
};

int replay_byte(void* p)
{
    auto& rep = *static_cast<Replay*>(p);
    // Bytes come back as 0 to 255, so -1 cannot be mistaken for one; once the input is used up,
    // each further call gives -1 again.
    return rep.next < rep.bytes.size() ? rep.bytes[rep.next++] : -1;
}

bool read_file(const char* path, std::vector<unsigned char>& out)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    // An int, because fgetc's EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        out.push_back(static_cast<unsigned char>(c));
    }
    std::fclose(f);
    return true;
}

void write_file(const char* path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

int usage()
{
    std::fprintf(stderr, "usage: pelk_random_run FRAMES [SEED] [--save FILE]\n"
                         "       pelk_random_run --replay FILE [FRAMES]\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Has to be set before SDL starts its video; the last argument replaces a driver already named
    // in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (argc < 2) {
        return usage();
    }
    const char* replay_path = nullptr;
    const char* save_path = nullptr;
    long frames = 0;
    uint64_t seed = 1;
    // Counts the arguments that are not options, so these may stand before or after them: "5000 7
    // --save f" and "--save f 5000 7" both give 5000 frames with seed 7.
    int plain = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replay_path = argv[++i];
        } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
            save_path = argv[++i];
        } else if (plain == 0) {
            frames = std::strtol(argv[i], nullptr, 10);
            ++plain;
        } else if (plain == 1) {
            seed = std::strtoull(argv[i], nullptr, 10);
            ++plain;
        } else {
            return usage();
        }
    }
    // A random run needs a positive frame count, and text that is not a number parses as 0. A
    // replay may leave it out and then gets SCRIPT_FRAMES below.
    if (replay_path == nullptr && frames <= 0) {
        return usage();
    }

    Recorder rec;
    seed_random_input(rec.random, seed);
    Replay rep{{}, 0};
    if (replay_path != nullptr && !read_file(replay_path, rep.bytes)) {
        std::fprintf(stderr, "cannot read %s\n", replay_path);
        // Exit code 2 stands for bad arguments or unreadable input, which keeps 1 for a broken
        // invariant.
        return 2;
    }
    PlayStats stats{};
    char failure[512];
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = replay_path != nullptr
                        ? play_program(replay_byte, &rep, frames > 0 ? frames : SCRIPT_FRAMES, stats,
                                       failure, sizeof failure)
                        : play_program(recorded_random_byte, &rec, frames, stats, failure, sizeof failure);
    // Taken straight after the run, so that printing does not count towards the frame rate.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    if (replay_path != nullptr) {
        std::printf("input %s (%zu bytes)\n", replay_path, rep.bytes.size());
    } else {
        std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    }
    std::printf("frames %ld in %.1f s: %.0f frames per second\n", stats.frames, seconds,
                seconds > 0 ? stats.frames / seconds : 0.0);
    // restarts leaves out the first start, hence the added one.
    std::printf("program starts %ld, attempts %ld, levels cleared %ld, deepest level %d, "
                "completions %ld, game overs %ld, pauses %ld\n",
                stats.restarts + 1, stats.attempts, stats.clears, stats.deepest_level, stats.completions,
                stats.game_overs, stats.pauses);
    if (!ok) {
        std::printf("FAILED: %s\n", failure);
        // Only a random run fills rec; a replay's bytes are already in the file it came from.
        if (save_path != nullptr && replay_path == nullptr) {
            write_file(save_path, rec.bytes);
            std::printf("input written to %s (replay with --replay)\n", save_path);
        }
        return 1;
    }
    std::printf("no failure\n");
    return 0;
}
