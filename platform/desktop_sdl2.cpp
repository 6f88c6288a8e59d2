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

bool compat_minimum_size(int w, int h)
{
    using SetSize = void (*)(void*, int, int);
    const auto set_minimum = reinterpret_cast<SetSize>(sdl2_function("SDL_SetWindowMinimumSize"));
    void* window = compat_window();
    if (window == nullptr || set_minimum == nullptr) {
        return false;
    }
    set_minimum(window, w, h);
    return true;
}

bool compat_window_position(int* x, int* y)
{
    using GetPosition = void (*)(void*, int*, int*);
    const auto get_position = reinterpret_cast<GetPosition>(sdl2_function("SDL_GetWindowPosition"));
    void* window = compat_window();
    if (window == nullptr || get_position == nullptr) {
        return false;
    }
    get_position(window, x, y);
    return true;
}

bool compat_place_window(int x, int y)
{
    using SetPosition = void (*)(void*, int, int);
    const auto set_position = reinterpret_cast<SetPosition>(sdl2_function("SDL_SetWindowPosition"));
    void* window = compat_window();
    if (window == nullptr || set_position == nullptr) {
        return false;
    }
    set_position(window, x, y);
    return true;
}
