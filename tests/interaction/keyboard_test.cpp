// The keyboard as a user has it, on the running program: every key, alone and with Shift and with Ctrl,
// pressed in every control of the main window that takes the focus, on each tab, with nothing and with an
// airplane shown; then the keys the program gives a meaning: F1 (help) and F6 / Shift+F6 (panes).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/frame/top_bar.h"
#include "app/frame/tt_combo_box.h"
#include "platform/printengine/print_preview.h"
#include "settings/product_registry.h"
#include "tests/interaction/program.h"
#include "tests/support/qt_app.h"

namespace {

// Every key of a keyboard but the modifiers themselves.
std::vector<Qt::Key> KeyboardKeys() {
    std::vector<Qt::Key> keys;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key) keys.push_back(Qt::Key(key));
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key) keys.push_back(Qt::Key(key));
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) keys.push_back(Qt::Key(key));
    for (Qt::Key key :
         {Qt::Key_Escape,     Qt::Key_Tab,         Qt::Key_Backtab,      Qt::Key_Backspace, Qt::Key_Return,
          Qt::Key_Enter,      Qt::Key_Insert,      Qt::Key_Delete,       Qt::Key_Pause,     Qt::Key_Print,
          Qt::Key_Home,       Qt::Key_End,         Qt::Key_Left,         Qt::Key_Up,        Qt::Key_Right,
          Qt::Key_Down,       Qt::Key_PageUp,      Qt::Key_PageDown,     Qt::Key_Space,     Qt::Key_Menu,
          Qt::Key_CapsLock,   Qt::Key_NumLock,     Qt::Key_ScrollLock,   Qt::Key_QuoteLeft, Qt::Key_Minus,
          Qt::Key_Equal,      Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Backslash, Qt::Key_Semicolon,
          Qt::Key_Apostrophe, Qt::Key_Comma,       Qt::Key_Period,       Qt::Key_Slash})
        keys.push_back(key);
    return keys;
}

// A control of the main window, found again each time: the File tab's buttons are made anew with every
// update of the left form.
struct STarget {
    std::string name;
    std::function<QWidget*()> find;
};

std::vector<STarget> Targets() {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    std::vector<STarget> targets = {
        {"search box", [&] { return static_cast<QWidget*>(&program.Bar().SearchBox()); }},
        {"search edit", [&] { return static_cast<QWidget*>(program.Bar().SearchBox().lineEdit()); }},
        {"tabs", [&] { return static_cast<QWidget*>(&program.Bar().Tabs()); }},
        {"view modes", [&] { return static_cast<QWidget*>(&program.Bar().ViewModes()); }},
        {"zoom", [&] { return static_cast<QWidget*>(&program.Bar().Zoom()); }},
        {"compare fill", [&] { return static_cast<QWidget*>(&program.Bar().CompareFill()); }},
        {"history", [&] { return static_cast<QWidget*>(&program.Bar().HistoryButton()); }},
        {"tree", [&] { return static_cast<QWidget*>(&program.Left().Tree()); }},
        {"add", [&] { return static_cast<QWidget*>(&program.Left().AddButton()); }},
        {"view", [&] { return static_cast<QWidget*>(&program.View()); }},
        {"preview", [&] { return static_cast<QWidget*>(program.View().GetPreview()); }},
    };
    for (int id : {LeftFormCommand::kPrint, LeftFormCommand::kPrintSetup, LeftFormCommand::kCreatePdf,
                   LeftFormCommand::kSettings, LeftFormCommand::kHelp, LeftFormCommand::kAbout,
                   LeftFormCommand::kSupport, LeftFormCommand::kExit})
        targets.push_back({"button " + std::to_string(id), [&program, id] {
                               return static_cast<QWidget*>(program.Left().CommandButton(id));
                           }});
    return targets;
}

bool TakesKeys(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// Every control of the frame that takes the focus is one of the targets: a control added to the frame
// is swept too, or this fails.
void ExpectEveryControlIsATarget(const std::vector<STarget>& targets) {
    for (QWidget* widget : CProgramUnderTest::Get().Frame().findChildren<QWidget*>()) {
        if (!TakesKeys(widget)) continue;
        bool known = false;
        for (const STarget& target : targets) known = known || target.find() == widget;
        EXPECT_TRUE(known) << widget->metaObject()->className() << " takes the focus but is not swept";
    }
}

TEST(Keyboard, EveryKeyInEveryControlLeavesTheProgramRunning) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    const std::vector<Qt::Key> keys = KeyboardKeys();
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    const std::vector<STarget> targets = Targets();
    int pressed = 0;
    for (int tab : {Tab::kFile, Tab::kOverview, Tab::kCompare}) {
        for (unsigned shown : {0u, kSampleAirplanes[0]}) {
            program.Bring(tab, shown);
            ExpectEveryControlIsATarget(targets);
            int swept = 0;
            for (const STarget& target : targets) {
                program.Bring(tab, shown);
                if (!TakesKeys(target.find())) continue;
                ++swept;
                for (Qt::Key key : keys) {
                    for (Qt::KeyboardModifiers modifier : modifiers) {
                        QWidget* widget = target.find();
                        // A key before took the program elsewhere (another tab, a closed frame): back.
                        if (!TakesKeys(widget) || !program.Frame().isActiveWindow()) {
                            program.Bring(tab, shown);
                            widget = target.find();
                            if (!TakesKeys(widget)) continue;
                        }
                        if (!widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
                        QTest::keyClick(widget, key, modifier);
                        QApplication::processEvents();
                        program.CloseOpened();
                        const bool presses =
                            key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
                        ExpectOnlyWhatTheInputOpens(
                            {target.name,
                             std::string(QMetaEnum::fromType<Qt::Key>().valueToKey(key)) +
                                 " with modifiers " + std::to_string(modifier.toInt()) + " on tab " +
                                 std::to_string(tab),
                             presses, key == Qt::Key_F1},
                            program.TakeClosed());
                        ++pressed;
                    }
                }
                program.ExpectConsistent(target.name);
            }
            EXPECT_GT(swept, 3) << "tab " << tab << " shown " << shown;
        }
    }
    program.Bring(Tab::kOverview, 0);
    EXPECT_GT(pressed, 10000);
}

// F1 opens the help of what the document shows; where there is no help file, the program says which file
// it looked for. With nothing shown no help opens, unless the pointer was over the tree (its help).
TEST(Keyboard, F1GivesHelpOrSaysWhichHelpFileIsMissing) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    const std::string helpFile = (std::filesystem::path(GetHelpFolder()) / "Hangrel.chm").string();
    ASSERT_FALSE(std::filesystem::exists(helpFile)) << "the test must not open a viewer";
    struct SCase {
        int tab;
        unsigned shown;
        bool overTree;
        bool helps;
    };
    for (const SCase& c :
         {SCase{Tab::kOverview, 0, false, false}, SCase{Tab::kOverview, 0, true, true},
          SCase{Tab::kOverview, kSampleAirplanes[1], false, true},
          SCase{Tab::kCompare, kSampleAirplanes[2], false, true}, SCase{Tab::kFile, 0, false, true}}) {
        program.Bring(c.tab, c.shown);
        if (c.overTree) PointAt(program.Left().Tree().viewport(), QPoint(20, 20));
        program.TakeClosed();
        // F1 is taken at most once a second: a press of the test before must not swallow this one.
        ProcessEventsFor(1100);
        QWidget* focus = c.tab == Tab::kFile ? static_cast<QWidget*>(&program.Bar().Tabs())
                                             : static_cast<QWidget*>(&program.Left().Tree());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        ProcessEventsFor(100);
        const std::vector<SClosedWindow> closed = program.TakeClosed();
        if (!c.helps) {
            for (const SClosedWindow& window : closed)
                ADD_FAILURE() << "F1 with nothing shown opened " << window.kind << " " << window.text;
            continue;
        }
        ASSERT_EQ(closed.size(), 1u) << c.tab << " " << c.shown << " " << c.overTree;
        EXPECT_EQ(closed[0].text, "Can not open help file:\n" + helpFile);
    }
}

// F6 and Shift+F6 go from pane to pane: the tree (or on the File tab its first button) and the view.
TEST(Keyboard, F6AndShiftF6MoveToTheNextAndPreviousPane) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, kSampleAirplanes[0]);
    QWidget& tree = program.Left().Tree();
    QWidget& view = program.View();
    QWidget& search = *program.Bar().SearchBox().lineEdit();
    struct SCase {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    };
    for (const SCase& c : {SCase{&tree, Qt::NoModifier, &view}, SCase{&view, Qt::NoModifier, &tree},
                           SCase{&tree, Qt::ShiftModifier, &view}, SCase{&view, Qt::ShiftModifier, &tree},
                           SCase{&search, Qt::NoModifier, &tree}}) {
        c.from->setFocus();
        QTest::keyClick(c.from, Qt::Key_F6, c.modifiers);
        EXPECT_TRUE(c.to->hasFocus()) << c.from->metaObject()->className() << " " << c.modifiers.toInt();
    }
    program.Bring(Tab::kFile, kSampleAirplanes[0]);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), program.Left().CommandButton(LeftFormCommand::kPrint));
}

}  // namespace
