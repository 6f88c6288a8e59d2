// The display SDL starts on: see desktop_start.h.
#include "desktop_start.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

const char* const CLASSIC_DRIVERS[] = {"x11", "fbcon", nullptr};
const char* const SDL2_DRIVERS[] = {"x11", "wayland", "kmsdrm", nullptr};

namespace {

constexpr Uint32 X_RETRY_PAUSE_MS = 100;
constexpr int MAX_ERROR_PARTS = 4;  // the classic library keeps 4 arguments of 127 bytes each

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

// SDL_Init on one driver, named through SDL_VIDEODRIVER as SDL reads it
// there; on failure, why, and SDL shut down again.
bool try_driver(Uint32 flags, const char* driver, const StartCalls& calls, std::string* why)
{
    setenv("SDL_VIDEODRIVER", driver, 1);
    const bool started = calls.init(flags) == 0;
    unsetenv("SDL_VIDEODRIVER");
    if (!started) {
        *why = SDL_GetError();
        calls.quit();
    }
    return started;
}

}  // namespace

int start_sdl(Uint32 flags, const char* const* drivers, const StartCalls& calls)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') {
        return calls.init(flags);
    }
    std::string parts[MAX_ERROR_PARTS];
    int count = 0;
    auto note = [&](const std::string& part) {
        if (count < MAX_ERROR_PARTS) {
            parts[count++] = part.substr(0, 120);
        }
    };
    for (const char* const* d = drivers; *d != nullptr; ++d) {
        const char* driver = *d;
        std::string why;
        if (std::strcmp(driver, "x11") == 0) {
            const char* display = std::getenv("DISPLAY");
            if (display == nullptr || display[0] == '\0') {
                note("DISPLAY is not set; ");
                continue;
            }
            if (try_driver(flags, driver, calls, &why)) {
                return 0;
            }
            if (x_display_present(display)) {
                // A display that is there can refuse a client for a moment.
                calls.pause(X_RETRY_PAUSE_MS);
                if (try_driver(flags, driver, calls, &why)) {
                    return 0;
                }
                why += " (tried twice)";
            }
            note("X display " + std::string(display) + ": " + why + "; ");
            continue;
        }
        if (try_driver(flags, driver, calls, &why)) {
            return 0;
        }
        note(std::string(driver) + ": " + why + "; ");
    }
    // The last part ends the reason.
    if (count > 0 && parts[count - 1].size() >= 2 && parts[count - 1].compare(parts[count - 1].size() - 2, 2, "; ") == 0) {
        parts[count - 1].erase(parts[count - 1].size() - 2);
    }
    SDL_SetError("no display to show the game on: %s%s%s%s", parts[0].c_str(), parts[1].c_str(), parts[2].c_str(),
                 parts[3].c_str());
    return -1;
}

void start_pause(Uint32 ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
