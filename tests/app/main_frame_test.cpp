// The main frame offscreen: the splitter's minimum column, Ctrl+wheel zoom steps, keys in the view, the
// zoom refitted after resizing, page pictures in rows, the status panes following the document, the search
// box's popup, the top bar's lists following document commands, the frame's F1 and F6.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/frame/top_bar.h"
#include "app/frame/tt_combo_box.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_preview.h"
#include "platform/registry/registry_store.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"

namespace {

// Runs an action whenever the watched object gets an event of the type.
class CEventRecorder : public QObject {
public:
    CEventRecorder(QObject* watched, QEvent::Type type, std::function<void()> action)
        : m_watched(watched), m_type(type), m_action(std::move(action)) {
        m_watched->installEventFilter(this);
    }
    ~CEventRecorder() override { m_watched->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && event->type() == m_type) m_action();
        return false;
    }

private:
    QObject* m_watched;
    QEvent::Type m_type;
    std::function<void()> m_action;
};

std::unique_ptr<CPrintDocument> Pages(int count) {
    auto document = std::make_unique<CPrintDocument>();
    document->StartPage();
    for (int i = 0; i < count; ++i) {
        if (i > 0) document->NewPage();
        document->WriteText(100, 100, "Page " + std::to_string(i + 1));
    }
    return document;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        m_file = std::make_unique<CRegistryFile>(m_settings.UserPath(), true);
        m_doc = std::make_unique<CTarvikDoc>(*m_file);
        m_frame = std::make_unique<CMainFrame>(*m_doc, nullptr, nullptr);
        m_frame->resize(1200, 800);
        m_frame->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        m_frame.reset();
        m_doc.reset();
    }
    // Shows `count` pages through the view as a selection would.
    void ShowPages(int count) {
        m_frame->View().SetReportBuilder([count](CTarvikDoc&) { return Pages(count); });
        m_frame->View().OnUpdate(DocumentHint::kShownObjects);
        QCoreApplication::processEvents();
    }
    void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), target->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    }

    CTempSettingsFolder m_settings;
    std::unique_ptr<CRegistryFile> m_file;
    std::unique_ptr<CTarvikDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(MainFrameTest, TheTitleNamesTheProgramAndItsMajorMinorVersion) {
    const std::string title = m_frame->windowTitle().toStdString();
    EXPECT_EQ(title.rfind("Hangrel ", 0), 0u);
    EXPECT_EQ(std::count(title.begin(), title.end(), '.'), 1) << title;
}

TEST_F(MainFrameTest, TheLeftColumnStopsAtItsMinimumWidth) {
    CMinSplitter& splitter = m_frame->Splitter();
    splitter.TrackColumnSize(500);
    EXPECT_EQ(splitter.sizes().at(0), 500);
    splitter.TrackColumnSize(100);
    EXPECT_EQ(splitter.sizes().at(0), CMinSplitter::kLeftMinimumWidth);
}

TEST_F(MainFrameTest, CtrlWheelZoomsByFivePercentAndShowsThePercentInTheZoomList) {
    ShowPages(2);
    CPrintPreview* preview = m_frame->View().GetPreview();
    const double before = preview->GetPreviewScale();
    for (int i = 0; i < 3; ++i) Wheel(&m_frame->View(), 120, Qt::ControlModifier);
    EXPECT_NEAR(preview->GetPreviewScale(), before * std::pow(1.05, 3), 1e-9);
    EXPECT_EQ(m_doc->GetZoomMode(), 2);
    const STopBarState state = m_doc->GetTopBarState();
    ASSERT_FALSE(state.zoom.items.empty());
    EXPECT_EQ(state.zoom.items.front().text,
              "Zoom " + std::to_string(static_cast<int>(preview->GetPreviewScale() * 100)) + "%");
    Wheel(&m_frame->View(), -120, Qt::ControlModifier);
    EXPECT_LT(preview->GetPreviewScale(), before * std::pow(1.05, 3));
}

// A key the preview does not use came back up to the view, which sent it to the preview again, until the
// stack ran out; page keys given to the view scroll the preview by one step.
TEST_F(MainFrameTest, KeysThePreviewDoesNotUseLeaveTheProgramRunning) {
    CTarvikView& view = m_frame->View();
    CPrintPreview* preview = view.GetPreview();
    const int keys[] = {Qt::Key_A, Qt::Key_Escape, Qt::Key_F1, Qt::Key_Space, Qt::Key_Return, Qt::Key_Up};
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    // The empty grey view, then a report of three pages.
    for (int pages : {0, 3}) {
        if (pages > 0) ShowPages(pages);
        for (QWidget* target : {static_cast<QWidget*>(&view), static_cast<QWidget*>(preview)}) {
            target->setFocus();
            for (int key : keys)
                for (Qt::KeyboardModifiers modifier : modifiers)
                    QTest::keyClick(target, Qt::Key(key), modifier);
        }
    }
    preview->ShowPreviewPage(1);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(preview->GetCurrentPage(), 2);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(preview->GetCurrentPage(), 3);
    QTest::keyClick(preview, Qt::Key_Home);
    EXPECT_EQ(preview->GetCurrentPage(), 1);
}

TEST_F(MainFrameTest, TheZoomIsRefittedAfterTheLastResize) {
    ShowPages(1);
    m_doc->OnCommand(DocumentCommand::kZoomWidth);
    CPrintPreview* preview = m_frame->View().GetPreview();
    ProcessEventsFor(150);
    const double fitted = preview->GetPreviewScale();
    m_frame->resize(900, 800);
    QCoreApplication::processEvents();
    m_frame->resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(preview->GetPreviewScale(), fitted);  // not yet: the view waits 100 ms
    ProcessEventsFor(250);
    EXPECT_LT(preview->GetPreviewScale(), fitted);
}

TEST_F(MainFrameTest, PagePicturesStandTwoInARowInASevenHundredPixelView) {
    ShowPages(4);
    m_frame->View().resize(700, 600);
    m_doc->OnTabChanged(0);
    CTarvikView& view = m_frame->View();
    ASSERT_TRUE(view.IsPagePictureMode());
    const std::vector<QRect> rects = view.PagePictureRects();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].topLeft(), QPoint(5, 5));
    EXPECT_EQ(rects[1].topLeft(), QPoint(310, 5));
    EXPECT_EQ(rects[2].left(), 5);
    EXPECT_EQ(rects[2].top(), rects[0].bottom() + 1 + 5);
    EXPECT_EQ(rects[3].top(), rects[2].top());
    EXPECT_EQ(rects[0].width(), 300);
    EXPECT_FALSE(view.GetPreview()->isVisible());
    m_doc->OnTabChanged(1);
    EXPECT_FALSE(view.IsPagePictureMode());
}

TEST_F(MainFrameTest, StatusPanesFollowTheDocument) {
    m_doc->SetUnits(2, 13, 0);
    m_doc->SetStoredRegulation(2);
    m_frame->UpdateStatusPanes();
    CStatusBarZRB& bar = m_frame->StatusBar();
    EXPECT_EQ(bar.GetPaneText(CStatusBarZRB::kRegulationPane), "Regulation: EASA");
    EXPECT_EQ(bar.GetPaneText(CStatusBarZRB::kUnitsPane), m_doc->GetStatusPaneText(StatusPane::kUnits));
    EXPECT_EQ(bar.GetPaneTooltip(CStatusBarZRB::kUnitsPane), "Unit");
    const int narrow = bar.GetPaneWidth(CStatusBarZRB::kRegulationPane);
    bar.SetPaneText(CStatusBarZRB::kRegulationPane, "A much longer pane text than before\nIts tooltip");
    EXPECT_GT(bar.GetPaneWidth(CStatusBarZRB::kRegulationPane), narrow);
    EXPECT_EQ(bar.GetPaneText(CStatusBarZRB::kRegulationPane), "A much longer pane text than before");
    EXPECT_EQ(bar.GetPaneTooltip(CStatusBarZRB::kRegulationPane), "Its tooltip");
    bar.SetPaneText(CStatusBarZRB::kRegulationPane, "Short");
    EXPECT_EQ(bar.GetPaneTooltip(CStatusBarZRB::kRegulationPane), "Its tooltip");
}

TEST_F(MainFrameTest, TheHistoryButtonShowsItsIcon) {
    CTopBar bar(*m_doc);
    bar.LayoutTopBar();
    const QIcon icon = bar.HistoryButton().icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(16, 16).toImage().isNull());
}

// A list that comes back with the Overview tab is shown where the bar places it: shown where it stood
// while hidden and moved afterwards, it had what lay there painted again (the tab bar, under the history
// button's first place).
TEST_F(MainFrameTest, TheTopBarShowsAListWhereItPlacesIt) {
    m_doc->OnTabChanged(0);
    CTopBar bar(*m_doc);
    bar.resize(1000, 60);
    bar.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.ViewModes().isHidden());
    ASSERT_TRUE(bar.Zoom().isHidden());
    std::vector<std::pair<std::string, QRect>> shownAt;
    const auto record = [&](const char* name, QWidget& list) {
        return std::make_unique<CEventRecorder>(
            &list, QEvent::Show, [&shownAt, name, &list] { shownAt.emplace_back(name, list.geometry()); });
    };
    const auto modes = record("view modes", bar.ViewModes());
    const auto zoom = record("zoom", bar.Zoom());
    m_doc->OnTabChanged(1);
    bar.Refresh();
    ASSERT_EQ(shownAt.size(), 2u);
    for (const auto& [name, geometry] : shownAt) {
        QWidget& list = name == std::string("zoom") ? static_cast<QWidget&>(bar.Zoom()) : bar.ViewModes();
        EXPECT_TRUE(list.isVisible()) << name;
        EXPECT_EQ(geometry, list.geometry()) << name;
    }
}

TEST_F(MainFrameTest, ThePageOrAlignmentOfADocumentCommandShowsInTheTopBarAndKeepsTheSearchText) {
    CTopBar bar(*m_doc);
    m_doc->SetPageList({{PageKey::kGeneral, "General"},
                        {PageKey::kServiceArrangement, "Service arrangement"},
                        {PageKey::kJetBlast, "Jet blast"}});
    bar.Refresh();
    bar.SearchBox().setEditText("B7");
    const struct {
        int tab;
        int command;
        const char* shown;
    } cases[] = {
        {1, DocumentCommand::kViewJetBlast, "Jet blast"},
        {1, DocumentCommand::kViewServiceArrangement, "Service arrangement"},
        {1, DocumentCommand::kViewGeneral, "General"},
        {2, DocumentCommand::kAlignNoseGear, "Align nose gear"},
        {2, DocumentCommand::kAlignMainGearCentre, "Align main gear center"},
    };
    int tab = 1;
    for (const auto& c : cases) {
        if (tab != c.tab) {
            m_doc->OnTabChanged(tab = c.tab);
            bar.SearchBox().setEditText("B7");
        }
        ASSERT_TRUE(m_doc->OnCommand(c.command));
        EXPECT_EQ(bar.ViewModes().currentText().toStdString(), c.shown);
        EXPECT_EQ(bar.SearchBox().currentText().toStdString(), "B7") << c.shown;
    }
    m_doc->OnCommand(DocumentCommand::kCompareFillToggle);
    EXPECT_EQ(bar.CompareFill().currentData().toInt(), m_doc->IsCompareFilled() ? 1 : 0);
    // A whole refresh (a new report) empties the box and its list.
    bar.SearchBox().addItem("B737-800", 1004);
    bar.SearchBox().setEditText("B7");
    bar.Refresh();
    EXPECT_EQ(bar.SearchBox().count(), 0);
    EXPECT_TRUE(bar.SearchBox().currentText().isEmpty());
}

// The frame's keys, pressed in its controls: F1 hands the document's help context to the program's help,
// F6 and Shift+F6 move the focus from pane to pane, from the top bar too.
TEST(MainFrameKeys, F1OpensTheHelpOfTheDocumentAndF6MovesBetweenThePanes) {
    TestApplication();
    CTempSettingsFolder settings;
    CRegistryFile file(settings.UserPath(), true);
    CTarvikDoc doc(file);
    auto* left = new QWidget;
    auto* tree = new QLineEdit(left);  // stands for the left form's tree
    auto* search = new QLineEdit;      // stands for the top bar's search box
    CMainFrame frame(doc, left, search);
    std::vector<int> helped;
    frame.SetHelpHandler([&](int context) { helped.push_back(context); });
    frame.resize(1000, 700);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CTarvikView& view = frame.View();

    doc.OnTabChanged(0);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_F1);
    EXPECT_EQ(helped, std::vector<int>{102});  // the File tab's help

    struct SStep {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    };
    const SStep steps[] = {
        {&view, Qt::NoModifier, tree},    {tree, Qt::NoModifier, &view},  {&view, Qt::ShiftModifier, tree},
        {tree, Qt::ShiftModifier, &view}, {search, Qt::NoModifier, tree}, {search, Qt::ShiftModifier, &view},
    };
    for (const SStep& step : steps) {
        step.from->setFocus();
        ASSERT_TRUE(step.from->hasFocus());
        QTest::keyClick(step.from, Qt::Key_F6, step.modifiers);
        EXPECT_TRUE(step.to->hasFocus())
            << "from " << step.from->metaObject()->className() << " with " << step.modifiers.toInt();
    }
}

// A library name is shown as it is written: markup in a search entry's name draws no heading or
// picture in the tip that hovering the search box shows, which has the tags as characters on one line.
TEST_F(MainFrameTest, TheSearchTipShowsMarkupInANameAsText) {
    CTopBar bar(*m_doc);
    bar.LayoutTopBar();
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    CTTComboBox& box = bar.SearchBox();
    const QString name = "<h1>B737</h1><img src=\"/no/such.png\" width=\"400\" height=\"300\"> " +
                         QString("a title far longer than the search box ").repeated(4);
    box.addItem(name, 1004);
    box.setCurrentIndex(0);
    ASSERT_EQ(box.currentText(), name);
    // What the tip holds when it shows, however long it stays.
    QLabel* tip = CTTComboBox::Popup();
    std::optional<QString> shownText;
    QSize shownSize;
    CEventRecorder onShow(tip, QEvent::Show, [&] {
        shownText = tip->text();
        shownSize = tip->sizeHint();
    });
    // From beside the box onto it: a pointer already resting there would make no move.
    QTest::mouseMove(bar.windowHandle(), box.mapTo(&bar, QPoint(-3, box.height() / 2)));
    QTest::mouseMove(bar.windowHandle(), box.mapTo(&bar, QPoint(10, box.height() / 2)));
    ASSERT_TRUE(ProcessEventsUntil([&] { return shownText.has_value(); }));
    EXPECT_EQ(*shownText, name);
    EXPECT_LT(shownSize.height(), 2 * tip->fontMetrics().height());
    EXPECT_GE(shownSize.width(), tip->fontMetrics().horizontalAdvance(name));
}

TEST(TooltipComboBox, ShowsOnlyTextsThatDoNotFit) {
    TestApplication();
    CTTComboBox box;
    box.resize(120, 24);
    box.show();
    ASSERT_NE(CTTComboBox::Popup(), nullptr);
    EXPECT_FALSE(box.ShowTextTip(&box, QRect(0, 0, 100, 20), "short"));
    EXPECT_FALSE(CTTComboBox::Popup()->isVisible());
    const QString longText = "A title much longer than the box itself     and its name";
    EXPECT_TRUE(box.ShowTextTip(&box, QRect(0, 0, 100, 20), longText));
    EXPECT_TRUE(CTTComboBox::Popup()->isVisible());
    EXPECT_EQ(CTTComboBox::Popup()->text(), longText);
    box.HideTextTip();
    EXPECT_FALSE(CTTComboBox::Popup()->isVisible());
}

}  // namespace
