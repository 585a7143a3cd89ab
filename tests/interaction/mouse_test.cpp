// The mouse as a user has it, on the running program: hover, clicks, double clicks, the right button and
// the wheel (alone, with Ctrl, with Shift) over the tree, the top bar and its lists, the view and the File
// tab's buttons, on each tab with nothing and with an airplane shown; then what the mouse is documented to
// do: the File tab's buttons, the search box's tips over texts that do not fit, the alignment list,
// leaving Compare.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

// A double click as the window system gives it: press, release, the double click, release.
void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// What a hand does over one point: rest on it, click, double-click, the right button, the wheel.
struct SGesture {
    std::string name;
    bool presses;  // the left button: the control does what it is for
    std::function<void(QWidget*, QPoint)> make;
};

const std::vector<SGesture>& Gestures() {
    static const std::vector<SGesture> gestures = {
        {"rest", false, [](QWidget* w, QPoint at) { QTest::mouseMove(w, at); }},
        {"click", true, [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, {}, at); }},
        {"double click", true, [](QWidget* w, QPoint at) { DoubleClick(w, at); }},
        {"right click", false, [](QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::RightButton, {}, at); }},
        {"wheel away", false, [](QWidget* w, QPoint at) { Wheel(w, at, QPoint(0, 120), Qt::NoModifier); }},
        {"wheel back", false, [](QWidget* w, QPoint at) { Wheel(w, at, QPoint(0, -120), Qt::NoModifier); }},
        {"Ctrl+wheel away", false,
         [](QWidget* w, QPoint at) { Wheel(w, at, QPoint(0, 120), Qt::ControlModifier); }},
        {"Ctrl+wheel back", false,
         [](QWidget* w, QPoint at) { Wheel(w, at, QPoint(0, -120), Qt::ControlModifier); }},
        {"Shift+wheel back", false,
         [](QWidget* w, QPoint at) { Wheel(w, at, QPoint(0, -120), Qt::ShiftModifier); }},
    };
    return gestures;
}

// A place for the mouse: a widget found again each time (the File tab's buttons are made anew with every
// update of the left form) and points on it, as fractions of its size.
struct SPlace {
    std::string name;
    std::function<QWidget*()> find;
    std::vector<QPointF> points;
};

std::vector<SPlace> Places() {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    const std::vector<QPointF> centre = {{0.5, 0.5}};
    const std::vector<QPointF> grid = {{0.1, 0.05}, {0.5, 0.05}, {0.1, 0.3}, {0.5, 0.5}, {0.9, 0.9}};
    std::vector<SPlace> places = {
        {"tree", [&] { return program.Left().Tree().viewport(); }, grid},
        {"top bar", [&] { return static_cast<QWidget*>(&program.Bar()); }, {{0.02, 0.5}, {0.99, 0.9}}},
        {"tabs", [&] { return static_cast<QWidget*>(&program.Bar().Tabs()); }, {{0.05, 0.5}, {0.5, 0.5}}},
        {"search box",
         [&] { return static_cast<QWidget*>(&program.Bar().SearchBox()); },
         {{0.3, 0.5}, {0.95, 0.5}}},
        {"view modes", [&] { return static_cast<QWidget*>(&program.Bar().ViewModes()); }, centre},
        {"zoom", [&] { return static_cast<QWidget*>(&program.Bar().Zoom()); }, centre},
        {"compare fill", [&] { return static_cast<QWidget*>(&program.Bar().CompareFill()); }, centre},
        {"history", [&] { return static_cast<QWidget*>(&program.Bar().HistoryButton()); }, centre},
        {"add", [&] { return static_cast<QWidget*>(&program.Left().AddButton()); }, centre},
        {"view", [&] { return static_cast<QWidget*>(&program.View()); }, grid},
        {"preview", [&] { return program.View().GetPreview()->viewport(); }, grid},
    };
    for (int id : {LeftFormCommand::kPrint, LeftFormCommand::kPrintSetup, LeftFormCommand::kCreatePdf,
                   LeftFormCommand::kSettings, LeftFormCommand::kHelp, LeftFormCommand::kAbout,
                   LeftFormCommand::kSupport, LeftFormCommand::kExit})
        places.push_back({"button " + std::to_string(id),
                          [&program, id] { return static_cast<QWidget*>(program.Left().CommandButton(id)); },
                          centre});
    return places;
}

bool Shown(const QWidget* widget) { return widget && widget->isVisible() && widget->window()->isVisible(); }

QPoint PointOn(const QWidget* widget, QPointF fraction) {
    return QPoint(static_cast<int>(fraction.x() * (widget->width() - 1)),
                  static_cast<int>(fraction.y() * (widget->height() - 1)));
}

TEST(Mouse, EveryGestureOverEveryPlaceLeavesTheProgramRunning) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    const std::vector<SPlace> places = Places();
    int gestures = 0;
    for (int tab : {Tab::kFile, Tab::kOverview, Tab::kCompare}) {
        for (unsigned shown : {0u, kSampleAirplanes[0]}) {
            int reached = 0;
            for (const SPlace& place : places) {
                program.Bring(tab, shown);
                if (!Shown(place.find())) continue;
                ++reached;
                for (QPointF point : place.points) {
                    for (const SGesture& gesture : Gestures()) {
                        QWidget* widget = place.find();
                        // A gesture before took the program elsewhere (another tab, a closed frame): back.
                        if (!Shown(widget) || !program.Frame().isVisible()) {
                            program.Bring(tab, shown);
                            widget = place.find();
                            if (!Shown(widget)) continue;
                        }
                        gesture.make(widget, PointOn(widget, point));
                        QApplication::processEvents();
                        program.CloseOpened();
                        ExpectOnlyWhatTheInputOpens({place.name,
                                                     gesture.name + " at (" + std::to_string(point.x()) +
                                                         ", " + std::to_string(point.y()) + ") on tab " +
                                                         std::to_string(tab),
                                                     gesture.presses, false},
                                                    program.TakeClosed());
                        ++gestures;
                    }
                }
                program.ExpectConsistent(place.name);
            }
            EXPECT_GT(reached, 4) << "tab " << tab << " shown " << shown;
        }
    }
    program.Bring(Tab::kOverview, 0);
    EXPECT_GT(gestures, 1000);
}

// Each of the File tab's buttons, clicked: the window it opens (closed again by the watchdog), or the
// message it gives; Exit closes the main window.
TEST(Mouse, TheFileTabButtonsOpenWhatTheySay) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(GetHelpFolder()) / "Hangrel.chm"))
        << "the test must not open a viewer";
    for (int command : {LeftFormCommand::kPrint, LeftFormCommand::kPrintSetup, LeftFormCommand::kCreatePdf,
                        LeftFormCommand::kSettings, LeftFormCommand::kHelp, LeftFormCommand::kAbout,
                        LeftFormCommand::kSupport}) {
        program.Bring(Tab::kFile, kSampleAirplanes[0]);
        program.TakeClosed();
        QPushButton* button = program.Left().CommandButton(command);
        ASSERT_TRUE(Shown(button)) << command;
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEventsFor(50);
        const std::vector<SClosedWindow> closed = program.TakeClosed();
        ASSERT_EQ(closed.size(), 1u) << command;
        EXPECT_TRUE(IsWindow(closed[0], WindowOfButton(command)))
            << command << ": " << closed[0].kind << " / " << closed[0].title << " / " << closed[0].text;
    }
    program.Bring(Tab::kFile, 0);
    QTest::mouseClick(program.Left().CommandButton(LeftFormCommand::kExit), Qt::LeftButton);
    EXPECT_FALSE(program.Frame().isVisible());
    program.Bring(Tab::kOverview, 0);
    EXPECT_TRUE(program.Frame().isVisible());
}

// A text of the search box that does not fit shows in full over it while the pointer rests on it, and
// goes when the pointer leaves: a list entry cut at the list's edge, and the box's own text. (The popup
// stands under the pointer; on a real X server the box was left the moment it showed, and it hid.)
TEST(Mouse, ATextThatDoesNotFitShowsWhileThePointerRestsOnIt) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, kSampleAirplanes[0]);
    program.SetClosePopups(false);
    CTTComboBox& box = program.Bar().SearchBox();
    QLineEdit* edit = box.lineEdit();
    QAbstractItemView* list = box.view();
    edit->setFocus();
    QTest::keyClicks(edit, "sample");
    ASSERT_TRUE(ProcessEventsUntil([&] { return list->isVisible(); }, kPatienceMs));
    // The entry the list cuts (the helicopter's, the longest), and one it shows whole.
    int cut = -1, whole = -1;
    for (int i = 0; i < box.count(); ++i) {
        const int width = list->fontMetrics().horizontalAdvance(box.itemText(i));
        (width > list->viewport()->width() ? cut : whole) = i;
    }
    ASSERT_GE(cut, 0) << "no entry is wider than the list";
    ASSERT_GE(whole, 0);
    QLabel* tip = CTTComboBox::Popup();
    PointAt(list->viewport(), list->visualRect(box.model()->index(whole, 0)).center());
    ProcessEventsFor(100);
    EXPECT_FALSE(tip->isVisible());
    PointAt(list->viewport(), list->visualRect(box.model()->index(cut, 0)).center());
    ASSERT_TRUE(ProcessEventsUntil([&] { return tip->isVisible(); }, kPatienceMs));
    EXPECT_EQ(tip->text(), box.itemText(cut));
    ProcessEventsFor(300);
    EXPECT_TRUE(tip->isVisible()) << "the entry's tip went while the pointer rested on it";
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !list->isVisible(); }, kPatienceMs));
    EXPECT_FALSE(tip->isVisible());

    // The box's own text, longer than the box.
    edit->selectAll();
    QTest::keyClicks(edit,
                     "a search text much longer than the search box, which matches none of the samples");
    ASSERT_TRUE(ProcessEventsUntil([&] { return list->isVisible(); }, kPatienceMs));
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !list->isVisible(); }, kPatienceMs));
    // Tips show in the active window only; offscreen, the closed list may stay the active one.
    program.Activate();
    PointAt(edit, QPoint(20, edit->height() / 2));
    ASSERT_TRUE(ProcessEventsUntil([&] { return tip->isVisible(); }, kPatienceMs));
    EXPECT_EQ(tip->text(), box.currentText());
    ProcessEventsFor(300);
    EXPECT_TRUE(tip->isVisible()) << "the box's tip went while the pointer rested on it";
    QWidget& view = program.View();
    PointAt(&view, view.rect().center());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !tip->isVisible(); }, kPatienceMs));

    edit->clear();
    program.SetClosePopups(true);
}

// The alignment list drops down below its box with "Align nose" on top and every entry in sight, for each
// alignment chosen; a click on an entry chooses it.
TEST(Mouse, TheAlignmentListOpensWithEveryEntryInSight) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kCompare, kSampleAirplanes[0]);
    program.SetClosePopups(false);
    QComboBox& list = program.Bar().ViewModes();
    QAbstractItemView* entries = list.view();
    for (int alignment : {2, 0, 1}) {
        QTest::mouseClick(&list, Qt::LeftButton);
        ASSERT_TRUE(ProcessEventsUntil([&] { return entries->isVisible(); }, kPatienceMs));
        ASSERT_EQ(list.count(), 3);
        EXPECT_EQ(list.itemText(0), "Align nose");
        const QRect box(list.mapToGlobal(QPoint(0, 0)), list.size());
        EXPECT_GE(entries->window()->geometry().top(), box.bottom()) << "opens over the box";
        EXPECT_EQ(entries->indexAt(QPoint(1, 1)).row(), 0) << "opens scrolled";
        for (int row = 0; row < list.count(); ++row) {
            EXPECT_TRUE(
                entries->viewport()->rect().contains(entries->visualRect(list.model()->index(row, 0))))
                << list.itemText(row).toStdString() << " not in sight";
        }
        // The list takes no click within a double click's time of the click that opened it.
        ProcessEventsFor(QApplication::doubleClickInterval() + 100);
        const QRect entry = entries->visualRect(list.model()->index(alignment, 0));
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entry.center());
        ASSERT_TRUE(ProcessEventsUntil([&] { return !entries->isVisible(); }, kPatienceMs));
        EXPECT_EQ(program.Doc().GetAlignment(), alignment);
    }
    program.SetClosePopups(true);
}

// Five airplanes compared, each added with a double click on it in the tree, B737-800 first and A321-200
// last; then a click on the Overview tab: the first stays, also once the tree has reported its selection.
TEST(Mouse, LeavingCompareKeepsTheFirstAirplane) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, 0);
    QTabBar& tabs = program.Bar().Tabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(Tab::kCompare).center());
    ASSERT_TRUE(program.Doc().IsCompareMode());
    CSelectObjectTreeCtrl& tree = program.Left().Tree();
    for (unsigned id : kSampleAirplanes) {
        ASSERT_TRUE(tree.SelectObjectInTree(id));  // opens its branch and brings it in sight
        const QRect item = tree.visualRect(tree.currentIndex());
        DoubleClick(tree.viewport(), item.center());
        QApplication::processEvents();
    }
    ASSERT_EQ(program.Doc().GetShownCount(), 5);
    const unsigned first = program.Doc().GetShownObjectId(0);
    EXPECT_EQ(first, kSampleAirplanes[0]);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(Tab::kOverview).center());
    ProcessEventsFor(3 * CSelectObjectTreeCtrl::kSelectionDelayMs);
    EXPECT_FALSE(program.Doc().IsCompareMode());
    ASSERT_EQ(program.Doc().GetShownCount(), 1);
    EXPECT_EQ(program.Doc().GetShownObjectId(0), first);
    EXPECT_EQ(program.Doc().GetCurrentObjectTitle(), "B737-800 (sample)");
}

}  // namespace
