// The count of deliberate waiting that the start-up benchmark takes off the program's start: only sleeps
// inside an open wait count, and never the program's work, neither the main thread's between its sleeps
// nor another thread's while the main thread sleeps.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "archive/deliberate_waits.h"
#include "tests/support/thread_time.h"

namespace {

using namespace std::chrono_literals;

// Wall seconds since the clock's epoch.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Keeps the processor busy for the time given, as start-up work would.
void Work(std::chrono::milliseconds time) {
    const double until = ThreadSeconds() + std::chrono::duration<double>(time).count();
    while (ThreadSeconds() < until) {}
}

// Seconds counted by a sleep of the given length between Asleep and Awake; the wall time it took.
double CountedSleep(std::chrono::milliseconds time, double& wall) {
    const double before = deliberate_waits::WaitedSeconds(), start = Now();
    deliberate_waits::Asleep();
    std::this_thread::sleep_for(time);
    deliberate_waits::Awake();
    wall = Now() - start;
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
    const double before = deliberate_waits::WaitedSeconds(), start = Now();
    deliberate_waits::Asleep();
    std::thread worker([&] {
        started = true;
        Work(40ms);
        worked = ThreadSeconds();
    });
    while (!started) std::this_thread::yield();
    worker.join();
    deliberate_waits::Awake();
    const double wall = Now() - start;
    // The process took at least the worker's processor time while the main thread waited for it.
    EXPECT_LE(deliberate_waits::WaitedSeconds() - before, wall - worked);
    EXPECT_GE(worked, 0.040);
}

}  // namespace
