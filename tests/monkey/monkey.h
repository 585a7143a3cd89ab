#pragma once
// A monkey on the running program: a seeded random mix of what a user and the desktop can do to it, on
// every place of the window that takes input at the moment (the main window, or the dialog, message box,
// drop-down list or menu in front of it): clicks, double clicks and wheel turns at random points of its
// controls, drags of splitters and scroll bars, keys and typed text to the control with the focus,
// resizes of the main window, and later copies of the program handing over ids (of the sample library,
// unknown ones, and lines that are no id at all) through the program's own single-copy path.
//
// Steps are taken from a timer, one per turn of whichever event loop runs: a click that opens a modal
// dialog runs the dialog's own loop until it closes, and the next steps, taken in that loop, work in the
// dialog (and may hand an id over meanwhile, as a second copy can at any time). A step that waits on its
// own (for a later copy's answer, or a pause) takes no step inside it.
//
// Each step starts from one number of the seed's sequence, so a seed gives the same inputs step by step;
// what they meet depends on the program's state, and when the program's timers fire between two steps
// depends on the machine, so a replay of a seed takes the same path as long as the state does. A fault (a
// check that fails after a step, a crash, a sanitizer's report, a hang) names the seed and the step and
// lists the steps before it in words.
//
// Nothing is written outside the sandbox folder: before each input to a file dialog it shows a folder in
// the sandbox and a name there, and a print dialog is answered only when it prints to a file there.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

class CProgramUnderTest;
class QEventLoop;
class QWidget;

struct SMonkeyOptions {
    std::uint64_t seed = 1;
    double seconds = 10.0;
    long maxSteps = 0;  // 0: until the time is up
    std::string sandbox;
    // The name the program's copies meet by (CTarvikApp's instance name).
    std::string instanceName;
    bool verbose = false;  // every step on standard error
    // Whether the print dialog may print: only when no printer is reachable and it writes a file.
    bool mayPrintToFile = false;
};

class CMonkey {
public:
    CMonkey(CProgramUnderTest& program, SMonkeyOptions options);
    ~CMonkey();
    CMonkey(const CMonkey&) = delete;
    CMonkey& operator=(const CMonkey&) = delete;

    // Runs until the time or the steps are up or a check fails; then closes what is open in front of the
    // main window. The failure's text (seed, step, the steps before it), empty when none.
    std::string Run();
    long Steps() const { return m_step; }
    // How many of each kind of input went in, for the summary.
    std::string Summary() const;

private:
    enum class EAction {
        kClick,
        kDoubleClick,
        kRightClick,
        kMiddleClick,
        kWheel,
        kHover,
        kDrag,
        kKey,
        kText,
        kResize,
        kWindowState,
        kHandOver,
        kGarbageLine,
        kPause,
        kLeave,  // Escape, or the close box of the window's frame
        kCount
    };

    void Tick();
    // Closes what stands in front of the main window, one window a turn, and ends the run once nothing
    // does and no step runs.
    void Finish();
    // False while the innermost running step waits on its own (no modal window or menu came up since).
    bool MayStepHere() const;
    void Step();
    void Fail(const std::string& what);
    // What should hold between two steps; empty when it does.
    std::string CheckProgram() const;

    // The window that takes the user's input now: a menu or drop-down, else a modal window, else the
    // main window (shown again when Exit closed it).
    QWidget* InputWindow();
    EAction ChooseAction(QWidget* window);
    void Mouse(EAction action, QWidget* window);
    void Drag(QWidget* window);
    void Key(QWidget* window);
    void Text(QWidget* window);
    void Resize();
    void WindowState();
    void HandOver();
    void GarbageLine();
    void Pause();
    void Leave(QWidget* window);

    // Keeps a file or print dialog inside the sandbox before input reaches it; false when the input must
    // not go in (it is then closed with Escape instead).
    bool GuardWindow(QWidget* window);
    QWidget* KeyTarget(QWidget* window) const;
    // Paths typed whole into a file dialog: all in the sandbox, some that cannot be written.
    std::vector<std::string> Paths() const;
    void Describe(const std::string& text);

    int Below(int n) { return static_cast<int>(m_random() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    CProgramUnderTest& m_program;
    SMonkeyOptions m_options;
    std::mt19937_64 m_sequence;  // the seed's: one number a step
    std::mt19937_64 m_random;    // the step's own
    QElapsedTimer m_clock;
    QObject m_context;  // the timers' context: they go with the monkey
    QEventLoop* m_loop = nullptr;
    long m_step = 0;
    bool m_done = false;      // no more steps: what is open closes
    bool m_finished = false;  // closed, the run's loop ends
    std::string m_failure;
    // The window in front when each running step began, innermost last.
    std::vector<QPointer<QWidget>> m_running;
    QPointer<QWidget> m_closing;  // what Finish closed last, and how often
    int m_closeTries = 0;
    std::deque<std::string> m_trail;
    std::vector<long> m_counts;
    std::map<std::string, long> m_windows;  // steps per kind of window in front
    long m_restarts = 0;
    long m_handOvers = 0;
};
