// See alloc_count.h. Defining malloc and its relatives in the executable puts
// them in front of libc's for every library in the process, SDL included;
// operator new reaches them through libstdc++.
#include "alloc_count.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <execinfo.h>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

constexpr int KEPT = 8;    // allocations whose callers are kept for the report
constexpr int DEPTH = 10;  // return addresses kept for each

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
void* callers[KEPT][DEPTH];
int depths[KEPT];
thread_local bool inside = false;  // backtrace may allocate itself

void note()
{
    if (!armed.load(std::memory_order_relaxed) || inside) {
        return;
    }
    const long n = counted.fetch_add(1);
    if (n < KEPT) {
        inside = true;
        depths[n] = backtrace(callers[n], DEPTH);
        inside = false;
    }
}

}  // namespace

extern "C" {

void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

void free(void* p)
{
    __libc_free(p);
}

void* calloc(size_t n, size_t size)
{
    note();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size)
{
    note();
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    note();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

}  // extern "C"

void alloc_count_arm(bool on)
{
    if (on) {
        // backtrace loads its unwinder on first use; do that before counting.
        void* warm[2];
        backtrace(warm, 2);
    }
    armed = on;
}

long alloc_count()
{
    return counted.load();
}

void alloc_count_reset()
{
    counted = 0;
}

void alloc_count_report()
{
    const long n = counted.load() < KEPT ? counted.load() : KEPT;
    for (long i = 0; i < n; ++i) {
        std::fprintf(stderr, "allocation %ld from:\n", i + 1);
        backtrace_symbols_fd(callers[i], depths[i], 2);
    }
}
