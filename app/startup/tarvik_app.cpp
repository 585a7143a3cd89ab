#include "app/startup/tarvik_app.h"

#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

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
#include "app/libupgrade/library_upgrader.h"
#include "app/libupgrade/release_notes.h"
#include "app/startup/single_instance.h"
#include "archive/deliberate_waits.h"
#include "calc/lower_layers.h"
#include "drawing/factories/cad_factories.h"
#include "library/object_library_reader.h"
#include "platform/printengine/picture_read.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_preview.h"
#include "platform/registry/registry_store.h"
#include "report/report_document.h"
#include "report/report_output.h"
#include "settings/product_registry.h"
#include "settings/product_texts.h"
#include "usage/usage_manager.h"

namespace {

void ShowMessage(const std::string& text) { MessageBoxDlgShowText(text, std::string()); }

constexpr char kInstallationHelpFile[] = "installation.chm";
// For tests only: the program quits with success once the first preview has been painted.
constexpr char kQuitAfterPaintVariable[] = "HANGREL_QUIT_AFTER_FIRST_PAINT";

// The footer's logo, read from the program's resources once; null (no logo) when it cannot be read. Its
// size comes from the picture's header: the pages keep it encoded, and decoding it here as well cost the
// start as much again as the preview's own decoding.
std::shared_ptr<const SPagePicture> ReportLogo() {
    static const std::shared_ptr<const SPagePicture> logo = []() -> std::shared_ptr<const SPagePicture> {
        QFile file(":/res/PNG/#141");
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const QByteArray bytes = file.readAll();
        const QSize size = ReadPictureSize(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (size.isEmpty()) return nullptr;
        auto picture = std::make_shared<SPagePicture>();
        picture->widthPixels = size.width();
        picture->heightPixels = size.height();
        picture->encoded.assign(bytes.begin(), bytes.end());
        return picture;
    }();
    return logo;
}

// Every new report is built while the preview still shows the old one, which is freed afterwards. With
// the allocator's first thresholds the blocks of a report (a page's items) were mapped from the system and
// the top of the heap handed back when the old one went, so every selection faulted the next report's
// memory in again: 80 to 240 page faults a click, each 20 to 30 us on a virtual machine, which was as much
// as the report's building. These are the thresholds the allocator reaches by itself once it has freed a
// block of the largest size it adjusts for; the heap then keeps what a report frees for the next.
void KeepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// Told when another copy runs but did not take the object id handed to it (0: none).
std::string HandOverFailureText(unsigned id) {
    return std::string("Hangrel is already running but did not answer") +
           (id != 0 ? ", so the object could not be shown in it." : ".") +
           "\nThis copy of Hangrel ends. Try again once the running Hangrel responds, or close it and start "
           "Hangrel again.";
}

// Tells the count of deliberate waits when the main thread blocks in its event loop and when it takes up
// work again: at the first event it delivers. Qt's own "awake" comes after the events of that round on
// its GLib dispatcher, which would count their work as waiting.
class CEventLoopSleepWatcher : public QObject {
public:
    explicit CEventLoopSleepWatcher(QCoreApplication& application) {
        connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [] { deliberate_waits::Asleep(); }, Qt::DirectConnection);
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        deliberate_waits::Awake();
        return false;
    }
};

}  // namespace

CTarvikApp::CTarvikApp(std::string instanceName) : m_instanceName(std::move(instanceName)) {}

CTarvikApp::~CTarvikApp() {
    m_frame.reset();
    m_doc.reset();
}

std::string CTarvikApp::LibraryFailureText(const std::string& reason) {
    return reason.empty() ? "Could not load library!" : "Could not load library!\n" + reason;
}

std::string CTarvikApp::LibraryFailureReason(const std::string& libraryFolder) {
    if (libraryFolder.empty())
        return "No data folder is set for this installation (the setting \"DataPath\").";
    return CQODefDBReader::GetOpenErrorText();
}

std::unique_ptr<CPrintDocument> CTarvikApp::BuildReport(CTarvikDoc& doc) {
    SReportBuildOptions options;
    options.logo = ReportLogo();
    return BuildReportDocument(doc, options);
}

std::string CTarvikApp::DamagedSettingsText(CRegistry& registry) {
    std::string text;
    for (CRegistryFile* file : {&registry.Machine(), &registry.User()}) {
        if (!file->IsDamaged()) continue;
        text += "The settings file \"" + file->Path() + "\" " + file->Problem() + ".\n";
    }
    if (text.empty()) return text;
    return text + "Hangrel starts with its default settings and leaves the file as it is; settings changed "
                  "now are not saved.";
}

std::string CTarvikApp::SettingsNotSavedText(const CRegistryFile& userSettings) {
    return "Your settings could not be saved.\nThe settings file \"" + userSettings.Path() + "\" " +
           userSettings.Problem() + "; it keeps the settings it had.";
}

void CTarvikApp::ShowHelp(int contextId) {
    const std::string name = contextId >= 1 && contextId <= 14 ? kInstallationHelpFile : kHelpFileName;
    const std::string path = (std::filesystem::path(GetHelpFolder()) / name).string();
    std::error_code error;
    // Context ids cannot be handed to the desktop's viewer: the file opens at its start.
    if (std::filesystem::is_regular_file(path, error) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
        return;
    ShowMessage("Can not open help file:\n" + path);
}

bool CTarvikApp::InitInstance(const std::string& commandLine) {
    KeepFreedMemory();
    // The id goes into the hand-over word before the check, so the first copy selects its own as well.
    const unsigned id = ParseSelectObjectArgument(commandLine).value_or(0);
    m_instance = std::make_unique<CSingleInstance>(m_instanceName);
    if (m_handOverWindowMs) m_instance->SetHandOverWindow(*m_handOverWindowMs);
    switch (m_instance->Claim(id)) {
    case EClaim::kFirst:
        break;
    case EClaim::kHandedOver:
        m_handedOver = true;
        return false;
    case EClaim::kNoAnswer:
        // Started from the desktop, standard error is seen by no one.
        ShowMessage(HandOverFailureText(id));
        return false;
    }

    InitialiseLowerLayers();
    RegisterDrawingFactories();
    // Once a start, not in each package pass: it reads the whole temporary folder.
    RemoveLeftReleaseNotes();
    // Before any library is open every package found counts as newer.
    RunStartupLibraryUpgradePass(nullptr);

    // Shown from here until start-up ends, on every path.
    const auto splash = std::make_unique<CHTMHGRSplash>();
    if (const std::string damaged = DamagedSettingsText(CRegistry::Instance()); !damaged.empty()) {
        CMessageBoxDlg box(splash->Window());
        box.SetMessage(damaged);
        box.SetStyle(MessageBoxStyle::kIconWarning | MessageBoxStyle::kOk);
        box.exec();
    }
    // Without a data folder there is no library: never one of the working folder.
    const std::string libraryFolder = GetLibraryFolder();
    if (libraryFolder.empty() || !CQODefDBReader::OpenObjectLibrary(libraryFolder, GetLibraryKey())) {
        // Owned by the splash, so that the message stands in front of it.
        CMessageBoxDlg box(splash->Window());
        box.SetMessage(LibraryFailureText(LibraryFailureReason(libraryFolder)));
        box.SetStyle(MessageBoxStyle::kIconWarning | MessageBoxStyle::kOk);
        box.exec();
        return false;
    }
    splash->WaitForDisplay();
    RunStartupLibraryUpgradePass(splash->Window());

    CreateFrame();
    m_instance->SetActivation([this] {
        if (!m_frame) return;
        if (m_frame->isMinimized()) m_frame->showNormal();
        m_frame->raise();
        m_frame->activateWindow();
    });

    // The usage consent and session; the frame is hidden while the consent dialog is up.
    CQssUsageReportManager& usage = CQssUsageReportManager::GetInstance();
    usage.SetLibraryNumbers(CQODefDBReader::GetReleaseNumber(), 0);
    splash->ShowSplash(false);  // a window on top of everything would cover the consent dialog
    if (!usage.CheckConsent(m_frame.get())) return false;
    usage.BeginSession();
    return true;
}

void CTarvikApp::CreateFrame() {
    m_doc = std::make_unique<CTarvikDoc>();
    SLeftFormCommands commands;
    m_topBar = new CTopBar(*m_doc);
    m_leftForm = new CLeftForm(*m_doc, std::move(commands));
    m_frame = std::make_unique<CMainFrame>(*m_doc, m_leftForm, m_topBar);
    CTarvikView& view = m_frame->View();
    CMainFrame* frame = m_frame.get();
    CTopBar* bar = m_topBar;

    SLeftFormCommands wired;
    wired.print = [&view] {
        CountUsage("Print");
        PrintReport(view);
    };
    wired.printSetup = [&view] { PrinterSetup(view); };
    wired.createPdf = [&view] {
        CountUsage("PDF");
        ExportPdf(view);
    };
    wired.settings = [this, frame] {
        return RunSettingsDialog(*m_doc, frame, &CQssUsageReportManager::GetInstance());
    };
    wired.help = [] { ShowHelp(0); };
    wired.about = [frame] { RunAboutDialog(frame); };
    wired.support = [] {
        SRegValue value;
        if (ProductSettings().ReadMachineValue("SupportAddress", value) == 0 &&
            value.type == ERegType::String) {
            const QUrl url(QString::fromStdString(value.text));
            if (url.scheme() == "https" || url.scheme() == "http" || url.scheme() == "mailto") {
                QDesktopServices::openUrl(url);
                return;
            }
        }
        ShowMessage("No support address is configured for this installation.");
    };
    wired.exit = [frame] { frame->close(); };
    wired.hasReport = [&view] { return view.GetReportDocument() != nullptr; };
    wired.searchHasFocus = [bar] { return bar->SearchBoxHasFocus(); };
    m_leftForm->SetCommands(std::move(wired));

    // F1 of the frame and of the settings dialog open the program's help.
    frame->SetHelpHandler([](int context) { ShowHelp(context); });
    CSettingsDlg::SetHelpHandler([](int context) { ShowHelp(context); });
    view.SetReportBuilder(&CTarvikApp::BuildReport);
    bar->SetHistoryAction([this, frame] { RunObjectHistoryDialog(*m_doc, frame); });
    view.SetFocusKeeper([bar] { return bar->SearchBoxHasFocus(); });
    bar->SetViewLeftSource([frame] { return frame->ViewPaneScreenLeft(); });
    m_doc->SetTopBarRefresh([bar, frame] {
        bar->Refresh();
        frame->UpdateStatusPanes();
    });
    m_frame->resize(1280, 860);
    m_frame->show();
    m_leftForm->OnInitialUpdate();
    m_doc->UpdateAllViews(DocumentHint::kShownObjects);
}

int CTarvikApp::ExitInstance() {
    CQssUsageReportManager::GetInstance().EndSession();
    // The user's choices are written while the frame is still there to carry the message of a failure.
    if (m_doc && !m_doc->WriteSettings()) ShowMessage(SettingsNotSavedText(*m_doc->GetReportUserSettings()));
    m_frame.reset();
    m_doc.reset();  // stores the user's document values
    return 0;
}

int RunHangrel(int argc, char** argv) {
    QApplication application(argc, argv);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += std::string(i > 1 ? " " : "") + argv[i];
    // The start-up benchmark takes the start's deliberate waiting, counted from here, off its time.
    const bool quitAfterPaint = qEnvironmentVariableIsSet(kQuitAfterPaintVariable);
    std::optional<CEventLoopSleepWatcher> sleepWatcher;
    if (quitAfterPaint) {
        deliberate_waits::Enable();
        sleepWatcher.emplace(application);
    }
    CTarvikApp app;
    // A copy that gave up on a running copy that did not answer ended as much in failure as one without a
    // library, and a caller that starts the program must be able to tell it from a hand-over.
    if (!app.InitInstance(commandLine)) return app.HandedOver() ? 0 : kStartFailed;
    if (quitAfterPaint) {
        // Quits once the first preview page has been painted (or after 60 s, failing).
        QTimer::singleShot(60000, [] { QCoreApplication::exit(3); });
        // Says so on standard output first, with the seconds of deliberate waiting on the way, so that a
        // caller can time the start to the painted page without the exit.
        app.Frame()->View().SetFirstPaintAction([] {
            // Qt has set the user's locale for printf: the seconds are written with a point.
            char seconds[32];
            const auto end = std::to_chars(seconds, seconds + sizeof seconds,
                                           deliberate_waits::WaitedSeconds(), std::chars_format::fixed, 6)
                                 .ptr;
            std::fputs(("painted, waited " + std::string(seconds, end) + " s\n").c_str(), stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
