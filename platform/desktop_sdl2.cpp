// The compatibility layer's SDL2 window: see desktop_sdl2.h.
#include "desktop_sdl2.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

// The compatibility layer calls itself 1.2.50 and later; the classic library ends at 1.2.15.
constexpr Uint8 FIRST_COMPAT_PATCH = 50;

// The compatibility layer's SDL2 window, and SDL2's function of that name;
// null when either cannot be found.
void* compat_window()
{
    using GetWindow = void* (*)();
    const auto get_window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    return get_window != nullptr ? get_window() : nullptr;
}

void* sdl2_function(const char* name)
{
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl2 == nullptr) {
        return nullptr;
    }
    void* f = dlsym(sdl2, name);
    dlclose(sdl2);  // only drops the count this call added; the layer keeps SDL2 loaded
    return f;
}

}  // namespace

bool sdl_is_compat()
{
    const SDL_version* version = SDL_Linked_Version();
    return version != nullptr && version->major == 1 && version->minor == 2 && version->patch >= FIRST_COMPAT_PATCH;
}

bool compat_resizable(int min_w, int min_h)
{
    using SetBool = void (*)(void*, int);
    using SetSize = void (*)(void*, int, int);
    const auto set_resizable = reinterpret_cast<SetBool>(sdl2_function("SDL_SetWindowResizable"));
    const auto set_minimum = reinterpret_cast<SetSize>(sdl2_function("SDL_SetWindowMinimumSize"));
    void* window = compat_window();
    if (window == nullptr || set_resizable == nullptr || set_minimum == nullptr) {
        return false;
    }
    set_resizable(window, 1);
    set_minimum(window, min_w, min_h);
    return true;
}

bool compat_fullscreen(bool full)
{
    using SetFullscreen = int (*)(void*, Uint32);
    constexpr Uint32 FULLSCREEN_DESKTOP = 0x00001001;  // SDL2's SDL_WINDOW_FULLSCREEN_DESKTOP
    const auto set_fullscreen = reinterpret_cast<SetFullscreen>(sdl2_function("SDL_SetWindowFullscreen"));
    void* window = compat_window();
    return window != nullptr && set_fullscreen != nullptr && set_fullscreen(window, full ? FULLSCREEN_DESKTOP : 0) == 0;
}
