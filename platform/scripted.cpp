// The scripted machine: see scripted.h.
#include "scripted.h"

#include "gp2x.h"
#include "sdl_contract.h"
#include "sound_thread.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace {

// Virtual milliseconds: waits add to it and script_set_clock replaces it, while a flip or an event
// poll leaves it as it is.
uint32_t clock_ms = 0;
int frame = 0;
// Events with the same frame number keep the order in which they were scheduled, since a multimap
// inserts equal keys at the end of their range.
std::multimap<int, SDL_Event> scheduled;        // by frame
std::multimap<int, uint32_t> scheduled_taps;    // pad bits latched at that frame
std::deque<SDL_Event> pending;                  // delivered in order
struct Hold {
    int first, last;
    uint32_t mask;
};
std::vector<Hold> holds;
uint32_t standing_mask = 0;
std::function<void(int)> flip_hook;
bool fail_video = false;
int deinit_calls = 0;
bool deinit_returns = false;
long pad_reads = 0;

// Expects frame to hold the new number already, and takes only the entries filed under exactly
// that number.
void release_frame_events()
{
    auto range = scheduled.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) {
        pending.push_back(it->second);
    }
    scheduled.erase(range.first, range.second);
    auto taps = scheduled_taps.equal_range(frame);
    for (auto it = taps.first; it != taps.second; ++it) {
        pad_latch(it->second);
    }
    scheduled_taps.erase(taps.first, taps.second);
}

}  // namespace

void script_reset()
{
    clock_ms = 0;
    frame = 0;
    scheduled.clear();
    scheduled_taps.clear();
    // The latch is kept outside this file's variables, so it needs its own call to be emptied.
    pad_latch_clear();
    pending.clear();
    holds.clear();
    standing_mask = 0;
    flip_hook = nullptr;
    fail_video = false;
    deinit_calls = 0;
    deinit_returns = false;
    pad_reads = 0;
    // Events left in SDL's real queue would otherwise reach the next script through the fallback
    // in __wrap_SDL_PollEvent.
    SDL_Event drop;
    while (SDL_WasInit(SDL_INIT_VIDEO) && __real_SDL_PollEvent(&drop)) {
    }
}

void script_press(int at, int button)
{
    SDL_Event e{};
    e.jbutton.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = 0;
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = SDL_PRESSED;
    // The current frame's entries have already been released, so one filed now would never come
    // out. In frame 3, a press for frame 3 is queued at once, while one for 5 waits for the flip
    // that makes frame 5.
    if (at <= frame) {
        pending.push_back(e);
    } else {
        scheduled.emplace(at, e);
    }
}

void script_tap(int at, int button)
{
    script_press(at, button);
    if (at <= frame) {
        pad_latch(1u << button);
    } else {
        scheduled_taps.emplace(at, 1u << button);
    }
}

void script_quit(int at)
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    if (at <= frame) {
        pending.push_back(e);
    } else {
        scheduled.emplace(at, e);
    }
}

void script_hold(int first, int last, uint32_t mask)
{
    holds.push_back({first, last, mask});
}

void script_set_pad(uint32_t mask)
{
    standing_mask = mask;
}

void script_set_clock(uint32_t ms)
{
    clock_ms = ms;
}

int script_frame()
{
    return frame;
}

long script_pad_reads()
{
    return pad_reads;
}

uint32_t script_clock()
{
    return clock_ms;
}

void script_on_flip(std::function<void(int)> hook)
{
    flip_hook = std::move(hook);
}

void script_fail_video_mode(bool fail)
{
    fail_video = fail;
}

int script_deinit_calls()
{
    return deinit_calls;
}

void script_deinit_returns(bool returns)
{
    deinit_returns = returns;
}

bool script_sound_running()
{
    return sound_thread_running();
}

Uint32 __wrap_SDL_GetTicks(void)
{
    return clock_ms;
}

void __wrap_SDL_Delay(Uint32 ms)
{
    clock_ms += ms;
}

int __wrap_SDL_PollEvent(SDL_Event* event)
{
    if (!pending.empty()) {
        *event = pending.front();
        pending.pop_front();
        return 1;
    }
    // Events a test pushed itself with SDL_PushEvent.
    return __real_SDL_PollEvent(event);
}

int __wrap_SDL_Flip(SDL_Surface* surface)
{
    const int result = __real_SDL_Flip(surface);
    ++frame;
    // The old latch goes before the new frame's taps are released, or they would be wiped unread.
    // The hook runs last, so a tap it scripts for the frame it is given is latched at once and
    // lasts until the next flip.
    pad_latch_clear();
    release_frame_events();
    if (flip_hook) {
        flip_hook(frame);
    }
    return result;
}

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    if (fail_video) {
        SDL_SetError("scripted video mode failure");
        return nullptr;
    }
    return __real_SDL_SetVideoMode(width, height, bpp, flags);
}

uint32_t gp2x_joystick_read()
{
    ++pad_reads;
    uint32_t mask = standing_mask;
    // Both ends count and overlapping holds add up: with PAD_UP for 2..5 and PAD_RIGHT for 4..6,
    // frame 5 reads 0x41 and frame 6 reads 0x40.
    for (const auto& h : holds) {
        if (frame >= h.first && frame <= h.last) {
            mask |= h.mask;
        }
    }
    return pad_fold_diagonal(mask | pad_latched());
}

void gp2x_deinit()
{
    ++deinit_calls;
    // Joined before either way out, so no sound callback is still running when the test regains
    // control.
    sound_thread_stop();
    if (deinit_returns) {
        return;
    }
    throw ProgramExit{0};
}
