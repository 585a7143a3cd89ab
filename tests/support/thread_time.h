#pragma once
// The calling thread's processor time, for benchmarks whose two sides run in one iteration on a loaded
// machine: wall time would charge each side with the other programs' share.

#include <time.h>

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The processor time of all the program's threads, for a side that hands work to a thread of its own.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
