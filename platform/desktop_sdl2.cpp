// The compatibility layer's SDL2 window: see desktop_sdl2.h.
#include "desktop_sdl2.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

// The compatibility layer calls itself 1.2.50 and later; the classic library ends at 1.2.15.
constexpr Uint8 FIRST_COMPAT_PATCH = 50;

// The compatibility layer's SDL2 window; null when it cannot be found.
void* compat_window()
{
    using GetWindow = void* (*)();
    const auto get_window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    return get_window != nullptr ? get_window() : nullptr;
}

// SDL2's function `name` called on the layer's window with args; false
// when either cannot be found.
template <typename Function, typename... Args>
bool call_on_window(const char* name, Args... args)
{
    const auto f = reinterpret_cast<Function>(sdl2_function(name));
    void* window = compat_window();
    if (window == nullptr || f == nullptr) {
        return false;
    }
    f(window, args...);
    return true;
}

}  // namespace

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

bool sdl_is_compat()
{
    const SDL_version* version = SDL_Linked_Version();
    return version != nullptr && version->major == 1 && version->minor == 2 && version->patch >= FIRST_COMPAT_PATCH;
}

bool compat_minimum_size(int w, int h)
{
    return call_on_window<void (*)(void*, int, int)>("SDL_SetWindowMinimumSize", w, h);
}

bool compat_window_position(int* x, int* y)
{
    return call_on_window<void (*)(void*, int*, int*)>("SDL_GetWindowPosition", x, y);
}

bool compat_place_window(int x, int y)
{
    return call_on_window<void (*)(void*, int, int)>("SDL_SetWindowPosition", x, y);
}
