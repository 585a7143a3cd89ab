#include "archive/deliberate_waits.h"

#include <time.h>

namespace deliberate_waits {
namespace {

// Process-wide, touched by the main thread only.
struct {
    bool enabled = false;
    int openWaits = 0;
    bool asleep = false;
    double asleepSince = 0.0;      // wall time
    double processCpuSince = 0.0;  // all threads' processor time
    double waited = 0.0;
} g_state;

double Clock(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

void Enable() { g_state.enabled = true; }

void CWait::Open() {
    if (!g_state.enabled || m_open) return;
    m_open = true;
    ++g_state.openWaits;
}

void CWait::Close() {
    if (!m_open) return;
    m_open = false;
    --g_state.openWaits;
}

void Asleep() {
    if (!g_state.enabled || g_state.asleep) return;
    g_state.asleep = true;
    g_state.asleepSince = Clock(CLOCK_MONOTONIC);
    g_state.processCpuSince = Clock(CLOCK_PROCESS_CPUTIME_ID);
}

void Awake() {
    if (!g_state.asleep) return;
    g_state.asleep = false;
    // A wait that opens or closes while the thread sleeps cannot: both happen on this thread.
    if (g_state.openWaits == 0) return;
    // The sleeping thread takes no processor time: what the process took meanwhile, its other threads
    // worked, and that is part of the start, not waiting.
    const double slept = Clock(CLOCK_MONOTONIC) - g_state.asleepSince;
    const double othersWorked = Clock(CLOCK_PROCESS_CPUTIME_ID) - g_state.processCpuSince;
    if (slept > othersWorked) g_state.waited += slept - othersWorked;
}

double WaitedSeconds() { return g_state.waited; }

}  // namespace deliberate_waits
