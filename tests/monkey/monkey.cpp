#include "tests/monkey/monkey.h"

#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPrintDialog>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <future>
#include <sstream>
#include <thread>

#include "app/frame/main_frame.h"
#include "app/startup/single_instance.h"
#include "tests/interaction/program.h"
#include "tests/support/later_copy.h"
#include "tests/support/qt_app.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------------
// What a dying process says: the seed, the step and the steps before it, kept in fixed buffers so that
// a signal handler and a sanitizer's last call can write them without allocating.

constexpr int kTrailLength = 40;
constexpr int kLineLength = 400;
unsigned long long g_seed = 0;
char g_trail[kTrailLength][kLineLength];
std::atomic<long> g_trailCount{0};
std::atomic<bool> g_reported{false};
std::atomic<long> g_lastStep{0};

void WriteText(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(2, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// A number as text without allocating.
void WriteNumber(unsigned long long value) {
    char digits[24];
    int at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 0);
    WriteText(digits + at);
}

void WriteCrashReport() {
    if (g_reported.exchange(true)) return;
    WriteText("\nmonkey: the steps before the end:\n");
    const long count = g_trailCount.load();
    for (long i = std::max(0L, count - kTrailLength); i < count; ++i) WriteText(g_trail[i % kTrailLength]);
    // Last, where a log's tail shows it.
    const unsigned long long step = static_cast<unsigned long long>(g_lastStep.load());
    WriteText("monkey: ended in step ");
    WriteNumber(step);
    WriteText(" (the last above) of seed ");
    WriteNumber(g_seed);
    WriteText("; replay: HANGREL_MONKEY_SEED=");
    WriteNumber(g_seed);
    WriteText(" HANGREL_MONKEY_STEPS=");
    WriteNumber(step);
    WriteText("\n");
}

void OnFatalSignal(int signal) {
    WriteCrashReport();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnTerminate() {
    WriteText("monkey: ended by an exception that nothing caught");
    if (std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            WriteText(" (");
            WriteText(e.what());
            WriteText(")");
        } catch (...) {}
    }
    WriteText("\n");
    WriteCrashReport();
    std::abort();
}

void InstallCrashReport() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::set_terminate(OnTerminate);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers handle the fatal signals themselves and call this before they end the process.
    __sanitizer_set_death_callback(WriteCrashReport);
    ::signal(SIGABRT, OnFatalSignal);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, OnFatalSignal);
#endif
}

pthread_t g_mainThread;

// Where the main thread stands, printed on the main thread itself (asked by a signal from the watch).
void OnStackSignal(int) {
    WriteText("monkey: the main thread stands here:\n");
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
#endif
    WriteCrashReport();
    std::abort();
}

// A step that does not end (or steps that no longer come): the process is ended with the report and the
// main thread's stack, before the test command's time limit ends it without either.
class CHangWatch {
public:
    explicit CHangWatch(int seconds)
        : m_thread([this, seconds] {
              long seen = -1;
              auto since = std::chrono::steady_clock::now();
              while (!m_stop.load()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  const long step = g_lastStep.load();
                  const auto now = std::chrono::steady_clock::now();
                  if (step != seen) {
                      seen = step;
                      since = now;
                  } else if (now - since > std::chrono::seconds(seconds)) {
                      WriteText("monkey: no step for a long time: the program hangs\n");
                      ::signal(SIGUSR2, OnStackSignal);
                      pthread_kill(g_mainThread, SIGUSR2);
                      std::this_thread::sleep_for(std::chrono::seconds(10));
                      WriteCrashReport();  // the main thread did not answer
                      std::abort();
                  }
              }
          }) {}
    ~CHangWatch() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---------------------------------------------------------------------------------------------------
// The inputs.

const char* const kActionNames[] = {"click",  "double click", "right click",  "middle click", "wheel",
                                    "hover",  "drag",         "key",          "text",         "resize",
                                    "window", "hand-over",    "garbage line", "pause",        "leave"};

struct SKey {
    Qt::Key key;
    const char* name;
};

const SKey kKeys[] = {
    {Qt::Key_Tab, "Tab"},       {Qt::Key_Backtab, "Backtab"},
    {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"},
    {Qt::Key_Escape, "Escape"}, {Qt::Key_Space, "Space"},
    {Qt::Key_Up, "Up"},         {Qt::Key_Down, "Down"},
    {Qt::Key_Left, "Left"},     {Qt::Key_Right, "Right"},
    {Qt::Key_PageUp, "PageUp"}, {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Home, "Home"},     {Qt::Key_End, "End"},
    {Qt::Key_Delete, "Delete"}, {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_F1, "F1"},         {Qt::Key_F2, "F2"},
    {Qt::Key_F4, "F4"},         {Qt::Key_F5, "F5"},
    {Qt::Key_F6, "F6"},         {Qt::Key_F10, "F10"},
    {Qt::Key_Menu, "Menu"},     {Qt::Key_Insert, "Insert"},
    {Qt::Key_A, "A"},           {Qt::Key_C, "C"},
    {Qt::Key_H, "H"},           {Qt::Key_I, "I"},
    {Qt::Key_N, "N"},           {Qt::Key_O, "O"},
    {Qt::Key_P, "P"},           {Qt::Key_S, "S"},
    {Qt::Key_T, "T"},           {Qt::Key_V, "V"},
    {Qt::Key_X, "X"},           {Qt::Key_Y, "Y"},
    {Qt::Key_Z, "Z"},           {Qt::Key_1, "1"},
    {Qt::Key_7, "7"},           {Qt::Key_Plus, "+"},
    {Qt::Key_Minus, "-"},       {Qt::Key_Period, "."},
};

// Texts a user types (or pastes): names of the sample library, numbers, and texts that have broken
// programs. None holds a line break or a "/" or "~" (a path is typed only whole, see Paths).
const char* const kTexts[] = {
    "737",
    "A32",
    "boeing",
    "EC135",
    "Tractor",
    "sample",
    "x",
    "1001",
    "-1",
    "0",
    "99999999999999999999",
    "1e308",
    "NaN",
    "%s%n%x%d",
    "' OR 1=1 --",
    "\\\\",
    "*?[]",
    "\"quoted\"",
    "   ",
    "\xc3\x84\xc3\x96\xc3\x9c \xc3\x9f \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a",
    "\xe2\x80\xae"
    "evil",
    "\xe2\x9c\x88\xef\xb8\x8f\xf0\x9f\x9a\x81",
    "<b>bold</b>&amp;",
    "a\tb",
};

// Objects of the sample library, and ids it does not have (0 is a later copy started without one).
const unsigned kKnownIds[] = {1001, 1002, 1003, 1004, 1005, 2001, 3001, 3002, 3101, 3102, 3103, 4001};
const unsigned kUnknownIds[] = {0, 1, 999, 1006, 2002, 999999, 1000000, 1234567, 4294967295u};
// Lines a peer that is no copy of the program may send: none may be taken for an id.
const char* const kGarbageLines[] = {
    "selobj=1001\n",
    "1001 1002\n",
    "-1\n",
    "+5\n",
    "4294967296\n",
    "0x3E9\n",
    "1e3\n",
    "\n",
    "abc\n",
    "12345678901234567890\n",
    "\xef\xbc\x91\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91\n",
    "\x01\x02\x03\n",
};

// A key with its modifiers as a keyboard gives them: each modifier down, the key down and up, the modifiers
// up, one event at a time. Each may take the control away (a press of a button that a hand-over then
// rebuilds): the events after it are not sent, as the keyboard's would go to another control.
void Stroke(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    static const std::pair<Qt::KeyboardModifier, Qt::Key> kModifierKeys[] = {
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt}};
    QPointer<QWidget> alive = target;
    const QString text = QString(QChar::fromLatin1(QTest::keyToAscii(key)));
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : kModifierKeys) {
        if (!(modifiers & modifier) || !alive) continue;
        QTest::simulateEvent(target, true, modifierKey, held, QString(), false);
        held |= modifier;
    }
    if (alive)
        QTest::simulateEvent(target, true, key, modifiers, QTest::keyToAscii(key) ? text : QString(), false);
    if (alive)
        QTest::simulateEvent(target, false, key, modifiers, QTest::keyToAscii(key) ? text : QString(), false);
    for (auto at = std::rbegin(kModifierKeys); at != std::rend(kModifierKeys); ++at) {
        if (!(held & at->first) || !alive) continue;
        QTest::simulateEvent(target, false, at->second, held, QString(), false);
        held &= ~at->first;
    }
}

std::string WidgetName(const QWidget* widget) {
    if (!widget) return "nothing";
    std::string name = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) name += " " + widget->objectName().toStdString();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    else if (widget->isWindow()) text = widget->windowTitle();
    if (!text.isEmpty()) name += " \"" + text.left(40).toStdString() + "\"";
    // A drop-down or menu is known by the control that opened it.
    if (widget->isWindow() && widget->parentWidget()) {
        const QWidget* owner = widget->parentWidget();
        name += " of " + std::string(owner->metaObject()->className());
        if (!owner->objectName().isEmpty()) name += " " + owner->objectName().toStdString();
        if (owner->window() != owner)
            name += " in " + std::string(owner->window()->metaObject()->className());
    }
    return name;
}

std::string PointText(QPoint at) { return "(" + std::to_string(at.x()) + "," + std::to_string(at.y()) + ")"; }

std::string ModifierText(Qt::KeyboardModifiers modifiers) {
    std::string text;
    if (modifiers & Qt::ControlModifier) text += "Ctrl+";
    if (modifiers & Qt::AltModifier) text += "Alt+";
    if (modifiers & Qt::ShiftModifier) text += "Shift+";
    return text;
}

// The window in front, which takes the input: a menu or drop-down, else a modal window, else another
// window of the program over the main window (the HTML dialogs run a loop of their own and disable the
// main window instead of being modal). Null when the main window has the input.
QWidget* FrontWindow() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* front = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMainWindow*>(window) ||
            window->windowType() == Qt::ToolTip || window->windowType() == Qt::Desktop)
            continue;
        if (!front || window->isActiveWindow()) front = window;
    }
    return front;
}

template <class T>
T* AncestorOfType(QWidget* widget) {
    for (QWidget* at = widget; at; at = at->parentWidget())
        if (auto* found = qobject_cast<T*>(at)) return found;
    return nullptr;
}

// The visible widgets of a window that a pointer can reach (its own pop-ups are windows of their own).
std::vector<QWidget*> VisibleWidgets(QWidget* window) {
    std::vector<QWidget*> widgets = {window};
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isVisible() && child->window() == window && child->width() > 0 && child->height() > 0)
            widgets.push_back(child);
    }
    return widgets;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

CMonkey::CMonkey(CProgramUnderTest& program, SMonkeyOptions options)
    : m_program(program), m_options(std::move(options)), m_sequence(m_options.seed),
      m_counts(static_cast<size_t>(EAction::kCount), 0) {
    InstallCrashReport();
    g_mainThread = pthread_self();
    g_seed = static_cast<unsigned long long>(m_options.seed);
}

CMonkey::~CMonkey() = default;

std::string CMonkey::Run() {
    int hangSeconds = 120;
    if (const char* scale = std::getenv("HANGREL_TIME_SCALE")) hangSeconds *= std::max(1, std::atoi(scale));
    const CHangWatch watch(hangSeconds);
    m_clock.start();
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(0, &m_context, [this] { Tick(); });
    loop.exec();
    m_loop = nullptr;
    return m_failure;
}

void CMonkey::Tick() {
    if (m_finished) return;
    // The next turn is set before this step, so that it comes in the loop of a dialog the step opens.
    QTimer::singleShot(1, &m_context, [this] { Tick(); });
    if (!MayStepHere()) return;
    if (m_done) {
        Finish();
        return;
    }
    if (const std::string problem = CheckProgram(); !problem.empty()) {
        Fail(problem);
        return;
    }
    const bool timeUp = m_clock.elapsed() > static_cast<qint64>(m_options.seconds * 1000.0);
    if (timeUp || (m_options.maxSteps > 0 && m_step >= m_options.maxSteps)) {
        m_done = true;
        return;
    }
    m_running.emplace_back(FrontWindow());
    // One number of the seed's sequence a step, whatever the step then draws: the steps after one that
    // met another state still get the same numbers.
    m_random.seed(m_sequence());
    ++m_step;
    g_lastStep = m_step;
    Step();
    m_running.pop_back();
}

bool CMonkey::MayStepHere() const { return m_running.empty() || m_running.back().data() != FrontWindow(); }

void CMonkey::Finish() {
    // What stands in front is closed as its cancel would close it; the steps waiting below then end. A
    // window that stays after a few turns is a fault of its own.
    QWidget* front = FrontWindow();
    if (front && front == m_closing && ++m_closeTries > 100) {
        if (m_failure.empty()) Fail(WidgetName(front) + " does not close");
        front->hide();
        return;
    }
    if (front != m_closing) m_closeTries = 0;
    m_closing = front;
    if (front) {
        if (auto* dialog = qobject_cast<QDialog*>(front)) dialog->reject();
        else if (auto* list = qobject_cast<QComboBox*>(front->parentWidget())) list->hidePopup();
        else front->close();
        return;
    }
    if (!m_running.empty()) return;
    m_finished = true;
    if (m_loop) m_loop->quit();
}

void CMonkey::Fail(const std::string& what) {
    const std::string replay = "HANGREL_MONKEY_SEED=" + std::to_string(m_options.seed) +
                               " HANGREL_MONKEY_STEPS=" + std::to_string(m_step);
    std::ostringstream text;
    text << "monkey: " << what << "\nafter step " << m_step << " of seed " << m_options.seed
         << "; the steps before:\n";
    for (const std::string& line : m_trail) text << line << "\n";
    text << "monkey: failed after step " << m_step << " of seed " << m_options.seed << ": " << what
         << "\nreplay: " << replay;
    if (m_failure.empty()) m_failure = text.str();
    m_done = true;
}

std::string CMonkey::CheckProgram() const { return m_program.Inconsistency(); }

std::string CMonkey::Summary() const {
    std::ostringstream text;
    text << "monkey: " << m_step << " steps of seed " << m_options.seed << " in "
         << m_clock.elapsed() / 1000.0 << " s:";
    for (size_t i = 0; i < m_counts.size(); ++i) text << " " << kActionNames[i] << " " << m_counts[i] << ",";
    text << " main window shown again " << m_restarts << " times, " << m_handOvers << " ids handed over; in";
    for (const auto& [kind, steps] : m_windows) text << " " << kind << " " << steps << ",";
    return text.str();
}

void CMonkey::Describe(const std::string& text) {
    std::string line = "step " + std::to_string(m_step) + ": " + text;
    // A step inside the loop of a window an earlier step opened (and that step's still waiting).
    if (m_running.size() > 1) line += " [" + std::to_string(m_running.size() - 1) + " loops deep]";
    if (m_options.verbose) std::fprintf(stderr, "monkey %s\n", line.c_str());
    m_trail.push_back(line);
    if (m_trail.size() > static_cast<size_t>(kTrailLength)) m_trail.pop_front();
    const long index = g_trailCount.load();
    snprintf(g_trail[index % kTrailLength], kLineLength, "%s\n", line.c_str());
    g_trailCount = index + 1;
}

QWidget* CMonkey::InputWindow() {
    if (QWidget* front = FrontWindow()) return front;
    CMainFrame& frame = m_program.Frame();
    if (!frame.isVisible() || frame.isMinimized()) {
        // Exit closed it, or it was made an icon: the user starts the program again or opens the window.
        Describe(frame.isVisible() ? "the main window is opened from its icon"
                                   : "the main window shows again");
        ++m_restarts;
        if (frame.isMinimized()) frame.showNormal();
        m_program.Activate();
        return nullptr;
    }
    QWidget* window = &frame;
    // A window the user works in is the active one (a click on it makes it so).
    if (!window->isActiveWindow()) window->activateWindow();
    return window;
}

CMonkey::EAction CMonkey::ChooseAction(QWidget* window) {
    struct SWeight {
        EAction action;
        int weight;
    };
    const bool popup = window->windowType() == Qt::Popup;
    const SWeight weights[] = {
        {EAction::kClick, popup ? 40 : 24},
        {EAction::kDoubleClick, 6},
        {EAction::kRightClick, popup ? 1 : 4},
        {EAction::kMiddleClick, 1},
        {EAction::kWheel, 8},
        {EAction::kHover, 6},
        {EAction::kDrag, popup ? 0 : 3},
        {EAction::kKey, 22},
        {EAction::kText, popup ? 2 : 8},
        {EAction::kResize, 3},
        {EAction::kWindowState, 1},
        {EAction::kHandOver, 5},
        {EAction::kGarbageLine, 1},
        {EAction::kPause, 4},
        // A user leaves a dialog or a list sooner than the other inputs would close it.
        {EAction::kLeave, popup                          ? 4
                          : window == &m_program.Frame() ? 0
                                                         : 3},
    };
    int total = 0;
    for (const SWeight& w : weights) total += w.weight;
    int pick = Below(total);
    for (const SWeight& w : weights) {
        if (pick < w.weight) return w.action;
        pick -= w.weight;
    }
    return EAction::kPause;
}

void CMonkey::Step() {
    QWidget* window = InputWindow();
    if (!window) return;
    if (!GuardWindow(window)) {
        QWidget* target = KeyTarget(window);
        Describe("Escape to " + WidgetName(target) + " in " + WidgetName(window) +
                 " (no input that could write outside the sandbox or print)");
        Stroke(target, Qt::Key_Escape, Qt::NoModifier);
        return;
    }
    const EAction action = ChooseAction(window);
    ++m_counts[static_cast<size_t>(action)];
    ++m_windows[window->metaObject()->className()];
    switch (action) {
    case EAction::kClick:
    case EAction::kDoubleClick:
    case EAction::kRightClick:
    case EAction::kMiddleClick:
    case EAction::kWheel:
    case EAction::kHover:
        Mouse(action, window);
        break;
    case EAction::kDrag:
        Drag(window);
        break;
    case EAction::kKey:
        Key(window);
        break;
    case EAction::kText:
        Text(window);
        break;
    case EAction::kResize:
        Resize();
        break;
    case EAction::kWindowState:
        WindowState();
        break;
    case EAction::kHandOver:
        HandOver();
        break;
    case EAction::kGarbageLine:
        GarbageLine();
        break;
    case EAction::kLeave:
        Leave(window);
        break;
    case EAction::kPause:
    case EAction::kCount:
        Pause();
        break;
    }
}

void CMonkey::Mouse(EAction action, QWidget* window) {
    const std::vector<QWidget*> widgets = VisibleWidgets(window);
    QWidget* chosen = widgets[static_cast<size_t>(Below(static_cast<int>(widgets.size())))];
    QPoint inWindow = chosen->mapTo(window, QPoint(Below(chosen->width()), Below(chosen->height())));
    const bool popup = window->windowType() == Qt::Popup;
    // A click beside a drop-down or menu closes it: the pop-up has the pointer and hears it there.
    const bool beside = popup && Chance(10);
    if (beside) inWindow = QPoint(-1 - Below(50), window->height() + Below(50));
    QWidget* target = beside ? window : window->childAt(inWindow);
    if (!target) target = window;
    const QPoint at = target->mapFrom(window, inWindow);
    const Qt::KeyboardModifiers modifierChoices[] = {Qt::NoModifier, Qt::NoModifier,    Qt::NoModifier,
                                                     Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    const Qt::KeyboardModifiers modifiers = modifierChoices[Below(6)];
    const std::string where =
        " at " + PointText(at) + " on " + WidgetName(target) + " in " + WidgetName(window);
    QPointer<QWidget> alive = target;
    switch (action) {
    case EAction::kHover:
        Describe("pointer" + where);
        // From beside the point onto it (a move onto where the pointer rests is none); each move runs the
        // program's events, which may take the control away.
        QTest::mouseMove(target, at + QPoint(at.x() > 0 ? -1 : 1, 0));
        if (alive) QTest::mouseMove(target, at);
        return;
    case EAction::kWheel: {
        const int notches = Below(3) + 1;
        const QPoint turns[] = {{0, 120},  {0, -120}, {0, 120 * notches}, {0, -120 * notches}, {120, 0},
                                {-120, 0}, {0, 40}};
        const QPoint turn = turns[Below(7)];
        Describe(ModifierText(modifiers) + "wheel " + PointText(turn) + where);
        Wheel(target, at, turn, modifiers);
        return;
    }
    default:
        break;
    }
    const Qt::MouseButton button = action == EAction::kRightClick    ? Qt::RightButton
                                   : action == EAction::kMiddleClick ? Qt::MiddleButton
                                                                     : Qt::LeftButton;
    Describe(ModifierText(modifiers) + kActionNames[static_cast<int>(action)] + where);
    QTest::mousePress(target, button, modifiers, at);
    if (alive) QTest::mouseRelease(target, button, modifiers, at);
    if (action != EAction::kDoubleClick) return;
    if (alive) QTest::mouseDClick(target, button, modifiers, at);
    if (alive) QTest::mouseRelease(target, button, modifiers, at);
}

void CMonkey::Drag(QWidget* window) {
    std::vector<QWidget*> handles;
    for (QWidget* widget : VisibleWidgets(window)) {
        if (qobject_cast<QSplitterHandle*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
            qobject_cast<QHeaderView*>(widget))
            handles.push_back(widget);
    }
    if (handles.empty()) {
        Mouse(EAction::kClick, window);
        return;
    }
    QWidget* handle = handles[static_cast<size_t>(Below(static_cast<int>(handles.size())))];
    const QPoint from(Below(handle->width()), Below(handle->height()));
    const QPoint to = from + QPoint(Below(801) - 400, Below(801) - 400);
    Describe("drag from " + PointText(from) + " to " + PointText(to) + " on " + WidgetName(handle) + " in " +
             WidgetName(window));
    QPointer<QWidget> alive = handle;
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4 && alive; ++i) QTest::mouseMove(handle, from + (to - from) * i / 4);
    if (alive) QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

QWidget* CMonkey::KeyTarget(QWidget* window) const {
    // The keyboard goes to the focused control of the window in front, else to that window.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window) return focus;
    if (QWidget* own = window->focusWidget()) return own;
    return window;
}

void CMonkey::Key(QWidget* window) {
    QWidget* target = KeyTarget(window);
    const SKey& key = kKeys[Below(static_cast<int>(std::size(kKeys)))];
    const Qt::KeyboardModifiers modifierChoices[] = {
        Qt::NoModifier,      Qt::NoModifier,    Qt::NoModifier,
        Qt::NoModifier,      Qt::ShiftModifier, Qt::ControlModifier,
        Qt::ControlModifier, Qt::AltModifier,   Qt::ControlModifier | Qt::ShiftModifier};
    const Qt::KeyboardModifiers modifiers = modifierChoices[Below(9)];
    Describe("key " + ModifierText(modifiers) + key.name + " to " + WidgetName(target) + " in " +
             WidgetName(window));
    Stroke(target, key.key, modifiers);
}

std::vector<std::string> CMonkey::Paths() const {
    const std::string& box = m_options.sandbox;
    return {box + "/out.pdf",
            box + "/existing.pdf",
            box + "/no such folder/out.pdf",
            box + "/" + std::string(300, 'n') + ".pdf",
            box + "/folder.pdf",
            box,
            box + "/without suffix",
            box + "/upper.PDF",
            box + "/  spaced  .pdf",
            box + "/\xe2\x9c\x88 unicode.pdf",
            "relative.pdf",
            ".."};
}

void CMonkey::Text(QWidget* window) {
    QWidget* target = KeyTarget(window);
    std::string text;
    const bool inFileDialog = AncestorOfType<QFileDialog>(target) || AncestorOfType<QPrintDialog>(target);
    if (Chance(inFileDialog ? 70 : 20)) {
        const std::vector<std::string> paths = Paths();
        text = paths[static_cast<size_t>(Below(static_cast<int>(paths.size())))];
    } else if (Chance(5)) {
        text = std::string(static_cast<size_t>(200 + Below(2000)), 'W');
    } else {
        text = kTexts[Below(static_cast<int>(std::size(kTexts)))];
    }
    Describe("types \"" + text.substr(0, 80) + (text.size() > 80 ? "...\"" : "\"") + " (" +
             std::to_string(text.size()) + " bytes) to " + WidgetName(target) + " in " + WidgetName(window));
    QPointer<QWidget> alive = target;
    const QWidget* front = FrontWindow();
    for (const char32_t c : QString::fromStdString(text).toUcs4()) {
        // Typing stops when a character opened another window in front (a key no user could press in it).
        if (!alive || FrontWindow() != front) break;
        if (c < 128) {
            QTest::keyClick(target, static_cast<char>(c));
        } else {
            // As an input method gives a character that has no key: the text of a key without a code.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
        }
    }
}

void CMonkey::Resize() {
    CMainFrame& frame = m_program.Frame();
    const QSize sizes[] = {{Below(2400) + 1, Below(1800) + 1},
                           {Below(300) + 1, Below(200) + 1},
                           {1280, 860},
                           {800 + Below(600), 600 + Below(400)}};
    const QSize size = sizes[Below(4)];
    Describe("the main window resized to " + std::to_string(size.width()) + "x" +
             std::to_string(size.height()));
    frame.resize(size);
}

void CMonkey::WindowState() {
    CMainFrame& frame = m_program.Frame();
    switch (Below(4)) {
    case 0:
        Describe("the main window maximised");
        frame.showMaximized();
        break;
    case 1:
        Describe("the main window made an icon");
        frame.showMinimized();
        break;
    case 2:
        Describe("the main window full screen");
        frame.showFullScreen();
        break;
    default:
        Describe("the main window normal");
        frame.showNormal();
        break;
    }
}

void CMonkey::HandOver() {
    const bool known = Chance(70);
    const unsigned id = known ? kKnownIds[Below(static_cast<int>(std::size(kKnownIds)))]
                              : kUnknownIds[Below(static_cast<int>(std::size(kUnknownIds)))];
    ++m_handOvers;
    Describe("a later copy hands over " + std::to_string(id) + (known ? "" : " (not in the library)") +
             " (hand-over " + std::to_string(m_handOvers) + ")");
    const EClaim claim = ClaimBeside(m_options.instanceName, std::string(), id);
    if (claim != EClaim::kHandedOver) {
        Fail("the running copy did not take the id " + std::to_string(id) + " a later copy handed over (" +
             (claim == EClaim::kFirst ? "the later copy ran as the first" : "no answer") + ")");
    }
}

void CMonkey::GarbageLine() {
    const char* line = kGarbageLines[Below(static_cast<int>(std::size(kGarbageLines)))];
    std::string shown;
    for (const char* c = line; *c; ++c) shown += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    Describe("a peer that is no copy of the program sends \"" + shown + "\"");
    const std::string socketPath = CSingleInstance(m_options.instanceName).SocketPath();
    std::future<std::string> answer = std::async(std::launch::async, [socketPath, line] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        if (!socket.waitForConnected(5000)) return std::string("(no connection)");
        socket.write(line);
        socket.waitForBytesWritten(5000);
        std::string read;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
            read += socket.readAll().toStdString();
        return read + socket.readAll().toStdString();
    });
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents();
    const std::string read = answer.get();
    if (read.find("taken") != std::string::npos || read == "(no connection)")
        Fail("the running copy answered a line that is no id with \"" + read + "\"");
}

void CMonkey::Leave(QWidget* window) {
    if (window->windowType() == Qt::Popup || Chance(50)) {
        QWidget* target = KeyTarget(window);
        Describe("key Escape to leave, to " + WidgetName(target) + " in " + WidgetName(window));
        Stroke(target, Qt::Key_Escape, Qt::NoModifier);
        return;
    }
    // The window system's close box asks the window to close, as close() does.
    Describe("the close box of " + WidgetName(window));
    window->close();
}

void CMonkey::Pause() {
    const int ms = Below(800);
    Describe("the user waits " + std::to_string(ms) + " ms");
    ProcessEventsFor(ms);
}

bool CMonkey::GuardWindow(QWidget* window) {
    const auto inside = [&](const QString& path) {
        const QString clean = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
        const QString box = QString::fromStdString(m_options.sandbox);
        return clean == box || clean.startsWith(box + "/");
    };
    // A pop-up (a menu, a drop-down) belongs to the dialog of the control that opened it.
    if (auto* dialog = AncestorOfType<QFileDialog>(window)) {
        if (!inside(dialog->directory().absolutePath()))
            dialog->setDirectory(QString::fromStdString(m_options.sandbox));
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) {
            const QString text = name->text();
            if (!text.isEmpty() && !inside(QDir(dialog->directory()).absoluteFilePath(text)))
                name->setText("monkey.pdf");
        }
        return inside(dialog->directory().absolutePath());
    }
    if (auto* dialog = AncestorOfType<QPrintDialog>(window)) {
        if (!m_options.mayPrintToFile) return false;
        auto* file = dialog->findChild<QLineEdit*>("filename");
        if (!file) return false;
        if (!inside(file->text())) file->setText(QString::fromStdString(m_options.sandbox + "/print.pdf"));
        return true;
    }
    return true;
}
