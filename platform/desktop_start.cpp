// The display SDL starts on: see desktop_start.h.
#include "desktop_start.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

const DisplayDriver CLASSIC_DRIVERS[] = {
    {"x11", "X display"},
    {"fbcon", "no frame buffer"},
    {nullptr, nullptr},
};
const DisplayDriver SDL2_DRIVERS[] = {
    {"x11", "X display"},
    {"wayland", "no Wayland compositor"},
    {"kmsdrm", "no KMS display"},
    {nullptr, nullptr},
};

namespace {

constexpr Uint32 X_RETRY_PAUSE_MS = 100;
constexpr size_t MAX_REASON_PART = 120;  // the classic library keeps 4 arguments of 127 bytes
constexpr int MAX_REASON_PARTS = 4;

bool is_x11(const DisplayDriver& d)
{
    return std::strcmp(d.name, "x11") == 0;
}

const char* x_display()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0' ? display : nullptr;
}

// Whether the X display DISPLAY names is there: a local one has its socket;
// one on another machine is taken to be.
bool x_display_present(const char* display)
{
    const char* colon = std::strrchr(display, ':');
    if (colon == nullptr) {
        return false;
    }
    if (colon != display && std::strncmp(display, "unix:", 5) != 0) {
        return true;
    }
    const std::string number(colon + 1, std::strcspn(colon + 1, "."));
    struct stat st{};
    return !number.empty() && stat(("/tmp/.X11-unix/X" + number).c_str(), &st) == 0;
}

// SDL_Init on these drivers, named through SDL_VIDEODRIVER as SDL reads it
// there; SDL shut down again when none opened.
bool try_drivers(Uint32 flags, const std::string& names, const StartCalls& calls)
{
    setenv("SDL_VIDEODRIVER", names.c_str(), 1);
    const bool started = calls.init(flags) == 0;
    unsetenv("SDL_VIDEODRIVER");
    if (!started) {
        calls.quit();
    }
    return started;
}

// What is missing of a driver that did not open, or was not tried.
std::string missing(const DisplayDriver& d, bool tried_twice)
{
    if (!is_x11(d)) {
        return d.missing;
    }
    if (x_display() == nullptr) {
        return "DISPLAY is not set";
    }
    return std::string("X display ") + x_display() + (tried_twice ? " did not open, twice" : " did not open");
}

}  // namespace

int start_sdl(Uint32 flags, const DisplayDriver* drivers, bool as_one_list, const StartCalls& calls)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') {
        if (calls.init(flags) == 0) {
            return 0;
        }
        // SDL's own words may name no display (the compatibility layer's never do).
        std::string why = SDL_GetError();
        for (const DisplayDriver* d = drivers; d->name != nullptr; ++d) {
            if (std::strcmp(d->name, asked) == 0) {
                why = missing(*d, false);
            }
        }
        SDL_SetError("SDL_VIDEODRIVER is %s: %s", std::string(asked).substr(0, MAX_REASON_PART).c_str(),
                     why.substr(0, MAX_REASON_PART).c_str());
        return -1;
    }
    std::string list;
    bool x_twice = false;
    for (const DisplayDriver* d = drivers; d->name != nullptr; ++d) {
        if (is_x11(*d) && x_display() == nullptr) {
            continue;  // SDL would only say it found no X display
        }
        if (as_one_list) {
            list += (list.empty() ? "" : ",") + std::string(d->name);
            continue;
        }
        if (try_drivers(flags, d->name, calls)) {
            return 0;
        }
        if (is_x11(*d) && x_display_present(x_display())) {
            // A display that is there can refuse a client for a moment.
            calls.pause(X_RETRY_PAUSE_MS);
            if (try_drivers(flags, d->name, calls)) {
                return 0;
            }
            x_twice = true;
        }
    }
    if (!list.empty() && try_drivers(flags, list, calls)) {
        return 0;
    }
    std::string parts[MAX_REASON_PARTS];
    int count = 0;
    for (const DisplayDriver* d = drivers; d->name != nullptr && count < MAX_REASON_PARTS; ++d) {
        parts[count] = ((count > 0 ? ", " : "") + missing(*d, x_twice)).substr(0, MAX_REASON_PART);
        ++count;
    }
    SDL_SetError("no display: %s%s%s%s", parts[0].c_str(), parts[1].c_str(), parts[2].c_str(), parts[3].c_str());
    return -1;
}

void start_pause(Uint32 ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
