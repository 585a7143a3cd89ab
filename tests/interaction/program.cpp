#include "tests/interaction/program.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QSpontaneKeyEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/dialogs/message_box_dlg.h"
#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/frame/top_bar.h"
#include "app/startup/tarvik_app.h"
#include "platform/printengine/print_document.h"
#include "settings/product_registry.h"
#include "tests/support/temp_settings.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace fs = std::filesystem;

namespace {

// The settings of this test program: a data folder that holds the sample library.
const CPrivateSettingsEnvironment g_settings;

QtMessageHandler g_previousHandler = nullptr;

// QTest says so for every key a widget leaves to its parent, which most keys of the sweep are.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("event not accepted by receiving widget")) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

class CProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Offscreen unless a real X server is asked for (the platform named, or a display to use).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // No printer can be reached: a print the input starts can only go to a file.
        setenv("CUPS_SERVER", g_settings.Folder().Path("no-printing-system.socket").c_str(), 1);
        static int argc = 1;
        static char name[] = "test_interaction";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives until the program ends
        g_previousHandler = qInstallMessageHandler(QuietMessages);
        CProgramUnderTest::Get().Start();
    }
    void TearDown() override { CProgramUnderTest::Get().Stop(); }
};

[[maybe_unused]] ::testing::Environment* const kProgram =
    ::testing::AddGlobalTestEnvironment(new CProgramEnvironment);

std::string WindowText(QWidget& window) {
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(&window))
        return box->MessageEdit()->toPlainText().toStdString();
    return std::string();
}

}  // namespace

CProgramUnderTest& CProgramUnderTest::Get() {
    static CProgramUnderTest program;
    return program;
}

CMainFrame& CProgramUnderTest::Frame() { return *m_app->Frame(); }
CTarvikDoc& CProgramUnderTest::Doc() { return *m_app->Document(); }
CTopBar& CProgramUnderTest::Bar() { return *m_app->TopBar(); }
CLeftForm& CProgramUnderTest::Left() { return *m_app->LeftForm(); }
CTarvikView& CProgramUnderTest::View() { return m_app->Frame()->View(); }

void CProgramUnderTest::Start() {
    std::string error;
    const std::string data = g_settings.Folder().Path("data");
    ASSERT_TRUE(
        WriteSampleInstallation(HANGREL_SAMPLE_DESCRIPTION, data, g_settings.Folder().MachinePath(), error))
        << error;
    // An earlier start's answer to the usage question, so that no consent dialog stands in the way.
    ASSERT_TRUE(CQssUsageReportManager::GetInstance().WriteConsent(true));
    const std::string runtime = g_settings.Folder().Path("runtime");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    m_app = new CTarvikApp(kProgramInstanceName);
    ASSERT_TRUE(m_app->InitInstance(std::string()));
    // From here on: the splash is the start-up's own.
    auto* watchdog = new QTimer(qApp);
    QObject::connect(watchdog, &QTimer::timeout, [this] { Watch(); });
    watchdog->start(25);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
}

void CProgramUnderTest::Stop() {
    if (!m_app) return;
    m_app->ExitInstance();
    delete m_app;
    m_app = nullptr;
}

void CProgramUnderTest::Watch() {
    if (!m_closeWindows) return;
    const QWidget* frame = m_app ? m_app->Frame() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == frame || window->windowType() == Qt::ToolTip) continue;
        if (window->windowType() == Qt::Popup && !m_closePopups) continue;
        m_closed.push_back(
            {window->metaObject()->className(), window->windowTitle().toStdString(), WindowText(*window)});
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(QDialog::Rejected);
        else window->close();
    }
}

std::vector<SClosedWindow> CProgramUnderTest::TakeClosed() { return std::exchange(m_closed, {}); }

std::string CProgramUnderTest::Inconsistency() {
    CTarvikDoc& doc = Doc();
    std::ostringstream problem;
    if (const std::shared_ptr<const CPrintDocument> report = View().GetReportDocument()) {
        // The first entry starts on page 1, each later one after the one before.
        int after = 0;
        for (const SReportPageEntry& page : doc.GetPageList()) {
            const bool inOrder = after == 0 ? page.firstPage == 1 : page.firstPage > after;
            if (!inOrder || page.firstPage > report->GetPageCount())
                problem << "the page \"" << page.name << "\" starts on page " << page.firstPage << " of "
                        << report->GetPageCount() << "; ";
            after = page.firstPage;
        }
    }
    if (doc.GetShownCount() > CTarvikDoc::kMaxCompared)
        problem << doc.GetShownCount() << " objects shown, more than a comparison takes; ";
    const int tab = doc.IsFileTab() ? Tab::kFile : doc.IsCompareMode() ? Tab::kCompare : Tab::kOverview;
    if (Bar().Tabs().currentIndex() != tab)
        problem << "the tab bar shows tab " << Bar().Tabs().currentIndex() << ", the document " << tab
                << "; ";
    return problem.str();
}

void CProgramUnderTest::Activate() {
    CMainFrame& frame = Frame();
    // The window system's word on a pop-up shown and closed just now may still be on its way (offscreen,
    // the closed pop-up then becomes the active window).
    QApplication::processEvents();
    if (frame.isVisible() && frame.isActiveWindow()) return;
    frame.show();
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

void CProgramUnderTest::Bring(int tab, unsigned objectId) {
    Activate();
    CTarvikDoc& doc = Doc();
    QTabBar& tabs = Bar().Tabs();
    const auto choose = [&](int index) {
        tabs.setCurrentIndex(index);
        // The bar already showed the tab while the document was elsewhere: the tab bar says nothing.
        const int shown = doc.IsFileTab() ? Tab::kFile : doc.IsCompareMode() ? Tab::kCompare : Tab::kOverview;
        if (shown != index) doc.OnTabChanged(index);
    };
    choose(Tab::kCompare);
    while (doc.GetShownCount() > 0) doc.SelectObject(doc.GetShownObjectId(0), true);
    if (tab == Tab::kCompare) {
        if (objectId != 0) doc.SelectObject(objectId, true);
    } else {
        choose(Tab::kOverview);
        if (objectId != 0) doc.SelectObject(objectId, false);
        if (tab == Tab::kFile) choose(Tab::kFile);
    }
    // A pending report of the tree's selection must not change what was brought.
    CSelectObjectTreeCtrl& tree = Left().Tree();
    if (objectId == 0 || !tree.SelectObjectInTree(objectId)) tree.setCurrentIndex(QModelIndex());
    // The pointer was last over the view, not the tree (the help's context).
    doc.SetTreeActive(false);
    QApplication::processEvents();
}

void PointAt(QWidget* widget, QPoint at) {
    QTest::mouseMove(widget, at + QPoint(at.x() > 0 ? -1 : 1, 0));
    QTest::mouseMove(widget, at);
}

bool IsWindow(const SClosedWindow& window, const std::string& opens) {
    return !opens.empty() && (window.kind == opens || window.title == opens || window.text == opens);
}

std::string WindowOfButton(int command) {
    static const std::map<int, std::string> windows = {
        {LeftFormCommand::kPrint, "QPrintDialog"},
        {LeftFormCommand::kPrintSetup, "QPageSetupDialog"},
        {LeftFormCommand::kCreatePdf, "QFileDialog"},
        {LeftFormCommand::kSettings, "Settings"},
        {LeftFormCommand::kHelp,
         "Can not open help file:\n" + (std::filesystem::path(GetHelpFolder()) / "Hangrel.chm").string()},
        {LeftFormCommand::kAbout, "About Hangrel"},
        {LeftFormCommand::kSupport, "No support address is configured for this installation."},
    };
    const auto found = windows.find(command);
    return found == windows.end() ? std::string() : found->second;
}

void ExpectOnlyWhatTheInputOpens(const SSweptInput& input, const std::vector<SClosedWindow>& closed) {
    static const char* const kListBoxes[] = {"search box", "search edit", "view modes", "zoom",
                                             "compare fill"};
    static const std::string kButton = "button ";
    static const std::string kHelpMessage = "Can not open help file:";
    static const std::string kHistoryTitle = "Source / Revision information - ";
    for (const SClosedWindow& window : closed) {
        bool expected = false;
        if (input.helpKey) expected = window.text.rfind(kHelpMessage, 0) == 0;
        if (window.kind == "QComboBoxPrivateContainer")
            for (const char* box : kListBoxes) expected = expected || input.target == box;
        if (input.presses && input.target == "history")
            expected = expected || window.title.rfind(kHistoryTitle, 0) == 0;
        if (input.presses && input.target.rfind(kButton, 0) == 0)
            expected =
                expected || IsWindow(window, WindowOfButton(std::stoi(input.target.substr(kButton.size()))));
        EXPECT_TRUE(expected) << input.input << " in " << input.target << " opened " << window.kind << " \""
                              << window.title << "\" " << window.text;
    }
}

void Wheel(QWidget* widget, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}
