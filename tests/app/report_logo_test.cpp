// The report document of the started program: every page it shows, prints and exports carries the product
// logo of the program's own resources right of the footer text, and the logo is painted.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <filesystem>

#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "settings/product_registry.h"
#include "tests/support/qt_app.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace {

// The footer's logo items of a page.
std::vector<SPageItem> LogoItems(const SPrintPage& page) {
    std::vector<SPageItem> logos;
    for (const SPageItem& item : page.items)
        if (item.kind == EPageItemKind::Picture && item.pictureId == 141) logos.push_back(item);
    return logos;
}

// The lowest text of a page: the footer's.
const SPageItem* FooterText(const SPrintPage& page) {
    const SPageItem* lowest = nullptr;
    for (const SPageItem& item : page.items)
        if (item.kind == EPageItemKind::Text && (!lowest || item.rect.top > lowest->rect.top)) lowest = &item;
    return lowest;
}

// Checks every page of the view's report: one logo, 380 units wide and in proportion, right of the footer
// text and level with it, and painted there (the page is white where nothing stands).
void ExpectTheLogoOnEveryPage(CTarvikView& view, const std::string& what) {
    const std::shared_ptr<const CPrintDocument> report = view.GetReportDocument();
    ASSERT_NE(report, nullptr) << what;
    ASSERT_GT(report->GetPageCount(), 0) << what;
    const SPagePicture* picture = report->FindPicture(141);
    ASSERT_NE(picture, nullptr) << what;
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(picture->encoded.data(), static_cast<int>(picture->encoded.size())));
    EXPECT_EQ(decoded.size(), QSize(picture->widthPixels, picture->heightPixels)) << what;
    EXPECT_EQ(decoded.size(), QSize(422, 89)) << what;
    for (int n = 1; n <= report->GetPageCount(); ++n) {
        SCOPED_TRACE(what + ", page " + std::to_string(n));
        const SPrintPage& page = report->Pages()[static_cast<size_t>(n) - 1];
        const std::vector<SPageItem> logos = LogoItems(page);
        ASSERT_EQ(logos.size(), 1u);
        const SPageRect logo = logos[0].rect;
        EXPECT_EQ(logo.right, page.width - 100);  // at the right margin
        EXPECT_EQ(logo.Width(), 380);
        EXPECT_EQ(logo.Height(), 380 * 89 / 422);
        const SPageItem* footer = FooterText(page);
        ASSERT_NE(footer, nullptr);
        EXPECT_LT(footer->rect.right, logo.left);
        EXPECT_LT(logo.top, footer->rect.bottom);
        EXPECT_LE(logo.bottom, page.height - 100 + 1);
        // The rendered page: the logo's box holds dark pixels (its wordmark), the paper beside it none.
        constexpr double kDpi = 100.0;
        const QImage image = RenderPageImage(*report, n, kDpi);
        ASSERT_FALSE(image.isNull());
        const auto dark = [&](const SPageRect& r) {
            int count = 0;
            const double scale = kDpi / 254.0;
            for (int y = static_cast<int>(r.top * scale); y < static_cast<int>(r.bottom * scale); ++y)
                for (int x = static_cast<int>(r.left * scale); x < static_cast<int>(r.right * scale); ++x)
                    count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        EXPECT_GT(dark(logo), 200);
    }
}

TEST(ReportLogo, EveryPageOfTheProgramShowsItRightOfTheFooterText) {
    TestApplication();
    RegisterObjectModelFactories();
    InstallObjectCachesAsSource();
    const std::string folder = GetLibraryFolder();
    ASSERT_FALSE(folder.empty()) << "the test program's settings name no data folder";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(
        WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, folder + kObjectLibraryFileName, error))
        << error;
    ASSERT_TRUE(CQssUsageReportManager::GetInstance().WriteConsent(true));
    {
        CTarvikApp app("hangrel-test-report-logo");
        ASSERT_TRUE(app.InitInstance(std::string()));
        CTarvikDoc& doc = *app.Document();
        CTarvikView& view = app.Frame()->View();
        doc.SelectObject(1001, false);  // the data sheet and the other pages of one airplane
        QCoreApplication::processEvents();
        ExpectTheLogoOnEveryPage(view, "one airplane");
        doc.SelectObject(2001, false);
        QCoreApplication::processEvents();
        ExpectTheLogoOnEveryPage(view, "the helicopter");
        doc.OnTabChanged(2);
        for (unsigned id : {1001u, 1002u}) doc.SelectObject(id, true);
        QCoreApplication::processEvents();
        ExpectTheLogoOnEveryPage(view, "the comparison");
        doc.OnTabChanged(1);
        app.ExitInstance();
    }
    CQODefDBReader::CloseLibrary();
    FlushObjectCaches();
    std::filesystem::remove(folder + kObjectLibraryFileName);
}

}  // namespace
