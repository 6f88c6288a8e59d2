// The window below SDL 1.2: see desktop_window.h.
#include "desktop_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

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

namespace {

// The canvas: an X image the size of the layer's window, shared with the
// server when it offers that, and an SDL surface over its pixels.
Display* canvas_display = nullptr;
Window canvas_window = 0;
GC canvas_gc = nullptr;
XImage* canvas_image = nullptr;
XShmSegmentInfo canvas_shm{};
bool canvas_shared = false;
SDL_Surface* canvas_surface = nullptr;
bool attach_failed = false;

int note_attach_error(Display*, XErrorEvent*)
{
    attach_failed = true;
    return 0;
}

// Shared memory, as SDL does for its own windows; false when the server
// cannot use it (a server on another machine).
bool make_shared_image(Visual* visual, int depth, int w, int h)
{
    if (XShmQueryExtension(canvas_display) == False) {
        return false;
    }
    canvas_image = XShmCreateImage(canvas_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                   &canvas_shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (canvas_image == nullptr) {
        return false;
    }
    canvas_shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(canvas_image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (canvas_shm.shmid < 0) {
        XDestroyImage(canvas_image);
        canvas_image = nullptr;
        return false;
    }
    canvas_shm.shmaddr = static_cast<char*>(shmat(canvas_shm.shmid, nullptr, 0));
    canvas_image->data = canvas_shm.shmaddr;
    canvas_shm.readOnly = False;
    attach_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_attach_error);
    const bool attached = canvas_shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(canvas_display, &canvas_shm);
    XSync(canvas_display, False);
    XSetErrorHandler(previous);
    // Freed once both sides have let go.
    shmctl(canvas_shm.shmid, IPC_RMID, nullptr);
    if (!attached || attach_failed) {
        if (canvas_shm.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(canvas_shm.shmaddr);
        }
        canvas_image->data = nullptr;
        XDestroyImage(canvas_image);
        canvas_image = nullptr;
        return false;
    }
    return true;
}

bool make_plain_image(Visual* visual, int depth, int w, int h)
{
    canvas_image = XCreateImage(canvas_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (canvas_image == nullptr) {
        return false;
    }
    canvas_image->data = static_cast<char*>(std::calloc(static_cast<size_t>(canvas_image->bytes_per_line), h));
    if (canvas_image->data == nullptr) {
        XDestroyImage(canvas_image);
        canvas_image = nullptr;
        return false;
    }
    return true;
}

}  // namespace

SDL_Surface* canvas_open()
{
    canvas_close();
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return nullptr;
    }
    canvas_display = info.info.x11.display;
    canvas_window = info.info.x11.window;
    XWindowAttributes at{};
    // SDL2 may pick a DirectColor visual, with a straight colour ramp.
    if (XGetWindowAttributes(canvas_display, canvas_window, &at) == 0 || at.visual == nullptr ||
        (at.visual->c_class != TrueColor && at.visual->c_class != DirectColor) || at.width <= 0 || at.height <= 0) {
        return nullptr;
    }
    canvas_shared = make_shared_image(at.visual, at.depth, at.width, at.height);
    if (!canvas_shared && !make_plain_image(at.visual, at.depth, at.width, at.height)) {
        return nullptr;
    }
    if (canvas_image->bits_per_pixel != 32) {
        canvas_close();
        return nullptr;
    }
    canvas_gc = XCreateGC(canvas_display, canvas_window, 0, nullptr);
    canvas_surface = SDL_CreateRGBSurfaceFrom(canvas_image->data, at.width, at.height, 32,
                                              canvas_image->bytes_per_line, static_cast<Uint32>(at.visual->red_mask),
                                              static_cast<Uint32>(at.visual->green_mask),
                                              static_cast<Uint32>(at.visual->blue_mask), 0);
    if (canvas_surface == nullptr) {
        canvas_close();
    }
    return canvas_surface;
}

void canvas_show(const SDL_Rect* rects, int count)
{
    if (canvas_surface == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        if (canvas_shared) {
            XShmPutImage(canvas_display, canvas_window, canvas_gc, canvas_image, r.x, r.y, r.x, r.y, r.w, r.h, False);
        } else {
            XPutImage(canvas_display, canvas_window, canvas_gc, canvas_image, r.x, r.y, r.x, r.y, r.w, r.h);
        }
    }
    // The server has read the pixels before the next frame changes them.
    XSync(canvas_display, False);
}

void canvas_close()
{
    if (canvas_surface != nullptr) {
        SDL_FreeSurface(canvas_surface);
        canvas_surface = nullptr;
    }
    if (canvas_gc != nullptr) {
        XFreeGC(canvas_display, canvas_gc);
        canvas_gc = nullptr;
    }
    if (canvas_image != nullptr) {
        if (canvas_shared) {
            XShmDetach(canvas_display, &canvas_shm);
            XSync(canvas_display, False);
            shmdt(canvas_shm.shmaddr);
            canvas_image->data = nullptr;
        }
        XDestroyImage(canvas_image);  // frees plain pixels too
        canvas_image = nullptr;
    }
    canvas_shared = false;
}
