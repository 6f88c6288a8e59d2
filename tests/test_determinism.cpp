// The same input gives the same frames, and a recorded run of level 1 keeps
// its stored hash, so that an unintended change in drawing or rules shows.
//
// After an intended change (new pictures, a rule mended), store the new hash:
//   make golden-hash
// which runs RecordedLevelOneKeepsItsHash with PELK_WRITE_GOLDEN=1; it
// prints the new hash and writes it to tests/golden/level_one.hash.
#include "harness.h"
#include "random_play.h"

#include "../src/base/display.h"
#include "../src/base/field.h"
#include "../src/game/engine.h"
#include "../src/map_data.h"
#include "gp2x.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t FNV_OFFSET = 1469598103934665603ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

uint64_t mix(uint64_t h, uint64_t v)
{
    return (h ^ v) * FNV_PRIME;
}

constexpr int PIXELS_PER_WORD = 4;  // 16-bit pixels mixed in as one 64-bit value

// The frame on screen and the model behind it, four pixels at a time. The
// pixels are taken as values, the first in the low bits, so the hash is the
// same on machines of either byte order.
uint64_t frame_fingerprint()
{
    uint64_t h = FNV_OFFSET;
    SDL_LockSurface(screen);
    const auto* pixels = static_cast<const uint8_t*>(screen->pixels);
    for (int y = 0; y < screen->h; ++y) {
        const uint8_t* row = pixels + y * screen->pitch;
        for (int x = 0; x + PIXELS_PER_WORD <= screen->w; x += PIXELS_PER_WORD) {
            uint64_t v = 0;
            for (int k = 0; k < PIXELS_PER_WORD; ++k) {
                uint16_t pixel;
                std::memcpy(&pixel, row + (x + k) * 2, sizeof pixel);
                v |= uint64_t{pixel} << (16 * k);
            }
            h = mix(h, v);
        }
    }
    SDL_UnlockSurface(screen);
    const int32_t model[] = {Player.score, Player.lives, Player.lost_life, curr_map, MapData.time,
                             MapData.tiles_left, px, py, fig_col, fig_row, move_state};
    for (int32_t v : model) {
        h = mix(h, static_cast<uint32_t>(v));
    }
    return h;
}

void record_frame(void* p)
{
    static_cast<std::vector<uint64_t>*>(p)->push_back(frame_fingerprint());
}

std::vector<uint64_t> hashed_run(uint64_t seed, long frames)
{
    std::vector<uint64_t> hashes;
    hashes.reserve(static_cast<size_t>(frames) + 16);
    uint64_t random = 0;
    seed_random_input(random, seed);
    play_observe(record_frame, &hashes);
    PlayStats stats{};
    char failure[512];
    const bool ok = play_program(random_input_byte, &random, frames, stats, failure, sizeof failure);
    play_observe(nullptr, nullptr);
    EXPECT_TRUE(ok) << failure;
    return hashes;
}

}  // namespace

TEST(Determinism, SameInputGivesTheSameFrames)
{
    const std::vector<uint64_t> first = hashed_run(21, 4000);
    const std::vector<uint64_t> second = hashed_run(21, 4000);
    ASSERT_EQ(first.size(), 4000u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "frames differ first at frame " << i + 1;
    }
    // And a different seed is a different run, so the hash does see the screen.
    EXPECT_NE(hashed_run(22, 4000), first);
}


namespace {

// Level 1 played by its stored solution: level-start banner confirmed, each
// move held until it begins, level-done banner confirmed. Every frame goes
// into one hash.
uint64_t level_one_run_hash(int& frames)
{
    harness_start();
    init_maps(1);
    Player.lives = 3;
    script_press(1, BTN_START);
    script_press(200, BTN_CONFIRM);  // the moves take under 150 frames
    uint64_t h = FNV_OFFSET;
    frames = 0;
    add_flip_hook([&](int) {
        h = mix(h, frame_fingerprint());
        ++frames;
    });
    replay_moves(levels[0].solution);
    engine();
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(curr_map, 2);
    clear_flip_hooks();
    harness_stop();
    return h;
}

}  // namespace

TEST(Determinism, RecordedLevelOneKeepsItsHash)
{
    int frames = 0;
    const uint64_t h = level_one_run_hash(frames);
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    const std::string path = std::string(PELK_GOLDEN_DIR) + "/level_one.hash";
    if (std::getenv("PELK_WRITE_GOLDEN") != nullptr) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
        std::printf("level 1 run: %d frames, hash %s written to %s\n", frames, text, path.c_str());
        return;
    }
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << path << " is missing: run make golden-hash";
    char stored[32] = {};
    ASSERT_EQ(std::fscanf(f, "%31s", stored), 1);
    std::fclose(f);
    EXPECT_STREQ(text, stored) << "level 1 now draws or plays differently (" << frames
                               << " frames); if that is intended, run make golden-hash";
}
