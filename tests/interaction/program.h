#pragma once
// The whole program for the interaction tests, started once for the test program as a user starts it: the
// sample library, settings of its own, the splash, the frame. It runs on the platform the test program is
// given: offscreen, or a real X server (QT_QPA_PLATFORM=xcb, or unset with a DISPLAY).
//
// A watchdog closes every window that the input opens besides the frame (dialogs, message boxes, the
// HTML dialogs, and pop-ups unless a test keeps them) and keeps what it closed, so that a key that opens a
// dialog never hangs a test and a test can ask what was shown.

#include <QPoint>
#include <QPointer>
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
    // What the input left shown is consistent: a report page for each page of the document's list, and no
    // more airplanes than a comparison takes. `where` names the input in a failure.
    void ExpectConsistent(const std::string& where);
    // While false, open pop-ups (a drop-down list, a menu) are left to the test.
    void SetClosePopups(bool close) { m_closePopups = close; }

    // Not for tests: the environment starts and ends the program.
    void Start();
    void Stop();

private:
    void Watch();

    CTarvikApp* m_app = nullptr;
    std::vector<SClosedWindow> m_closed;
    bool m_closePopups = true;
};

// Moves the pointer onto a point of a widget, from a point beside it: a move onto the point where the
// pointer already rests is no move, and the widget would hear nothing.
void PointAt(QWidget* widget, QPoint at);

// How long a test waits for what the program does on its timers (a tip, the search, a list): a loaded
// machine may be slow, and a wait that ends early costs nothing.
inline constexpr int kPatienceMs = 20000;

// The sample airplanes, in the library's id order.
inline constexpr unsigned kSampleAirplanes[] = {1001, 1002, 1003, 1004, 1005};
