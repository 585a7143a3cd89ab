// The drawing as a user reads it, on the running program: the File tab's page pictures against the pages
// that print and export when a second copy hands another airplane over.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "app/document/tarvik_doc.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/single_instance.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/print_preview.h"
#include "tests/interaction/program.h"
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
    const CPrintDocument* report = view.GetReportDocument();
    const std::vector<QRect> rects = view.PagePictureRects();
    EXPECT_TRUE(report);
    EXPECT_EQ(static_cast<int>(rects.size()), report ? report->GetPageCount() : 0)
        << "pictures of other pages";
    for (size_t i = 0; report && i < rects.size() && static_cast<int>(i) < report->GetPageCount(); ++i)
        painter.drawImage(rects[i],
                          RenderPageImage(*report, static_cast<int>(i) + 1, CTarvikView::kPictureDpi));
    painter.end();
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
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

        CSingleInstance second("hangrel-interaction");
        EXPECT_FALSE(second.Claim(kB737));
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

}  // namespace
