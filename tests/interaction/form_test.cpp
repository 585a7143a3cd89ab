// The left form as a user has it, on the running program: the pointer passing over the tree leaves the
// keyboard with a control that takes it, the focused button of the form presses with Enter, and a tree
// label cut at the pane's edge shows its whole text as a tip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <utility>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/frame/tarvik_view.h"
#include "tests/interaction/program.h"
#include "tests/support/qt_app.h"

namespace {

// The child of a tree item with a label, its branch opened first; kNoTreeItem when there is none.
TreeItem ChildLabelled(CSelectObjectTreeCtrl& tree, TreeItem parent, const QString& label) {
    if (parent != kTreeRoot) tree.ExpandItem(parent);
    for (int row = 0; row < tree.GetChildCount(parent); ++row) {
        const TreeItem child = tree.GetChildItem(parent, row);
        if (tree.GetItemText(child) == label) return child;
    }
    return kNoTreeItem;
}

// The item at the end of a path of labels from the top level.
TreeItem ItemAt(CSelectObjectTreeCtrl& tree, const std::vector<QString>& path) {
    TreeItem item = kTreeRoot;
    for (const QString& label : path) {
        item = ChildLabelled(tree, item, label);
        if (item == kNoTreeItem) break;
    }
    return item;
}

// With the drawing focused, the pointer moves onto the tree: the keys that follow go to the tree.
TEST(Form, ThePointerOverTheTreeLeavesTheKeysToTheTree) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown}) {
        program.Bring(Tab::kOverview, kSampleAirplanes[0]);
        CSelectObjectTreeCtrl& tree = program.Left().Tree();
        QWidget& view = program.View();
        view.setFocus();
        ASSERT_TRUE(view.hasFocus());
        const QModelIndex selected = tree.currentIndex();
        ASSERT_TRUE(selected.isValid());
        PointAt(tree.viewport(), QPoint(tree.viewport()->width() / 2, tree.viewport()->height() - 5));
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() != &view; }, kPatienceMs));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, &tree) << (focus ? focus->metaObject()->className() : "no control")
                                << " has the keys";
        QTest::keyClick(focus, key);
        EXPECT_NE(tree.currentIndex(), selected) << "key " << key;
    }
}

// A click on a tree item just as the pointer arrives: the tree keeps the keys, and Right opens the item.
TEST(Form, AClickOnTheTreeAsThePointerArrivesLeavesTheKeysToTheTree) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, 0);
    CSelectObjectTreeCtrl& tree = program.Left().Tree();
    program.View().setFocus();
    const TreeItem airbus = ItemAt(tree, {"Airplanes", "Airbus"});
    ASSERT_NE(airbus, kNoTreeItem);
    const QModelIndex index = tree.IndexOf(airbus);
    tree.collapse(index);
    tree.scrollTo(index);
    const QPoint at = tree.visualRect(index).center();
    PointAt(tree.viewport(), at);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(tree.currentIndex(), index);
    // The user reads the item before the key: whatever the program does on its timers is done.
    ProcessEventsFor(CSelectObjectTreeCtrl::kSelectionDelayMs);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_TRUE(tree.isExpanded(index)) << focus->metaObject()->className() << " had the keys";
}

// The focused button of the form presses with Enter, and with Return: the File tab's command buttons (the
// window each opens, closed again by the watchdog) and "Add >>" in Compare.
TEST(Form, EnterPressesTheFocusedButton) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    const std::pair<int, Qt::Key> cases[] = {{LeftFormCommand::kAbout, Qt::Key_Return},
                                             {LeftFormCommand::kSupport, Qt::Key_Enter},
                                             {LeftFormCommand::kPrintSetup, Qt::Key_Enter}};
    for (const auto& [command, key] : cases) {
        program.Bring(Tab::kFile, kSampleAirplanes[0]);
        program.TakeClosed();
        QPushButton* button = program.Left().CommandButton(command);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, key);
        program.CloseOpened();
        const std::vector<SClosedWindow> closed = program.TakeClosed();
        ASSERT_EQ(closed.size(), 1u) << command << " key " << key;
        EXPECT_TRUE(IsWindow(closed[0], WindowOfButton(command)))
            << command << ": " << closed[0].kind << " / " << closed[0].title << " / " << closed[0].text;
    }

    program.Bring(Tab::kCompare, kSampleAirplanes[0]);
    CSelectObjectTreeCtrl& tree = program.Left().Tree();
    ASSERT_TRUE(tree.SelectObjectInTree(kSampleAirplanes[1]));
    QPushButton& add = program.Left().AddButton();
    ASSERT_TRUE(ProcessEventsUntil([&] { return add.isEnabled() && add.text() == "Add"; }, kPatienceMs));
    add.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&add, Qt::Key_Return);
    ASSERT_EQ(program.Doc().GetShownCount(), 2);
    EXPECT_EQ(program.Doc().GetShownObjectId(1), kSampleAirplanes[1]);
}

// The jet-blast rankings are cut at the pane's edge alike ("Break away impact length (56 ..."): resting
// on one shows its whole text; a label that fits shows none.
TEST(Form, ACutTreeLabelShowsItsWholeTextAsATip) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, 0);
    CSelectObjectTreeCtrl& tree = program.Left().Tree();
    const std::vector<QString> jetBlast = {"Airplanes", "<<Ranked By...>>", "Jet blast"};
    ASSERT_NE(ItemAt(tree, jetBlast), kNoTreeItem);
    const QModelIndex whole = tree.IndexOf(ItemAt(tree, jetBlast));
    for (const QString label : {"Break away impact length (56 km/h)", "Break away impact length (80 km/h)"}) {
        std::vector<QString> path = jetBlast;
        path.push_back(label);
        const TreeItem item = ItemAt(tree, path);
        ASSERT_NE(item, kNoTreeItem) << label.toStdString();
        const QModelIndex index = tree.IndexOf(item);
        tree.scrollTo(index);
        const QRect shown = tree.visualRect(index);
        ASSERT_GT(tree.sizeHintForIndex(index).width(), shown.intersected(tree.viewport()->rect()).width())
            << label.toStdString() << ": the pane shows it whole";

        // Tooltips show in the active window only, and wait for a pointer that rests: a change of the focus
        // (the tree taking it as the pointer arrives) wakes them again only at the pointer's next move.
        program.Activate();
        tree.setFocus();
        PointAt(tree.viewport(), shown.center());
        EXPECT_TRUE(ProcessEventsUntil([&] { return QToolTip::isVisible() && QToolTip::text() == label; },
                                       kPatienceMs))
            << label.toStdString() << ": " << QToolTip::text().toStdString();
        // Onto a label that fits: the tip goes, and none shows for that label, though tooltips, awake now,
        // would show at once.
        PointAt(tree.viewport(), tree.visualRect(whole).center());
        ASSERT_TRUE(ProcessEventsUntil([&] { return !QToolTip::isVisible() || QToolTip::text() != label; },
                                       kPatienceMs));
        ProcessEventsFor(300);
        EXPECT_FALSE(QToolTip::isVisible()) << "a label that fits shows " << QToolTip::text().toStdString();
    }
}

}  // namespace
