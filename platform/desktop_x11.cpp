// The X11 extra: see desktop_x11.h.
#include "desktop_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdlib>

namespace {

// libX11 and libXext once loaded: the functions used here, found by name.
// The shared-memory ones stay null without libXext; plain images then do.
struct X11Library {
    bool tried = false;  // dlopen was tried, once, at the first X11 window
    void* x11 = nullptr;
    void* xext = nullptr;
    std::atomic<int> loads{0};     // 1 once libX11 is loaded; read by a benchmark's thread
    std::atomic<long> calls{0};    // functions of desktop_x11.h that reached X11
    std::atomic<long> shows{0};    // canvas_show calls that put pixels into the window
    decltype(&::XQueryTree) QueryTree = nullptr;
    decltype(&::XFree) Free = nullptr;
    decltype(&::XGetWindowAttributes) GetWindowAttributes = nullptr;
    decltype(&::XMoveResizeWindow) MoveResizeWindow = nullptr;
    decltype(&::XMoveWindow) MoveWindow = nullptr;
    decltype(&::XFlush) Flush = nullptr;
    decltype(&::XSync) Sync = nullptr;
    decltype(&::XAllocSizeHints) AllocSizeHints = nullptr;
    decltype(&::XGetWMNormalHints) GetWMNormalHints = nullptr;
    decltype(&::XSetWMNormalHints) SetWMNormalHints = nullptr;
    decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&::XCreateGC) CreateGC = nullptr;
    decltype(&::XFreeGC) FreeGC = nullptr;
    decltype(&::XCreateImage) CreateImage = nullptr;
    decltype(&::XPutImage) PutImage = nullptr;
    decltype(&::XShmQueryExtension) ShmQueryExtension = nullptr;
    decltype(&::XShmCreateImage) ShmCreateImage = nullptr;
    decltype(&::XShmAttach) ShmAttach = nullptr;
    decltype(&::XShmDetach) ShmDetach = nullptr;
    decltype(&::XShmPutImage) ShmPutImage = nullptr;
};
X11Library x;  // loaded by load_x11 at the first X11 window; kept until exit

template <typename F>
bool find(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

bool load_x11()
{
    if (x.tried) {
        return x.loads > 0;
    }
    x.tried = true;
    // SDL has the library in the process already; this only finds it again.
    x.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x.x11 == nullptr) {
        return false;
    }
    const bool all = find(x.x11, "XQueryTree", x.QueryTree) && find(x.x11, "XFree", x.Free) &&
                     find(x.x11, "XGetWindowAttributes", x.GetWindowAttributes) &&
                     find(x.x11, "XMoveResizeWindow", x.MoveResizeWindow) &&
                     find(x.x11, "XMoveWindow", x.MoveWindow) && find(x.x11, "XFlush", x.Flush) &&
                     find(x.x11, "XSync", x.Sync) && find(x.x11, "XAllocSizeHints", x.AllocSizeHints) &&
                     find(x.x11, "XGetWMNormalHints", x.GetWMNormalHints) &&
                     find(x.x11, "XSetWMNormalHints", x.SetWMNormalHints) &&
                     find(x.x11, "XSetErrorHandler", x.SetErrorHandler) && find(x.x11, "XCreateGC", x.CreateGC) &&
                     find(x.x11, "XFreeGC", x.FreeGC) && find(x.x11, "XCreateImage", x.CreateImage) &&
                     find(x.x11, "XPutImage", x.PutImage);
    if (!all) {
        dlclose(x.x11);
        x.x11 = nullptr;
        return false;
    }
    x.xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x.xext != nullptr &&
        !(find(x.xext, "XShmQueryExtension", x.ShmQueryExtension) &&
          find(x.xext, "XShmCreateImage", x.ShmCreateImage) && find(x.xext, "XShmAttach", x.ShmAttach) &&
          find(x.xext, "XShmDetach", x.ShmDetach) && find(x.xext, "XShmPutImage", x.ShmPutImage))) {
        x.ShmQueryExtension = nullptr;
    }
    x.loads = 1;
    return true;
}

// The window the window manager handles: the classic library names it
// apart from its drawing window, the compatibility layer gives only one.
Window managed_window(const SDL_SysWMinfo& info)
{
    return info.info.x11.wmwindow != 0 ? info.info.x11.wmwindow : info.info.x11.window;
}

// SDL's window, when it is an X11 one; only then is libX11 loaded.
bool x11_info(SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    if (SDL_GetWMInfo(info) != 1 || info->subsystem != SDL_SYSWM_X11 || info->info.x11.display == nullptr ||
        managed_window(*info) == 0 || !load_x11()) {
        return false;
    }
    ++x.calls;
    return true;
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
        if (x.QueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return window;
        }
        if (children != nullptr) {
            x.Free(children);
        }
        if (parent == 0 || parent == root) {
            return window;
        }
        window = parent;
    }
}

}  // namespace

bool x11_window()
{
    SDL_SysWMinfo info;
    return x11_info(&info);
}

bool window_frame(int* x_out, int* y_out, int* w, int* h)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return false;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    XWindowAttributes at{};
    const bool known = x.GetWindowAttributes(display, top_level(display, managed_window(info)), &at) != 0;
    unlock_display(info);
    if (known) {
        *x_out = at.x;
        *y_out = at.y;
        *w = at.width;
        *h = at.height;
    }
    return known;
}

void window_place(int x_at, int y_at, int w, int h)
{
    SDL_SysWMinfo info;
    if (!x11_info(&info)) {
        return;
    }
    lock_display(info);
    Display* display = info.info.x11.display;
    // A window manager places the frame's corner where the window asks to be.
    if (w > 0 && h > 0) {
        x.MoveResizeWindow(display, managed_window(info), x_at, y_at, static_cast<unsigned>(w),
                           static_cast<unsigned>(h));
    } else {
        x.MoveWindow(display, managed_window(info), x_at, y_at);
    }
    x.Flush(display);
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
    XSizeHints* hints = x.AllocSizeHints();
    if (hints != nullptr) {
        long given = 0;
        x.GetWMNormalHints(display, managed_window(info), hints, &given);
        hints->flags |= PMinSize;
        hints->min_width = w;
        hints->min_height = h;
        x.SetWMNormalHints(display, managed_window(info), hints);
        x.Free(hints);
        x.Flush(display);
    }
    unlock_display(info);
}

int x11_loads()
{
    return x.loads;
}

long x11_calls()
{
    return x.calls;
}

long canvas_shows()
{
    return x.shows;
}

namespace {

// The canvas: an X image the size of the layer's window, shared with the
// server when it offers that, and an SDL surface over its pixels. Opened and
// closed by canvas_open and canvas_close only.
struct Canvas {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;  // the image is in shared memory
    SDL_Surface* surface = nullptr;
};
Canvas canvas;
bool attach_failed = false;  // set by the error handler while an attach is tried

int note_attach_error(Display*, XErrorEvent*)
{
    attach_failed = true;
    return 0;
}

// Shared memory, as SDL does for its own windows; false when the server
// cannot use it (a server on another machine) or libXext is missing.
bool make_shared_image(Visual* visual, int depth, int w, int h)
{
    if (x.ShmQueryExtension == nullptr || x.ShmQueryExtension(canvas.display) == False) {
        return false;
    }
    canvas.image = x.ShmCreateImage(canvas.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                    &canvas.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (canvas.image == nullptr) {
        return false;
    }
    canvas.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(canvas.image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (canvas.shm.shmid < 0) {
        XDestroyImage(canvas.image);
        canvas.image = nullptr;
        return false;
    }
    canvas.shm.shmaddr = static_cast<char*>(shmat(canvas.shm.shmid, nullptr, 0));
    canvas.image->data = canvas.shm.shmaddr;
    canvas.shm.readOnly = False;
    attach_failed = false;
    XErrorHandler previous = x.SetErrorHandler(note_attach_error);
    const bool attached =
        canvas.shm.shmaddr != reinterpret_cast<char*>(-1) && x.ShmAttach(canvas.display, &canvas.shm);
    x.Sync(canvas.display, False);
    x.SetErrorHandler(previous);
    // Freed once both sides have let go.
    shmctl(canvas.shm.shmid, IPC_RMID, nullptr);
    if (!attached || attach_failed) {
        if (canvas.shm.shmaddr != reinterpret_cast<char*>(-1)) {
            shmdt(canvas.shm.shmaddr);
        }
        canvas.image->data = nullptr;
        XDestroyImage(canvas.image);
        canvas.image = nullptr;
        return false;
    }
    return true;
}

bool make_plain_image(Visual* visual, int depth, int w, int h)
{
    canvas.image = x.CreateImage(canvas.display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (canvas.image == nullptr) {
        return false;
    }
    canvas.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(canvas.image->bytes_per_line), h));
    if (canvas.image->data == nullptr) {
        XDestroyImage(canvas.image);
        canvas.image = nullptr;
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
    canvas.display = info.info.x11.display;
    canvas.window = info.info.x11.window;
    XWindowAttributes at{};
    // SDL2 may pick a DirectColor visual, with a straight colour ramp.
    if (x.GetWindowAttributes(canvas.display, canvas.window, &at) == 0 || at.visual == nullptr ||
        (at.visual->c_class != TrueColor && at.visual->c_class != DirectColor) || at.width <= 0 || at.height <= 0) {
        return nullptr;
    }
    canvas.shared = make_shared_image(at.visual, at.depth, at.width, at.height);
    if (!canvas.shared && !make_plain_image(at.visual, at.depth, at.width, at.height)) {
        return nullptr;
    }
    if (canvas.image->bits_per_pixel != 32) {
        canvas_close();
        return nullptr;
    }
    canvas.gc = x.CreateGC(canvas.display, canvas.window, 0, nullptr);
    canvas.surface = SDL_CreateRGBSurfaceFrom(canvas.image->data, at.width, at.height, 32,
                                              canvas.image->bytes_per_line, static_cast<Uint32>(at.visual->red_mask),
                                              static_cast<Uint32>(at.visual->green_mask),
                                              static_cast<Uint32>(at.visual->blue_mask), 0);
    if (canvas.surface == nullptr) {
        canvas_close();
    }
    return canvas.surface;
}

bool canvas_fits()
{
    if (canvas.surface == nullptr) {
        return false;
    }
    XWindowAttributes at{};
    return x.GetWindowAttributes(canvas.display, canvas.window, &at) != 0 && at.width == canvas.surface->w &&
           at.height == canvas.surface->h;
}

void canvas_show(const SDL_Rect* rects, int count)
{
    if (canvas.surface == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        if (canvas.shared) {
            x.ShmPutImage(canvas.display, canvas.window, canvas.gc, canvas.image, r.x, r.y, r.x, r.y, r.w, r.h,
                          False);
        } else {
            x.PutImage(canvas.display, canvas.window, canvas.gc, canvas.image, r.x, r.y, r.x, r.y, r.w, r.h);
        }
    }
    // The server has read the pixels before the next frame changes them.
    x.Sync(canvas.display, False);
    ++x.shows;
}

void canvas_close()
{
    if (canvas.surface != nullptr) {
        SDL_FreeSurface(canvas.surface);
        canvas.surface = nullptr;
    }
    if (canvas.gc != nullptr) {
        x.FreeGC(canvas.display, canvas.gc);
        canvas.gc = nullptr;
    }
    if (canvas.image != nullptr) {
        if (canvas.shared) {
            x.ShmDetach(canvas.display, &canvas.shm);
            x.Sync(canvas.display, False);
            shmdt(canvas.shm.shmaddr);
            canvas.image->data = nullptr;
        }
        XDestroyImage(canvas.image);  // frees plain pixels too
        canvas.image = nullptr;
    }
    canvas.shared = false;
}
