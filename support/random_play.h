// Plays the whole program headless on the scripted machine, driven by a
// stream of input bytes, and checks the play-field model after every frame.
// The random-input run feeds it seeded random bytes, the fuzz target the
// fuzzer's bytes, and the regression tests stored inputs.
#pragma once

#include <cstddef>
#include <cstdint>

// What a run saw; printed by the tools, read by the tests.
struct PlayStats {
    long frames;        // flips checked
    long restarts;      // program starts after the first (exit button or quit request)
    long attempts;      // level attempts begun
    long clears;        // levels cleared
    long completions;   // completion screens (last level cleared)
    long game_overs;    // game-over screens opened
    long pauses;        // pause screens opened
    int deepest_level;  // highest curr_map played
};

// Frames a stored input (fuzz input or regression) plays at most.
constexpr long SCRIPT_FRAMES = 3000;

// Where the next input byte comes from: returns 0..255, or -1 when the input is used up.
using ByteSource = int (*)(void* context);

// Runs the program from its start (notice page) until the input is used up
// or max_frames frames have been checked, then asks it to quit and lets it
// shut down. Leaving the program (exit button or quit request) starts it
// again. Returns false at the first broken invariant, with a message in
// `failure` (NUL-terminated, cut to `failure_size`).
bool play_program(ByteSource next_byte, void* context, long max_frames,
                  PlayStats& stats, char* failure, size_t failure_size);

// Calls observer(context) after every frame's checks, in the runs that
// follow, until set to nullptr (a test hashes the frames this way).
void play_observe(void (*observer)(void* context), void* context);

// The next byte of a seeded random input, biased towards deep states:
// long stretches that play the stored solutions, and short random ones.
int random_input_byte(void* state);

// The same op with the ways out of the program (exit button, quit request)
// taken out, for runs that must not restart it.
int without_leaving(int byte);

// Seeds the state random_input_byte reads (one uint64_t).
void seed_random_input(uint64_t& state, uint64_t seed);

// Checks the model as it stands between two frames; nullptr when it holds.
// Exposed for tests that break the model on purpose.
const char* model_fault();
