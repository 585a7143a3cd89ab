// A planner's session with the whole program, on the sample library with settings of its own, offscreen
// or on a real X server (CI runs it under Xvfb too): every sample object and view mode, five airplanes
// compared with each alignment, a PDF exported, units and regulation changed in the settings dialog, an
// object handed over by a second copy, the exit, and what the next start finds; the windows it shows are
// painted on the display. A start without the library, told over the splash. Then the built program
// itself, started as the run script starts it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <utility>

#include "app/dialogs/message_box_dlg.h"
#include "app/dialogs/settings_dlg.h"
#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/single_instance.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "objmodel/data_airplane.h"
#include "platform/printengine/page_model.h"
#include "platform/printengine/print_document.h"
#include "report/report_document.h"
#include "report/report_output.h"
#include "settings/product_registry.h"
#include "settings/product_texts.h"
#include "settings/unit_server.h"
#include "tests/support/later_copy.h"
#include "tests/support/qt_app.h"
#include "tests/support/screen_picture.h"
#include "tests/support/temp_settings.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace fs = std::filesystem;

namespace {

// The settings of this test program: a data folder that holds the sample library.
const CPrivateSettingsEnvironment g_settings;

std::string DataFolder() { return g_settings.Folder().Path("data"); }

bool WriteSampleInstallation(std::string& error) {
    if (!::WriteSampleInstallation(HANGREL_SAMPLE_DESCRIPTION, DataFolder(),
                                   g_settings.Folder().MachinePath(), error))
        return false;
    // An earlier start's answer to the usage question: yes. The session then collects and, at exit,
    // writes its report beside the user's settings.
    return CQssUsageReportManager::GetInstance().WriteConsent(true);
}

// Runs `act` (which opens a modal dialog) and, once the dialog of type T is up, `handle` on it. Any other
// modal dialog (a message the session did not expect) is closed, so that the test fails instead of hanging.
template <class T>
bool WithModalDialog(const std::function<void()>& act, const std::function<void(T&)>& handle) {
    bool handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = dynamic_cast<T*>(modal); dialog && !handled) {
            handled = true;
            handle(*dialog);
        } else if (auto* other = qobject_cast<QDialog*>(modal)) {
            ADD_FAILURE() << "unexpected dialog: " << other->windowTitle().toStdString();
            other->reject();
        }
    });
    poll.start(20);
    act();
    return handled;
}

QPushButton* ButtonWithText(QWidget& root, const QString& text) {
    for (QPushButton* button : root.findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible()) return button;
    return nullptr;
}

int PageCount(CTarvikView& view) {
    const std::shared_ptr<CPrintDocument> report = view.GetReportDocument();
    return report ? report->GetPageCount() : 0;
}

// Whether the view's report shows, on the page of the key, a text that starts with the prefix.
bool PageShows(CTarvikView& view, const CTarvikDoc& doc, int key, const std::string& prefix) {
    const std::shared_ptr<CPrintDocument> report = view.GetReportDocument();
    for (const SReportPageEntry& page : doc.GetPageList()) {
        if (!report || page.key != key || page.firstPage < 1 || page.firstPage > report->GetPageCount())
            continue;
        for (const SPageItem& item : report->Pages()[static_cast<size_t>(page.firstPage) - 1].items)
            if (item.kind == EPageItemKind::Text && !item.lines.empty() &&
                item.lines[0].text.rfind(prefix, 0) == 0)
                return true;
    }
    return false;
}

// Whether the window shows painted on the display within a while (a real X server maps and exposes it
// on its own time).
bool PaintedSoon(QWidget& window) {
    return ProcessEventsUntil([&] { return ShowsAsPainted(window); }, 5000);
}

std::vector<std::string> ViewModeNames(const CTarvikDoc& doc) {
    std::vector<std::string> names;
    for (const STopBarItem& item : doc.GetTopBarState().viewModes.items) names.push_back(item.text);
    return names;
}

TEST(EndToEnd, APlannerSession) {
    TestApplication();
    std::string error;
    ASSERT_TRUE(WriteSampleInstallation(error)) << error;
    const std::string runtime = g_settings.Folder().Path("runtime");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string pdf = g_settings.Folder().Path("out/Aircraft comparison.pdf");
    fs::create_directories(fs::path(pdf).parent_path());
    fs::remove(pdf);  // a file of a run before would make the save dialog ask before it overwrites
    // Earlier sessions' report, last handed over long ago: this session hands it over on its own thread
    // (to no collector here, so the file keeps it) while the planner works, and the exit merges into it.
    const std::string report = CQssUsageReportManager::GetInstance().GetReportFilePath();
    ASSERT_FALSE(report.empty());
    // The usage manager lives for the whole run and merges one session: a repeat of this test in the same
    // process finds the earlier report as it left it.
    static bool firstSessionOfTheRun = true;
    const bool merges = std::exchange(firstSessionOfTheRun, false);
    Qs::CQsUsageReport earlier;
    earlier.path = report;
    earlier.AddLogin("Earlier::session", 1700000000);
    ASSERT_TRUE(earlier.Save(true));

    {
        CTarvikApp app("hangrel-e2e");
        ASSERT_TRUE(app.InitInstance("selobj=1003"));
        CMainFrame& frame = *app.Frame();
        CTarvikDoc& doc = *app.Document();
        CTarvikView& view = frame.View();
        ASSERT_TRUE(ProcessEventsUntil([&] { return doc.GetShownCount() == 1; }));
        EXPECT_EQ(doc.GetShownObjectId(0), 1003u);  // the start's own "selobj="
        EXPECT_TRUE(PaintedSoon(frame));

        for (unsigned id : {1001u, 1002u, 1003u, 1004u, 1005u, 2001u}) {
            doc.SelectObject(id, false);
            QCoreApplication::processEvents();
            ASSERT_FALSE(doc.IsNothingShown()) << id;
            // Every airplane has its data sheet and the helicopter its general page; the other kinds show
            // the pages their builders give.
            if (id < 3000) {
                EXPECT_GT(PageCount(view), 0) << id;
            }
            // The sample airplanes place service vehicles: the view's command shows their arrangement.
            if (id < 2000) {
                EXPECT_TRUE(doc.OnCommand(DocumentCommand::kViewServiceArrangement)) << id;
                QCoreApplication::processEvents();
                EXPECT_EQ(doc.GetCurrentPageKey(), PageKey::kServiceArrangement) << id;
            }
            EXPECT_EQ(PageCount(view), static_cast<int>(doc.GetPageList().size())) << id;
            for (const SReportPageEntry& page : std::vector<SReportPageEntry>(doc.GetPageList())) {
                doc.OnViewModeListChosen(page.key);
                QCoreApplication::processEvents();
                EXPECT_EQ(doc.GetCurrentPageKey(), page.key) << id;
                EXPECT_GT(PageCount(view), 0) << id << " page " << page.key;
            }
        }
        // The sample that allows its front and side views: the three-view sheet (its tail height stands
        // beside the side view) and a page for each view mode the top bar offers.
        doc.SelectObject(1001, false);
        QCoreApplication::processEvents();
        const auto sample = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(1001));
        ASSERT_TRUE(sample);
        EXPECT_TRUE(PageShows(view, doc, PageKey::kGeneral, FormatLength(0, sample->MaxTailHeight())));
        const std::vector<std::string> modes = ViewModeNames(doc);
        for (const char* mode : {"General", "Doors", "Service points", "Jet blast"})
            EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << mode;
        EXPECT_EQ(PageCount(view), static_cast<int>(modes.size()));
        // The helicopter's one page: its table and the areas it stands in.
        doc.SelectObject(2001, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(doc.GetPageList(), (std::vector<SReportPageEntry>{{PageKey::kGeneralOther, "General", 1}}));
        EXPECT_EQ(ViewModeNames(doc), std::vector<std::string>{"General"});
        EXPECT_TRUE(PageShows(view, doc, PageKey::kGeneralOther, "EC35"));
        EXPECT_TRUE(PageShows(view, doc, PageKey::kGeneralOther, "TLOF"));

        doc.OnTabChanged(2);
        for (unsigned id : {1001u, 1002u, 1003u, 1004u, 1005u}) doc.SelectObject(id, true);
        ASSERT_EQ(doc.GetShownCount(), 5);
        for (int alignment = 0; alignment < 3; ++alignment) {
            doc.SetAlignment(alignment);
            QCoreApplication::processEvents();
            EXPECT_EQ(doc.GetAlignment(), alignment);
            EXPECT_GT(PageCount(view), 0) << "alignment " << alignment;
        }

        // The PDF of the comparison, through the save dialog as a user gives it.
        EXPECT_TRUE(WithModalDialog<QFileDialog>([&] { EXPECT_TRUE(ExportPdf(view)); },
                                                 [&](QFileDialog& dialog) {
                                                     EXPECT_TRUE(PaintedSoon(dialog));
                                                     dialog.selectFile(QString::fromStdString(pdf));
                                                     static_cast<QDialog&>(dialog).accept();
                                                 }));
        std::ifstream written(pdf, std::ios::binary);
        std::string head(5, '\0');
        written.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");

        // Units and regulation through the settings dialog of the File tab.
        doc.OnTabChanged(0);
        QCoreApplication::processEvents();
        QPushButton* settings = ButtonWithText(frame, "Settings...");
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(WithModalDialog<CSettingsDlg>(
            [&] { settings->click(); },
            [](CSettingsDlg& dialog) {
                EXPECT_TRUE(PaintedSoon(dialog));
                dialog.RegulationList()->setCurrentIndex(dialog.RegulationList()->findData(0));
                dialog.DistanceList()->setCurrentIndex(dialog.DistanceList()->findData(2));
                dialog.WeightList()->setCurrentIndex(1);
                dialog.accept();
            }));
        EXPECT_EQ(doc.GetRegulation(), 0);
        EXPECT_EQ(doc.GetDistanceUnit(), 2);
        EXPECT_EQ(doc.GetWeightUnit(), 1);

        // A second copy hands its object to this one, which leaves compare mode's list alone but shows it
        // outside compare mode.
        doc.OnTabChanged(1);
        EXPECT_EQ(ClaimBeside("hangrel-e2e", std::string(), 1002), EClaim::kHandedOver);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return doc.GetShownCount() == 1 && doc.GetShownObjectId(0) == 1002u; }, 5000));

        EXPECT_EQ(app.ExitInstance(), 0);
    }

    // What the next start finds: the user's choices, written once at exit.
    const std::string user = CTempSettingsFolder::Read(g_settings.Folder().UserPath());
    EXPECT_NE(user.find("\"DistUnit\""), std::string::npos) << user;
    EXPECT_NE(user.find("\"WeightUnit\""), std::string::npos) << user;
    EXPECT_NE(user.find("\"Regulation\""), std::string::npos) << user;
    Qs::CQsUsageReport merged;
    merged.path = report;
    ASSERT_TRUE(merged.Load()) << report;
    std::vector<std::string> logins;
    for (const auto& login : merged.logins) logins.push_back(login.name);
    std::vector<std::string> expected{"Earlier::session"};
    if (merges) expected.push_back(CQssUsageReportManager::GetInstance().GetPlatformText());
    EXPECT_EQ(logins, expected);
}

// Without its library the program tells so in a message box over the splash, painted on the display, and
// Return answers it.
TEST(EndToEnd, AMissingLibraryIsToldInAPaintedBoxOverTheSplash) {
    TestApplication();
    std::string error;
    ASSERT_TRUE(WriteSampleInstallation(error)) << error;
    const std::string runtime = g_settings.Folder().Path("runtime-missing");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string library = GetLibraryFolder() + kObjectLibraryFileName;
    fs::remove(library);
    bool told = false;
    {
        CTarvikApp app("hangrel-e2e-missing");
        EXPECT_TRUE(WithModalDialog<CMessageBoxDlg>(
            [&] { EXPECT_FALSE(app.InitInstance(std::string())); },
            [&](CMessageBoxDlg& box) {
                EXPECT_EQ(
                    box.MessageEdit()->toPlainText().toStdString().rfind("Could not load library!\n", 0), 0u);
                EXPECT_TRUE(PaintedSoon(box));
                QTest::keyClick(&box, Qt::Key_Return);
                told = box.isHidden();
            }));
        EXPECT_EQ(app.Frame(), nullptr);
    }
    EXPECT_TRUE(told);
}

// The built program started as the run script starts it: it opens the library, paints its first preview
// page and (asked to, for tests only) says so on its standard output and quits with success.
TEST(EndToEnd, TheProgramStartsAndPaintsItsFirstPage) {
    TestApplication();
    std::string error;
    ASSERT_TRUE(WriteSampleInstallation(error)) << error;
    const std::string runtime = g_settings.Folder().Path("runtime-program");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HANGREL_QUIT_AFTER_FIRST_PAINT", "1");
    // On the display the test runs on: offscreen, or a real X server (the CI's run under Xvfb).
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    program.setProcessEnvironment(environment);
    program.start(HANGREL_PROGRAM, {"selobj=1001"});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForFinished(120000)) << "still running after 120 s";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // With the seconds it waited on purpose on the way, which the start-up benchmark takes off its time.
    const std::string said = program.readAllStandardOutput().toStdString();
    EXPECT_TRUE(std::regex_match(said, std::regex("painted, waited [0-9]+\\.[0-9]{6} s\n"))) << said;
}

// The program starts without the libraries that only some commands use, which it opens when a command
// first needs them: Qt's network module, the HTTP, PDF and zip libraries and the security libraries they
// bring. Loaded and relocated at every start they were a third of the libraries the program loaded.
TEST(EndToEnd, TheProgramStartsWithoutTheLibrariesOnlySomeCommandsUse) {
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The loader lists what it loads for the program and ends it before it runs.
    environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
    loader.setProcessEnvironment(environment);
    loader.start(HANGREL_PROGRAM, {});
    ASSERT_TRUE(loader.waitForFinished(60000));
    const std::string loaded = loader.readAllStandardOutput().toStdString();
    ASSERT_NE(loaded.find("libQt6Widgets.so"), std::string::npos) << loaded;
    for (const char* library : {"libQt6Network.so", "libcurl.so", "libqpdf.so", "libzip.so", "libgnutls.so",
                                "libssl.so", "libcrypto.so", "libkrb5.so", "libldap"}) {
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at the start";
    }
}

}  // namespace
