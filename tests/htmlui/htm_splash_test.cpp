#include "htmlui/htm_splash_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "platform/html/html_view.h"
#include "tests/support/qt_app.h"

namespace {

TEST(HtmSplash, VersionTextNamesTheBuildTypeAndItsNumber) {
    const uint32_t ms = (3u << 16) | 0u, ls = (12u << 16) | 7u;
    const struct {
        unsigned code;
        bool debug;
        const char* text;
    } cases[] = {
        {0, false, "Version: 3.0.12.7"},
        {2003, false, "Version: 3.0.12.7 Beta3 "},
        {2000, false, "Version: 3.0.12.7 Beta"},
        {5007, false, "Version: 3.0.12.77 "},
        {5000, false, "Version: 3.0.12.7"},
        {999, false, "Version: 3.0.12.7 Intern999 "},
        {1000, false, "Version: 3.0.12.7 Alfa"},
        {3999, false, "Version: 3.0.12.7 RC999 "},
        {4001, false, "Version: 3.0.12.7 HotFix1 "},
        {2003, true, "Version: 3.0.12.7 Beta3  ** QSS_DEBUG **"},
        {0, true, "Version: 3.0.12.7 ** QSS_DEBUG **"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHTMSplashDlg::FormatVersion({ms, ls, c.debug, c.code}), c.text)
            << c.code << " " << c.debug;
    EXPECT_EQ(CHTMSplashDlg::FormatVersion({0xFFFFFFFFu, 0x00010002u, false, 0}), "Version: 65535.65535.1.2");
}

class CTestSplash : public CHTMSplashDlg {
public:
    bool GetVersionRecord(SHTMVersionRecord& record) override {
        record = {(3u << 16) | 0u, (1u << 16) | 46u, false, 0};
        return true;
    }
    std::string GetBackgroundImage() override { return "ABOUT.CMDICONS"; }
    CHtmlDocument& Doc() { return static_cast<CHTMDialogWindow*>(Window())->View()->Document(); }
};

// The splash is placed and sized before it is first shown: it must still stand in the middle of the
// screen, whole.
TEST(HtmSplash, StandsWholeInTheMiddleOfTheScreen) {
    TestApplication();
    CTestSplash splash;
    splash.ShowSplash(true);
    ASSERT_TRUE(splash.IsVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect shown = splash.Window()->geometry();
    EXPECT_EQ(shown.size(), QSize(CHTMSplashDlg::kWidth, CHTMSplashDlg::kHeight));
    EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 1) << shown.x() << "," << shown.y();
    EXPECT_LE(std::abs(shown.center().y() - screen.center().y()), 1) << shown.x() << "," << shown.y();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));
}

TEST(HtmSplash, ShowsItsVersionOnTheSplashPageAndAnyClickHidesIt) {
    TestApplication();
    CTestSplash splash;
    splash.ShowSplash(true);
    ASSERT_TRUE(splash.IsVisible());
    EXPECT_TRUE(splash.IsSplash());
    EXPECT_EQ(splash.GetVersionText(), "Version: 3.0.1.46");
    EXPECT_EQ(splash.Window()->size(), QSize(CHTMSplashDlg::kWidth, CHTMSplashDlg::kHeight));
    EXPECT_NE(splash.Body().GetStyle("background-image").find("ABOUT.CMDICONS"), std::string::npos);

    // A click at any point of the page lands on the click area.
    QCoreApplication::processEvents();
    CHtmlView& view = *static_cast<CHTMDialogWindow*>(splash.Window())->View();
    CHtmlElement area = view.Renderer().ElementAt(700, 380);
    EXPECT_EQ(area, splash.Doc().Root().SelectFirst("#clickArea"));
    splash.Doc().MouseDown(area, 700, 380, 0);
    splash.Doc().MouseUp(area, 700, 380, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(splash.IsVisible());

    // Shown again after a click, and hidden on request.
    splash.ShowSplash(true);
    EXPECT_TRUE(splash.IsVisible());
    splash.ShowSplash(false);
    EXPECT_FALSE(splash.IsVisible());
    splash.WaitForDisplay();  // returns with nothing to paint
    EXPECT_FALSE(splash.IsVisible());
}

// The splash closed by the user (its window's close box or the window manager's close key) while the
// program starts, and hidden by the start-up afterwards: its window is made again, and its pump timer with
// it; the timer of the closed window had gone with that window.
TEST(HtmSplash, ClosedByTheUserAndThenHiddenByTheStartUp) {
    TestApplication();
    CTestSplash splash;
    splash.ShowSplash(true);
    ASSERT_TRUE(splash.IsOpen());
    splash.Window()->close();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !splash.IsOpen(); }));
    splash.ShowSplash(false);
    EXPECT_TRUE(splash.IsOpen());
    EXPECT_FALSE(splash.IsVisible());
    splash.ShowSplash(true);
    EXPECT_TRUE(splash.IsVisible());
}

}  // namespace
