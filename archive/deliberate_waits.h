#pragma once
// The time the program spends waiting on purpose on its way to the first painted page: the splash's
// second, the first poll of the hand-over and the tree's selection delay. The start-up benchmark takes
// that time, and only that, off the program's start. Counted is the time in which the main thread sleeps
// or is blocked in its event loop with nothing to do while such a wait is open, less what the program's
// other threads worked meanwhile: work that runs while a wait's timer is pending (the frame's first
// paint runs while the hand-over's first poll is due) is no waiting, and a start that moves work into a
// wait shows it. Time the main thread is kept from running by a busy machine counts as work, unless it
// sleeps.
//
// Off until Enable(): a user's program counts nothing, and every call is a test of one flag. All calls
// come from the main thread.

namespace deliberate_waits {

void Enable();

// One deliberate wait: open from when its timer starts until it fires or is stopped. Opening an open wait
// or closing a closed one changes nothing.
class CWait {
public:
    CWait() = default;
    CWait(const CWait&) = delete;
    CWait& operator=(const CWait&) = delete;
    ~CWait() { Close(); }

    void Open();
    void Close();

private:
    bool m_open = false;
};

// The main thread is about to sleep or block until something happens, and has woken: between the two it
// does none of the program's work. A wake without a sleep before it is no wake.
void Asleep();
void Awake();

// Seconds counted so far.
double WaitedSeconds();

}  // namespace deliberate_waits
