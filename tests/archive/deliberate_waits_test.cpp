// The count of deliberate waiting that the start-up benchmark takes off the program's start: only sleeps
// inside an open wait count, and never the program's work, neither the main thread's between its sleeps
// nor another thread's while the main thread sleeps.

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "archive/deliberate_waits.h"

namespace {

using namespace std::chrono_literals;

double Clock(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps the processor busy for the time given, as start-up work would.
void Work(std::chrono::milliseconds time) {
    const double until = Clock(CLOCK_THREAD_CPUTIME_ID) + std::chrono::duration<double>(time).count();
    while (Clock(CLOCK_THREAD_CPUTIME_ID) < until) {}
}

// Seconds counted by a sleep of the given length between Asleep and Awake; the wall time it took.
double CountedSleep(std::chrono::milliseconds time, double& wall) {
    const double before = deliberate_waits::WaitedSeconds(), start = Clock(CLOCK_MONOTONIC);
    deliberate_waits::Asleep();
    std::this_thread::sleep_for(time);
    deliberate_waits::Awake();
    wall = Clock(CLOCK_MONOTONIC) - start;
    return deliberate_waits::WaitedSeconds() - before;
}

TEST(DeliberateWaits, OnlySleepsInsideAnOpenWaitCount) {
    deliberate_waits::Enable();
    double wall = 0.0;
    // No wait open: a sleep is no deliberate wait.
    EXPECT_EQ(CountedSleep(20ms, wall), 0.0);

    deliberate_waits::CWait wait;
    wait.Open();
    wait.Open();  // no second count
    const double counted = CountedSleep(20ms, wall);
    EXPECT_GT(counted, 0.0);
    EXPECT_LE(counted, wall);
    // Work inside the open wait, the main thread awake, is not waiting; nor is a wake without a sleep.
    const double before = deliberate_waits::WaitedSeconds();
    Work(20ms);
    deliberate_waits::Awake();
    EXPECT_EQ(deliberate_waits::WaitedSeconds(), before);

    wait.Close();
    wait.Close();
    EXPECT_EQ(CountedSleep(20ms, wall), 0.0);
    {
        deliberate_waits::CWait gone;
        gone.Open();
    }  // closed as it goes
    EXPECT_EQ(CountedSleep(20ms, wall), 0.0);
}

// While the main thread sleeps in a wait, another thread of the program works: that time is the start's
// work, not waiting, and is left out of the count.
TEST(DeliberateWaits, AnotherThreadsWorkIsNotWaiting) {
    deliberate_waits::Enable();
    deliberate_waits::CWait wait;
    wait.Open();
    std::atomic<bool> started{false};
    double worked = 0.0;
    const double before = deliberate_waits::WaitedSeconds(), start = Clock(CLOCK_MONOTONIC);
    deliberate_waits::Asleep();
    std::thread worker([&] {
        started = true;
        Work(40ms);
        worked = Clock(CLOCK_THREAD_CPUTIME_ID);
    });
    while (!started) std::this_thread::yield();
    worker.join();
    deliberate_waits::Awake();
    const double wall = Clock(CLOCK_MONOTONIC) - start;
    // The process took at least the worker's processor time while the main thread waited for it.
    EXPECT_LE(deliberate_waits::WaitedSeconds() - before, wall - worked);
    EXPECT_GE(worked, 0.040);
}

}  // namespace
