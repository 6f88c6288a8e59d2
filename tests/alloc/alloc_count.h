// Counts heap allocations of the whole process (the game, SDL and the C++
// library alike) while armed. The allocator itself is glibc's, reached
// through its __libc_* entry points; only the normal build can use this,
// since the sanitizers bring their own allocator.
#pragma once

#include <cstddef>

void alloc_count_arm(bool on);   // count from now on, or stop counting
long alloc_count();              // allocations counted while armed
void alloc_count_reset();

// Prints where the first allocations counted came from (a few return addresses each).
void alloc_count_report();
