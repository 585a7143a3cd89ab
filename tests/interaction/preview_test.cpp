// The drawing as a user reads it, on the running program: the File tab's page pictures against the pages
// that print and export when a second copy hands another airplane over, the wheel over a zoomed page, and
// the page read across a resize of the window and a change of the zoom.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/single_instance.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/print_preview.h"
#include "tests/interaction/program.h"
#include "tests/support/later_copy.h"
#include "tests/support/qt_app.h"

namespace {

constexpr unsigned kB737 = 1001;
constexpr unsigned kB767 = 1003;

// The File tab as it would look with the pictures made of the report that prints and exports.
QImage AsPrinted(CTarvikView& view) {
    QPixmap pixmap(view.size() * view.devicePixelRatio());
    pixmap.setDevicePixelRatio(view.devicePixelRatio());
    QPainter painter(&pixmap);
    painter.fillRect(view.rect(), QColor(128, 128, 128));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const std::shared_ptr<const CPrintDocument> report = view.GetReportDocument();
    const std::vector<QRect> rects = view.PagePictureRects();
    EXPECT_TRUE(report);
    EXPECT_EQ(static_cast<int>(rects.size()), report ? report->GetPageCount() : 0)
        << "pictures of other pages";
    for (size_t i = 0; report && i < rects.size() && static_cast<int>(i) < report->GetPageCount(); ++i)
        painter.drawImage(rects[i], RenderPageImage(*report, static_cast<int>(i) + 1,
                                                    CTarvikView::PictureDotsPerInch(report->Pages()[i])));
    painter.end();
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// The page that stands at a height of the preview's page area (the nearest above it in a gap).
int PageAt(const CPrintPreview& preview, int y) {
    const int at = preview.verticalScrollBar()->value() + y;
    int page = 0;
    for (int i = 0; !preview.PageRect(i).isNull(); ++i)
        if (preview.PageRect(i).top() <= at) page = i + 1;
    return page;
}

int PageAtCentre(const CPrintPreview& preview) { return PageAt(preview, preview.viewport()->height() / 2); }

// The page's top stands near the top of the preview's page area, as a move to the page puts it.
bool PageTopAtTop(const CPrintPreview& preview, int page) {
    const int top = preview.PageRect(page - 1).top() - preview.verticalScrollBar()->value();
    return top >= 0 && top < preview.viewport()->height() / 4;
}

// A second copy started with another airplane while the File tab shows the pages as pictures hands it
// over, and the pictures show the new report's pages, which print and export; the preview stays hidden.
// Also when nothing was shown before.
TEST(Preview, TheFileTabPicturesThePagesThatPrint) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    CTarvikView& view = program.View();
    for (unsigned before : {kB767, 0u}) {
        program.Bring(Tab::kFile, before);
        ASSERT_TRUE(program.Doc().IsFileTab());
        const QImage shownBefore = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (before != 0) {
            ASSERT_EQ(shownBefore, AsPrinted(view));
        }

        EXPECT_EQ(ClaimBeside(kProgramInstanceName, std::string(), kB737), EClaim::kHandedOver);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return program.Doc().GetShownCount() == 1 && program.Doc().GetShownObjectId(0) == kB737; },
            kPatienceMs))
            << before;
        ASSERT_EQ(program.Doc().GetCurrentObjectName(), "737-800");
        QApplication::processEvents();
        EXPECT_TRUE(view.IsPagePictureMode()) << before;
        EXPECT_FALSE(view.GetPreview()->isVisible()) << before;
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_NE(shown, shownBefore) << before;
        EXPECT_EQ(shown, AsPrinted(view)) << before;
    }
    program.Bring(Tab::kOverview, 0);
}

// Over a zoomed page the wheel scrolls the way it turns: a notch by a step within the page, Shift+wheel
// to the page before or after; a turn to the side leaves the height alone.
TEST(Preview, TheWheelScrollsAZoomedPageTheWayItTurns) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    struct SCase {
        const char* what;
        QPoint turn;
        Qt::KeyboardModifiers modifiers;
        int direction;  // of the scroll bar's value: -1 up, 0 still, 1 down
        int page;       // the page then under the middle of the view
        bool stepped;   // moved by less than the view's height
    };
    const SCase cases[] = {
        {"towards the user", {0, -120}, Qt::NoModifier, 1, 3, true},
        {"away from the user", {0, 120}, Qt::NoModifier, -1, 3, true},
        {"Shift, towards the user", {0, -120}, Qt::ShiftModifier, 1, 4, false},
        {"Shift, away from the user", {0, 120}, Qt::ShiftModifier, -1, 2, false},
        {"to the side", {120, 0}, Qt::NoModifier, 0, 3, true},
    };
    program.Bring(Tab::kOverview, kB767);
    CPrintPreview& preview = *program.View().GetPreview();
    QWidget* area = preview.viewport();
    ASSERT_GE(program.View().GetReportDocument()->GetPageCount(), 5);
    const QPoint middle = area->rect().center();
    ASSERT_EQ(QApplication::widgetAt(area->mapToGlobal(middle)), area);
    // Zoomed in until a page is twice as high as the view.
    for (int i = 0; i < 100 && preview.PageRect(0).height() < 2 * area->height(); ++i)
        Wheel(area, middle, QPoint(0, 120), Qt::ControlModifier);
    ASSERT_GE(preview.PageRect(0).height(), 2 * area->height());

    QScrollBar& bar = *preview.verticalScrollBar();
    for (const SCase& c : cases) {
        // The middle of the third page, as the scroll bar's thumb puts it.
        const QRect third = preview.PageRect(2);
        bar.setValue(third.center().y() - area->height() / 2);
        QApplication::processEvents();
        ASSERT_EQ(PageAtCentre(preview), 3);
        const int before = bar.value();
        Wheel(area, middle, c.turn, c.modifiers);
        QApplication::processEvents();
        const int moved = bar.value() - before;
        EXPECT_EQ((moved > 0) - (moved < 0), c.direction) << c.what << ": moved " << moved;
        EXPECT_EQ(PageAtCentre(preview), c.page) << c.what;
        EXPECT_EQ(std::abs(moved) < area->height(), c.stepped) << c.what << ": moved " << moved;
        if (!c.stepped) {
            EXPECT_TRUE(PageTopAtTop(preview, c.page)) << c.what;
        }
    }
    // Notch after notch, the steps go on from one page to the next.
    bar.setValue(preview.PageRect(2).top());
    for (int i = 0; i < 200 && PageAt(preview, 0) == 3; ++i)
        Wheel(area, middle, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(PageAt(preview, 0), 4);
    program.Doc().OnCommand(DocumentCommand::kZoomHeight);
}

// The page read stays shown when the window is made small and large again, and when the zoom goes down to
// its least and up to its most.
TEST(Preview, ThePageReadStaysShownAcrossAResizeAndAZoom) {
    CProgramUnderTest& program = CProgramUnderTest::Get();
    program.Bring(Tab::kOverview, kB767);
    CMainFrame& frame = program.Frame();
    CPrintPreview& preview = *program.View().GetPreview();
    QWidget* area = preview.viewport();
    ASSERT_GE(program.View().GetReportDocument()->GetPageCount(), 3);
    program.Doc().OnCommand(DocumentCommand::kZoomHeight);
    QTest::keyClick(&preview, Qt::Key_Home);
    ASSERT_EQ(PageAtCentre(preview), 1);
    const double fitted = preview.GetPreviewScale();

    const QSize size = frame.size();
    frame.resize(400, 300);
    ASSERT_TRUE(ProcessEventsUntil([&] { return preview.GetPreviewScale() < 0.99 * fitted; }, kPatienceMs));
    EXPECT_EQ(PageAtCentre(preview), 1) << "small";
    frame.resize(size);
    // Fitted again to the same height (up to the rounding of the paper to pixels).
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return std::abs(preview.GetPreviewScale() - fitted) < 0.01 * fitted; }, kPatienceMs));
    EXPECT_EQ(PageAtCentre(preview), 1) << "after the resize";
    EXPECT_TRUE(PageTopAtTop(preview, 1)) << "after the resize";

    const QPoint middle = area->rect().center();
    for (int i = 0; i < 200 && preview.GetPreviewScale() > 0.05; ++i)
        Wheel(area, middle, QPoint(0, -120), Qt::ControlModifier);
    ASSERT_EQ(preview.GetPreviewScale(), 0.05);
    for (int i = 0; i < 200 && preview.GetPreviewScale() < 8.0; ++i)
        Wheel(area, middle, QPoint(0, 120), Qt::ControlModifier);
    ASSERT_EQ(preview.GetPreviewScale(), 8.0);
    EXPECT_EQ(PageAtCentre(preview), 1) << "after the zoom";
    EXPECT_TRUE(PageTopAtTop(preview, 1)) << "after the zoom";
    program.Doc().OnCommand(DocumentCommand::kZoomHeight);
}

}  // namespace
