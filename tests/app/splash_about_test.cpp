// The program's splash screen during start-up and the About box with its versions and release-notes
// links.

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/hgr_splash.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "platform/html/html_picture.h"
#include "platform/html/html_view.h"
#include "settings/product_registry.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace {

// The whole test program reads settings of its own: a machine file that names a data folder here, made
// before any test reads a setting, and a runtime folder of its own.
class CStartupSettings {
public:
    CStartupSettings() {
        m_folder.SetEnvironment();
        // Start-ups meet running copies in the runtime folder: one of its own, so that a copy started by
        // another run of these tests on the machine is never taken for a running program.
        const std::string runtime = m_folder.Path("runtime");
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        CTempSettingsFolder::Write(m_folder.MachinePath(), "{\"" + Escaped(GetProductRegistryKey()) +
                                                               "\": {\"DataPath\": \"" +
                                                               m_folder.Path("data") + "\"}}\n");
    }

private:
    static std::string Escaped(const std::string& key) {
        std::string text;
        for (char c : key) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return text;
    }
    CTempSettingsFolder m_folder;
};
const CStartupSettings g_startupSettings;

std::string SplashVersionText() {
    std::string seen;
    for (CHTMDialog* dialog : CHTMDialog::All())
        if (auto* splash = dynamic_cast<CHTMSplashDlg*>(dialog); splash && splash->IsVisible())
            seen = splash->GetVersionText();
    return seen;
}

// The sample library in the data folder and an earlier start's answer to the usage question, so that
// start-up opens a library and asks nothing.
void PrepareStart() {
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
}

TEST(Splash, ShowsTheProgramVersionWhileStartUpRunsAndGoesWhenItEnds) {
    ASSERT_NO_FATAL_FAILURE(PrepareStart());
    // Start-up runs no event loop of its own; the splash pumps the events while it waits to be drawn.
    std::string seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.empty()) seen = SplashVersionText();
    });
    watch.start(0);
    {
        CTarvikApp app("hangrel-test-splash");
        ASSERT_TRUE(app.InitInstance(std::string()));
        watch.stop();
        EXPECT_EQ(seen, "Version: 3.0.0.0");
        EXPECT_EQ(SplashVersionText(), "");
        for (CHTMDialog* dialog : CHTMDialog::All()) EXPECT_EQ(dynamic_cast<CHTMSplashDlg*>(dialog), nullptr);
        app.ExitInstance();
    }
    CQODefDBReader::CloseLibrary();
}

// A start removes the release notes a killed program left in the temporary folder (once, before its first
// package pass), and leaves what merely bears such a name.
TEST(StartUp, RemovesTheReleaseNotesAKilledProgramLeft) {
    ASSERT_NO_FATAL_FAILURE(PrepareStart());
    const CTempSettingsFolder temporary;
    const CEnvironmentGuard tmpGuard("TMPDIR", temporary.Path("tmp"));
    const std::string left = temporary.Path("tmp/hangrel-notes-K1LLED");
    CTempSettingsFolder::Write(left + "/LibraryReleaseNotes.html", "notes");
    CTempSettingsFolder::Write(temporary.Path("tmp/hangrel-notes-file"), "the user's");
    {
        CTarvikApp app("hangrel-test-notes");
        ASSERT_TRUE(app.InitInstance(std::string()));
        app.ExitInstance();
    }
    CQODefDBReader::CloseLibrary();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(temporary.Path("tmp/hangrel-notes-file")));
}

TEST(Splash, ShowsItselfWhenMadeAndClosesWhenItGoes) {
    TestApplication();
    QPointer<QWidget> window;
    {
        CHTMHGRSplash splash;
        window = splash.Window();
        ASSERT_TRUE(splash.IsVisible());
        EXPECT_EQ(splash.GetVersionText(), "Version: 3.0.0.0");
        EXPECT_EQ(splash.Body().GetStyle("background-image"), "url(IMG_LOADHGR.PNG)");
        // The picture covers the window (white is all the engine paints without it).
        const QImage shot = splash.Window()->grab().toImage();
        for (const QPoint corner : {QPoint(2, 2), QPoint(717, 389)})
            EXPECT_NE(shot.pixelColor(corner), QColor(Qt::white)) << corner.x();
    }
    EXPECT_TRUE(window.isNull());
}

// The splash draws its picture from the pixels made of it when the program was built, where they lie in the
// program (decoding the PNG was a tenth of the start's work), and shows the PNG's own pixels.
TEST(Splash, DrawsThePicturesPixelsWithoutDecodingIt) {
    TestApplication();
    const std::optional<std::string_view> stored = HtmStoredPixels("IMG_LOADHGR", "PNG");
    ASSERT_TRUE(stored);
    const QImage pixels = DecodeHtmlPicture(*stored, true);
    EXPECT_EQ(reinterpret_cast<const char*>(pixels.constBits()), stored->data() + 24);  // not copied
    const QImage png(":/res/PNG/IMG_LOADHGR", "PNG");
    ASSERT_EQ(png.size(), QSize(720, 392));
    EXPECT_EQ(pixels, png.convertToFormat(pixels.format()));
    CHTMHGRSplash splash;
    const QImage shot = splash.Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Above the version line the window shows the picture as it is.
    EXPECT_EQ(shot.copy(0, 0, 720, 340), png.convertToFormat(QImage::Format_RGB32).copy(0, 0, 720, 340));
}

TEST(HtmDialogHgr, ProductPlaceholderInAnyCase) {
    TestApplication();
    CHTMDialogHGR dialog;
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"*prod", "Hangrel"},
                 {"*PROD", "Hangrel"},
                 {"*Prod", "Hangrel"},
                 {"*product", ""},
                 {"*", ""},
                 {"prod", ""},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(dialog.GetTagValue(c.name), c.value) << c.name;
    EXPECT_EQ(dialog.ExpandPlaceholders("<[*PrOd]> <[*x]>"), "Hangrel UNKNOWN TAG USED (*x)");
}

class AboutDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        const std::string library = TestFile("about.hgr3obj");
        std::string error;
        ASSERT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, library, error)) << error;
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(library, std::string()));
        // Folder names that would break a link written into the page as it stands.
        m_root = TestFile("about '\"<&> notes");
        std::filesystem::remove_all(m_root);
        m_help = m_root + "/help 'x'";
        m_library = m_root + "/QOD \"<b>&amp;/";
        std::filesystem::create_directories(m_help);
        std::filesystem::create_directories(m_library);
        CHTMDialog::SetUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        CHTMDialog::SetUrlOpener(nullptr);
        CQODefDBReader::CloseLibrary();
        std::filesystem::remove_all(m_root);
    }
    static std::string Cell(CHTMDialog& dialog, const char* id) {
        return dialog.Body().FindFirst(std::string("#") + id).GetText();
    }
    static CHtmlDocument& Doc(CHTMDialog& dialog) {
        return static_cast<CHTMDialogWindow*>(dialog.Window())->View()->Document();
    }

    std::string m_root, m_help, m_library;
    std::vector<QUrl> m_opened;
};

TEST_F(AboutDialog, ShowsTheVersionsAndLinksOnlyTheReleaseNotesThatExist) {
    const std::string programNotes = m_help + "/HangrelReleaseNotes.html";
    const std::string libraryNotes = m_library + "LibraryReleaseNotes.html";
    const struct {
        bool program, library;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.program) + std::to_string(c.library));
        std::filesystem::remove(programNotes);
        std::filesystem::remove(libraryNotes);
        if (c.program) std::ofstream(programNotes) << "<html></html>";
        if (c.library) std::ofstream(libraryNotes) << "<html></html>";

        CHTMAboutDialog about(m_help, m_library);
        ASSERT_TRUE(about.ShowModeless(nullptr, true));
        EXPECT_EQ(about.Window()->windowTitle().toStdString(), "About Hangrel");
        EXPECT_EQ(Cell(about, "txtProgVersion"), "Program: 3.0.0.0");
        EXPECT_EQ(Cell(about, "txtQODVersion"), "Library: 3.001 (0)");
        const struct {
            const char* cell;
            bool exists;
            std::string path;
        } links[] = {{"txtProgRelNotes", c.program, programNotes},
                     {"txtQodRelNotes", c.library, libraryNotes}};
        for (const auto& link : links) {
            const CHTMElement cell = about.Body().FindFirst(std::string("#") + link.cell);
            CHTMElement anchor = cell.FindFirst("a");
            if (!link.exists) {
                EXPECT_TRUE(anchor.IsEmpty()) << link.cell;
                EXPECT_EQ(Cell(about, link.cell), "") << link.cell;
                continue;
            }
            ASSERT_FALSE(anchor.IsEmpty()) << link.cell;
            EXPECT_EQ(cell.Engine().Children().size(), 1u);
            EXPECT_EQ(anchor.GetText(), "Open release notes (HTML)");
            // The attribute holds the whole path, which the click hands over as that file.
            const QUrl href(QString::fromStdString(anchor.GetAttribute("href")));
            EXPECT_EQ(href.scheme(), "file");
            EXPECT_EQ(href.toLocalFile().toStdString(), link.path);
            m_opened.clear();
            Doc(about).MouseDown(anchor.Engine(), 2, 2, 0);
            Doc(about).MouseUp(anchor.Engine(), 2, 2, 0);
            ASSERT_EQ(m_opened.size(), 1u) << link.cell;
            EXPECT_EQ(m_opened[0].toLocalFile().toStdString(), link.path);
        }
    }
}

TEST_F(AboutDialog, FoldersThatAreNotConfiguredGiveNoLinks) {
    // Not the working folder's files: an unset folder is no folder at all.
    std::ofstream(m_library + "LibraryReleaseNotes.html") << "<html></html>";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_library);
    CHTMAboutDialog about("", "");
    const bool shown = about.ShowModeless(nullptr, true);
    std::filesystem::current_path(before);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Cell(about, "txtProgRelNotes"), "");
    EXPECT_EQ(Cell(about, "txtQodRelNotes"), "");
}

}  // namespace
