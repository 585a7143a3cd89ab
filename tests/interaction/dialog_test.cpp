// The program's dialogs as a user has them: each one, opened as the user opens it, takes the keyboard and
// closes with Escape.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/frame/left_form.h"
#include "app/frame/main_frame.h"
#include "app/frame/top_bar.h"
#include "tests/interaction/program.h"
#include "tests/support/qt_app.h"
#include "usage/usage_manager.h"

namespace {

// The window the input opened besides the frame.
QWidget* OpenedWindow() {
    const QWidget* frame = &CProgramUnderTest::Get().Frame();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != frame && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Popup)
            return window;
    }
    return nullptr;
}

// Runs `open`, which shows a window and returns once it has gone (as a modal run does); the window, once
// it is up, is handed to `inWindow`. Meanwhile the watchdog leaves it alone; it closes what `inWindow`
// left open, so that a failing test still ends.
void InOpenedWindow(const std::function<void()>& open, const std::function<void(QWidget&)>& inWindow) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.TakeClosed();
    program.SetCloseWindows(false);
    bool handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = handled ? nullptr : OpenedWindow();
        if (!window) return;
        handled = true;
        poll.stop();
        inWindow(*window);
        program.SetCloseWindows(true);
    });
    poll.start(25);
    open();
    program.SetCloseWindows(true);
    EXPECT_TRUE(handled) << "no window opened";
}

// A key as the keyboard gives it: to the focus widget of the active window, or that window.
void PressKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window takes the keyboard";
    QTest::keyClick(target, key);
}

void ClickCommand(int command) {
    QPushButton* button = CProgramUnderTest::Get().Left().CommandButton(command);
    ASSERT_TRUE(button && button->isVisible()) << command;
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(Dialog, EscapeClosesEveryDialog) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    struct SCase {
        std::string name;
        int tab;
        std::function<void()> open;
    };
    int consentAnswer = -1;
    const SCase cases[] = {
        {"About", Tab::kFile, [] { ClickCommand(LeftFormCommand::kAbout); }},
        {"settings", Tab::kFile, [] { ClickCommand(LeftFormCommand::kSettings); }},
        {"message box", Tab::kFile, [] { ClickCommand(LeftFormCommand::kHelp); }},
        {"PDF file", Tab::kFile, [] { ClickCommand(LeftFormCommand::kCreatePdf); }},
        {"print", Tab::kFile, [] { ClickCommand(LeftFormCommand::kPrint); }},
        {"print setup", Tab::kFile, [] { ClickCommand(LeftFormCommand::kPrintSetup); }},
        {"history", Tab::kOverview,
         [&] {
             QToolButton& history = program.Bar().HistoryButton();
             ASSERT_TRUE(history.isVisible());
             QTest::mouseClick(&history, Qt::LeftButton);
         }},
        {"usage consent", Tab::kOverview,
         [&] { consentAnswer = CQssUsageReportManager::GetInstance().ShowConsentDialog(); }},
    };
    for (const SCase& c : cases) {
        program.Bring(c.tab, kSampleAirplanes[0]);
        bool closed = false;
        InOpenedWindow(c.open, [&](QWidget& opened) {
            QPointer<QWidget> window = &opened;
            // The dialog takes the keyboard as it shows, without a window manager too. (Qt counts a
            // dialog active while its parent is, so the test asks for the dialog itself.)
            EXPECT_TRUE(ProcessEventsUntil([&] { return window && QApplication::activeWindow() == window; },
                                           kPatienceMs))
                << c.name << " does not take the keyboard";
            PressKey(Qt::Key_Escape);
            closed = ProcessEventsUntil([&] { return !window || !window->isVisible(); }, kPatienceMs);
        });
        EXPECT_TRUE(closed) << c.name << " stays open after Escape";
        EXPECT_TRUE(program.TakeClosed().empty()) << c.name;
    }
    // Escape is no consent: the question comes again at the next start.
    EXPECT_EQ(consentAnswer, kUsageRemindLater);
}

}  // namespace
