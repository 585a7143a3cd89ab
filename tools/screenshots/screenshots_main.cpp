// Writes pictures of the program's window in each state a planner meets, of its dialogs, message boxes,
// open lists and a tooltip, into a folder: the program runs on the sample library with settings of its
// own, offscreen or on a real X server (QT_QPA_PLATFORM=xcb, e.g. under xvfb-run). Each picture is read
// back from the screen, as the display shows the window, and a window or pop-up left unpainted (one
// colour all over, or what lies beneath it instead of what it paints) fails the run.
// Usage: hangrel_screenshots <output folder> <sample description (tools/sample_library.json)>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/hgr_splash.h"
#include "app/dialogs/message_box_dlg.h"
#include "app/dialogs/obj_history_dlg.h"
#include "app/dialogs/settings_dlg.h"
#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/frame/top_bar.h"
#include "app/startup/tarvik_app.h"
#include "settings/product_registry.h"
#include "settings/product_texts.h"
#include "tests/support/screen_picture.h"
#include "tools/sample_library.h"
#include "usage/usage_dialog.h"
#include "usage/usage_manager.h"

namespace {

void Settle(int milliseconds = 300) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Saves the picture of the window as the display shows it; false when it is not the window's own painting,
// unless another window is meant to stand in front of it (`covered`).
bool Save(QWidget& widget, const std::filesystem::path& folder, const std::string& name,
          bool covered = false) {
    Settle();
    const std::string path = (folder / (name + ".png")).string();
    const QImage picture = ScreenPicture(widget);
    const bool painted = covered || ShowsAsPainted(widget, picture);
    const bool saved = !picture.isNull() && picture.save(QString::fromStdString(path));
    if (!painted)
        std::printf("UNPAINTED %s: the display does not show what the window paints\n", path.c_str());
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
    return saved && painted;
}

// Runs `act`, which shows a modal window; once the window is up, `handle` gets it. The handler must end it.
void WithModalWindow(const std::function<void()>& act, const std::function<void(QWidget&)>& handle) {
    bool handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !handled) {
            handled = true;
            handle(*modal);
        }
    });
    poll.start(50);
    act();
}

// Presses a key in a window as the user does.
void PressKey(QWidget& window, Qt::Key key) { QTest::keyClick(&window, key); }

// The usage consent dialog as the first start shows it; it pictures itself once it is ready.
class CConsentPicture : public CQssUsageDialog {
public:
    explicit CConsentPicture(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    bool OnReady() override {
        saved = Save(*Window(), m_folder, "07-usage-consent");
        EndDialog(kUsageRemindLater);
        return true;
    }
    bool saved = false;

private:
    std::filesystem::path m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hangrel_screenshots <output folder> <sample description>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // Settings and data of its own, in a fresh folder.
    char pattern[] = "/tmp/hangrel-screens-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path home = pattern;
    std::string error;
    if (!WriteSampleInstallation(argv[2], (home / "data").string(), (home / "machine.json").string(),
                                 error)) {
        std::fprintf(stderr, "hangrel_screenshots: %s\n", error.c_str());
        return 1;
    }
    // Release notes in both places, so that the About box shows its links.
    std::filesystem::create_directories(home / "data/Help");
    std::ofstream(home / "data/Help/HangrelReleaseNotes.html") << "<html></html>\n";
    std::ofstream(home / "data/QOD/LibraryReleaseNotes.html") << "<html></html>\n";
    setenv("HANGREL_MACHINE_SETTINGS", (home / "machine.json").c_str(), 1);
    setenv("HANGREL_USER_SETTINGS", (home / "user.json").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QApplication application(argc, argv);
    int failures = 0;
    {
        // A start without the library: "Could not load library!" over the splash, answered with Return.
        const std::filesystem::path library = GetLibraryFolder() + kObjectLibraryFileName;
        const std::filesystem::path away = library.string() + ".away";
        std::filesystem::rename(library, away);
        CTarvikApp app("hangrel-screenshots");
        bool shown = false;
        WithModalWindow([&] { failures += app.InitInstance(std::string()); },
                        [&](QWidget& box) {
                            shown = true;
                            for (CHTMDialog* dialog : CHTMDialog::All())
                                if (auto* splash = dynamic_cast<CHTMSplashDlg*>(dialog))
                                    failures +=
                                        !Save(*splash->Window(), out, "00-splash-under-message", true);
                            failures += !Save(box, out, "00-message-library-missing");
                            PressKey(box, Qt::Key_Return);
                        });
        failures += !shown;
        std::filesystem::rename(away, library);
    }
    {
        CTarvikApp app("hangrel-screenshots");
        // The usage question was answered at an earlier start (its dialog is pictured on its own below).
        if (!CQssUsageReportManager::GetInstance().WriteConsent(true)) return 1;
        if (!app.InitInstance(std::string())) return 1;
        CMainFrame& frame = *app.Frame();
        CTarvikDoc& doc = *app.Document();
        frame.resize(1280, 860);
        failures += !Save(frame, out, "01-start");
        doc.SelectObject(1002, false);
        failures += !Save(frame, out, "02-airplane-one-view");
        // The first sample allows its front and side views: the three-view sheet and the doors page.
        doc.SelectObject(1001, false);
        failures += !Save(frame, out, "02-airplane");
        // Each view mode chosen in the top bar's list, as the planner chooses it (the list then shows it).
        QComboBox& modes = dynamic_cast<CTopBar&>(*frame.TopBar()).ViewModes();
        for (const SReportPageEntry& page : std::vector<SReportPageEntry>(doc.GetPageList())) {
            const int index = modes.findData(page.key);
            modes.setCurrentIndex(index);
            emit modes.activated(index);
            failures += !Save(frame, out, "03-view-mode-" + std::to_string(page.key));
        }
        // The list open, as a click opens it, and closed again with Esc.
        const auto openList = [&](QComboBox& box, const std::string& name) {
            QTest::mouseClick(&box, Qt::LeftButton);
            QWidget& popup = *box.view()->window();
            failures += !popup.isVisible() || !Save(popup, out, name);
            PressKey(popup, Qt::Key_Escape);
        };
        openList(modes, "03-view-mode-list-open");
        // The history button's tooltip, shown while the pointer rests on the button of the active window
        // (a window manager activates the window the user works in; a bare X server leaves that to us).
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) std::printf("the main window did not become active\n");
        QToolButton& history = dynamic_cast<CTopBar&>(*frame.TopBar()).HistoryButton();
        QTest::mouseMove(&history);
        QWidget* tip = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!tip && waited.elapsed() < 5000) {
            Settle(50);
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::ToolTip) tip = window;
        }
        if (!tip) std::printf("FAILED: no tooltip over the history button\n");
        failures += !tip || !Save(*tip, out, "03-tooltip-history");
        QTest::mouseMove(frame.centralWidget());
        // The largest airplane's service arrangement: the most vehicles and the longest legend.
        doc.SelectObject(1004, false);
        doc.OnViewModeListChosen(PageKey::kServiceArrangement);
        failures += !Save(frame, out, "03-service-arrangement-1004");
        doc.SelectObject(2001, false);
        failures += !Save(frame, out, "04-helicopter");
        doc.OnTabChanged(2);
        for (unsigned id : {1001u, 1002u, 1003u, 1004u, 1005u}) doc.SelectObject(id, true);
        for (int alignment = 0; alignment < 3; ++alignment) {
            doc.SetAlignment(alignment);
            failures += !Save(frame, out, "05-compare-align-" + std::to_string(alignment));
        }
        openList(modes, "05-compare-alignment-list-open");
        doc.OnTabChanged(0);
        failures += !Save(frame, out, "06-file-tab");
        // Help without its file: the message box in front of the main window.
        bool told = false;
        WithModalWindow(
            [&] { QTest::mouseClick(app.LeftForm()->CommandButton(LeftFormCommand::kHelp), Qt::LeftButton); },
            [&](QWidget& box) {
                told = true;
                failures += !Save(box, out, "06-message-help-missing");
                PressKey(box, Qt::Key_Return);
            });
        failures += !told;
        doc.OnTabChanged(1);
        {
            CHTMHGRSplash splash;
            failures += !Save(*splash.Window(), out, "07-splash");
        }
        {
            CHTMAboutDialog about;
            about.ShowModeless(&frame, true);
            failures += !Save(*about.Window(), out, "08-about");
        }
        {
            CSettingsDlg settings(&frame, doc);
            settings.show();
            failures += !Save(settings, out, "09-settings");
        }
        for (const auto& [ids, name] :
             {std::pair<std::vector<unsigned>, std::string>{{1001u}, "10-history-one"},
              {{1001u, 1002u, 1003u}, "11-history-compare"}}) {
            doc.OnTabChanged(ids.size() > 1 ? 2 : 1);
            for (unsigned id : ids)
                if (!doc.IsObjectShown(id)) doc.SelectObject(id, ids.size() > 1);
            CObjHistoryDlg history(&frame);
            for (const auto& object : doc.GetShownObjects()) history.AddObject(object);
            history.OnInitDialog();
            history.show();
            failures += !Save(history, out, name);
        }
        doc.OnTabChanged(1);
        app.ExitInstance();
    }
    {
        CConsentPicture consent(out);
        consent.DoModal();
        failures += !consent.saved;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return failures == 0 ? 0 : 1;
}
