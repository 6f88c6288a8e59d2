// The window below SDL 1.2: see desktop_window.h.
#include "desktop_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace {

// The compatibility layer calls itself 1.2.50 and later; the classic library ends at 1.2.15.
constexpr Uint8 FIRST_COMPAT_PATCH = 50;

// The window the window manager handles: the classic library names it
// apart from its drawing window, the compatibility layer gives only one.
Window managed_window(const SDL_SysWMinfo& info)
{
    return info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
}

bool x11_info(SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return SDL_GetWMInfo(info) == 1 && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display != nullptr &&
           managed_window(*info) != 0;
}

// The classic library runs an event thread of its own on the same display.
void lock_display(const SDL_SysWMinfo& info)
{
    if (info.info.x11.lock_func != nullptr) {
        info.info.x11.lock_func();
    }
}

void unlock_display(const SDL_SysWMinfo& info)
{
    if (info.info.x11.unlock_func != nullptr) {
        info.info.x11.unlock_func();
    }
}

// The window manager's frame around the window, or the window itself
// without one: the ancestor just below the root.
Window top_level(Display* display, Window window)
{
    for (;;) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return window;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == 0 || parent == root) {
            return window;
        }
        window = parent;
    }
}

}  // namespace

bool sdl_is_compat()
{
    const SDL_version* version = SDL_Linked_Version();
    return version != nullptr && version->major == 1 && version->minor == 2 && version->patch >= FIRST_COMPAT_PATCH;
}

bool window_frame(int* x, int* y, int* w, int* h)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return false;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    XWindowAttributes at{};
    const bool known = XGetWindowAttributes(display, top_level(display, managed_window(info)), &at) != 0;
    unlock_display(info);
    if (known) {
        *x = at.x;
        *y = at.y;
        *w = at.width;
        *h = at.height;
    }
    return known;
}

void window_place(int x, int y, int w, int h)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    // A window manager places the frame's corner where the window asks to be.
    if (w > 0 && h > 0) {
        XMoveResizeWindow(display, managed_window(info), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    } else {
        XMoveWindow(display, managed_window(info), x, y);
    }
    XFlush(display);
    unlock_display(info);
}

void window_set_minimum(int w, int h)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        long given = 0;
        XGetWMNormalHints(display, managed_window(info), hints, &given);
        hints->flags |= PMinSize;
        hints->min_width = w;
        hints->min_height = h;
        XSetWMNormalHints(display, managed_window(info), hints);
        XFree(hints);
        XFlush(display);
    }
    unlock_display(info);
}

namespace {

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

bool compat_resizable_whole(int min_w, int min_h)
{
    using SetBool = void (*)(void*, int);
    using SetSize = void (*)(void*, int, int);
    using GetRenderer = void* (*)(void*);
    using SetIntegerScale = int (*)(void*, int);
    const auto set_resizable = reinterpret_cast<SetBool>(sdl2_function("SDL_SetWindowResizable"));
    const auto set_minimum = reinterpret_cast<SetSize>(sdl2_function("SDL_SetWindowMinimumSize"));
    const auto get_renderer = reinterpret_cast<GetRenderer>(sdl2_function("SDL_GetRenderer"));
    const auto set_integer = reinterpret_cast<SetIntegerScale>(sdl2_function("SDL_RenderSetIntegerScale"));
    void* window = compat_window();
    void* renderer = window != nullptr && get_renderer != nullptr ? get_renderer(window) : nullptr;
    if (renderer == nullptr || set_resizable == nullptr || set_minimum == nullptr || set_integer == nullptr) {
        return false;
    }
    set_resizable(window, 1);
    set_minimum(window, min_w, min_h);
    set_integer(renderer, 1);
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
