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

bool x11_info(SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return SDL_GetWMInfo(info) == 1 && info->subsystem == SDL_SYSWM_X11 && info->info.x11.display != nullptr;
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

bool window_frame_origin(int* x, int* y)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return false;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    XWindowAttributes at{};
    const bool known = XGetWindowAttributes(display, top_level(display, info.info.x11.wmwindow), &at) != 0;
    unlock_display(info);
    if (known) {
        *x = at.x;
        *y = at.y;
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
        XMoveResizeWindow(display, info.info.x11.wmwindow, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    } else {
        XMoveWindow(display, info.info.x11.wmwindow, x, y);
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
        XGetWMNormalHints(display, info.info.x11.wmwindow, hints, &given);
        hints->flags |= PMinSize;
        hints->min_width = w;
        hints->min_height = h;
        XSetWMNormalHints(display, info.info.x11.wmwindow, hints);
        XFree(hints);
        XFlush(display);
    }
    unlock_display(info);
}

bool compat_resizable_whole(int min_w, int min_h)
{
    using GetWindow = void* (*)();
    using SetBool = void (*)(void*, int);
    using SetSize = void (*)(void*, int, int);
    using GetRenderer = void* (*)(void*);
    using SetIntegerScale = int (*)(void*, int);
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl2 == nullptr) {
        return false;
    }
    const auto get_window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    const auto set_resizable = reinterpret_cast<SetBool>(dlsym(sdl2, "SDL_SetWindowResizable"));
    const auto set_minimum = reinterpret_cast<SetSize>(dlsym(sdl2, "SDL_SetWindowMinimumSize"));
    const auto get_renderer = reinterpret_cast<GetRenderer>(dlsym(sdl2, "SDL_GetRenderer"));
    const auto set_integer = reinterpret_cast<SetIntegerScale>(dlsym(sdl2, "SDL_RenderSetIntegerScale"));
    void* window = get_window != nullptr ? get_window() : nullptr;
    void* renderer = window != nullptr && get_renderer != nullptr ? get_renderer(window) : nullptr;
    const bool ok = renderer != nullptr && set_resizable != nullptr && set_minimum != nullptr &&
                    set_integer != nullptr;
    if (ok) {
        set_resizable(window, 1);
        set_minimum(window, min_w, min_h);
        set_integer(renderer, 1);
    }
    dlclose(sdl2);  // only drops the count this call added
    return ok;
}
