#pragma once
// The whole program for the interaction tests, started once for the test program as a user starts it: the
// sample library, settings of its own, the splash, the frame. It runs on the platform the test program is
// given: offscreen, or a real X server (QT_QPA_PLATFORM=xcb, or unset with a DISPLAY).
//
// A watchdog closes every window that the input opens besides the frame (dialogs, message boxes, the
// HTML dialogs, and pop-ups unless a test keeps them) and keeps what it closed, so that a key that opens a
// dialog never hangs a test and a test can ask what was shown.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
#include <Qt>
#include <functional>
#include <string>
#include <vector>

class CLeftForm;
class CMainFrame;
class CTarvikApp;
class CTarvikDoc;
class CTarvikView;
class CTopBar;
class QWidget;

namespace Tab {
inline constexpr int kFile = 0;
inline constexpr int kOverview = 1;
inline constexpr int kCompare = 2;
}  // namespace Tab

// A window the watchdog closed: its class, title and, for the program's message box, its text.
struct SClosedWindow {
    std::string kind;
    std::string title;
    std::string text;
};

class CProgramUnderTest {
public:
    // The running program; started by the test program's environment before the first test.
    static CProgramUnderTest& Get();

    CTarvikApp& App() { return *m_app; }
    CMainFrame& Frame();
    CTarvikDoc& Doc();
    CTopBar& Bar();
    CLeftForm& Left();
    CTarvikView& View();

    // Brings the program to a tab (Tab::) showing nothing (objectId 0) or one airplane, the way a user
    // gets there: through the tab bar, and in Compare by taking every airplane out. The frame is shown
    // and active again when a key closed it (the Exit button), the tree's selection is that object, and
    // the tree is not the last thing the pointer was over.
    void Bring(int tab, unsigned objectId);
    // Shows the frame and makes it the active window (a key or click may have closed it, and offscreen a
    // closed pop-up may stay the active window).
    void Activate();
    // The windows closed since the last call.
    std::vector<SClosedWindow> TakeClosed();
    // Closes at once what the input left open (a drop-down list, a modeless window), as the watchdog does
    // at its next turn, so that what a single key or click opened is known before the next one. A modal
    // dialog needs no call: its input returns only once the watchdog has closed it.
    void CloseOpened() { Watch(); }
    // What the input left shown is consistent: each entry of the document's page list starts on a page of
    // the report, in order from the first (an entry may run on over more pages), no more airplanes are
    // shown than a comparison takes, and the tab bar shows the document's tab. Empty when it is; else
    // what is not.
    std::string Inconsistency();
    // Fails the test when it is not; `where` names the input in a failure.
    void ExpectConsistent(const std::string& where) { EXPECT_EQ(Inconsistency(), "") << where; }
    // While false, open pop-ups (a drop-down list, a menu) are left to the test.
    void SetClosePopups(bool close) { m_closePopups = close; }
    // While false, every window is left to the test (one that works in a dialog as a user does).
    void SetCloseWindows(bool close) { m_closeWindows = close; }

    // Not for tests: the environment starts and ends the program.
    void Start();
    void Stop();

private:
    void Watch();

    CTarvikApp* m_app = nullptr;
    std::vector<SClosedWindow> m_closed;
    bool m_closePopups = true;
    bool m_closeWindows = true;
};

// Whether a window the watchdog closed is the one `opens` names: its class, its title or its message.
bool IsWindow(const SClosedWindow& window, const std::string& opens);
// What the File tab's button with this command id opens when pressed: the window's class, its title or the
// message it gives; empty for a button that opens nothing (Exit closes the main window).
std::string WindowOfButton(int command);

// One input of a sweep, for the check of what it opened.
struct SSweptInput {
    std::string target;    // the control's name in the sweep ("tree", "button 1017", "zoom", ...)
    std::string input;     // the key or gesture, for the failure's text
    bool presses = false;  // a click, or Space, Return or Enter: the control does what it is for
    bool helpKey = false;  // F1
};
// Fails the test for each closed window that the input had no business to open: the control's own
// window when it was pressed, a list's drop-down from a list box, the help's message for F1. Anything
// else (a dialog that a stray key opened) is a fault the sweep reports by control and input.
void ExpectOnlyWhatTheInputOpens(const SSweptInput& input, const std::vector<SClosedWindow>& closed);

// Moves the pointer onto a point of a widget, from a point beside it: a move onto the point where the
// pointer already rests is no move, and the widget would hear nothing.
void PointAt(QWidget* widget, QPoint at);

// A wheel turn over a point of a widget, as the window system hands it over: angleDelta (0, 120) is a
// notch away from the user, (120, 0) one to the side.
void Wheel(QWidget* widget, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers modifiers);

// How long a test waits for what the program does on its timers (a tip, the search, a list): a loaded
// machine may be slow, and a wait that ends early costs nothing.
inline constexpr int kPatienceMs = 20000;

// The name the running program's copies meet by: a later copy of this name hands its id over to it.
inline constexpr char kProgramInstanceName[] = "hangrel-interaction";

// The sample airplanes, in the library's id order.
inline constexpr unsigned kSampleAirplanes[] = {1001, 1002, 1003, 1004, 1005};
