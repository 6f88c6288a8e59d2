// libFuzzer target: the input is a script of presses and held directions
// (the op bytes of random_play.h) fed to the whole program from its start
// screen. A broken invariant aborts, so the fuzzer keeps the input.
#include "random_play.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t next;
};

int input_byte(void* p)
{
    auto& in = *static_cast<Input*>(p);
    return in.next < in.size ? in.data[in.next++] : -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size, 0};
    PlayStats stats{};
    char failure[512];
    if (!play_program(input_byte, &in, SCRIPT_FRAMES, stats, failure, sizeof failure)) {
        std::fprintf(stderr, "invariant broken: %s\n", failure);
        std::abort();
    }
    return 0;
}
