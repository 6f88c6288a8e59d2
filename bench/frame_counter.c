/* For the side-by-side benchmark only (bench/web_vs_desktop.py): loaded into
   the desktop game with LD_PRELOAD, it counts the game's frames. Each flip
   of the desktop machine ends in one SDL_UpdateRect of the window; the count
   goes to the 8-byte file named by PELK_FRAME_COUNTER. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef void (*update_rect_fn)(void* screen, int32_t x, int32_t y, uint32_t w, uint32_t h);

static volatile uint64_t* counter_map(void)
{
    static volatile uint64_t* counter = NULL;
    if (counter == NULL) {
        const char* path = getenv("PELK_FRAME_COUNTER");
        int fd = path != NULL ? open(path, O_RDWR) : -1;
        void* at = fd >= 0 ? mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        if (fd >= 0) {
            close(fd);
        }
        static uint64_t nowhere;
        counter = at != MAP_FAILED ? (volatile uint64_t*)at : &nowhere;
    }
    return counter;
}

void SDL_UpdateRect(void* screen, int32_t x, int32_t y, uint32_t w, uint32_t h)
{
    static update_rect_fn real = NULL;
    if (real == NULL) {
        real = (update_rect_fn)dlsym(RTLD_NEXT, "SDL_UpdateRect");
    }
    ++*counter_map();
    real(screen, x, y, w, h);
}
