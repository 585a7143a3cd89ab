#pragma once
// The program: start-up in a fixed order (hand an object to a running copy, install waiting library
// packages, open the library, install again, make the document with its frame and views), the main loop,
// and exit. Also the help that every help command uses.

#include <memory>
#include <optional>
#include <string>

class CLeftForm;
class CMainFrame;
class CPrintDocument;
class CRegistry;
class CRegistryFile;
class CSingleInstance;
class CTarvikDoc;
class CTopBar;
class QWidget;

class CTarvikApp {
public:
    // `instanceName` tells running copies apart (tools that drive the program use a name of their own).
    explicit CTarvikApp(std::string instanceName = "hangrel");
    ~CTarvikApp();

    // False ends the program before its main loop (another copy runs, or the library cannot be opened).
    bool InitInstance(const std::string& commandLine);
    // After InitInstance answered false: whether the running copy took this copy's object (or came to the
    // front), the one such end that is not a failure.
    bool HandedOver() const { return m_handedOver; }
    // For tests: how long a later copy asks a running copy that does not answer (the program keeps the
    // single copy's own window). Set before InitInstance.
    void SetHandOverWindow(int milliseconds) { m_handOverWindowMs = milliseconds; }
    int ExitInstance();

    CTarvikDoc* Document() const { return m_doc.get(); }
    CMainFrame* Frame() const { return m_frame.get(); }
    CLeftForm* LeftForm() const { return m_leftForm; }
    CTopBar* TopBar() const { return m_topBar; }

    // Opens the help file (installation help for ids 1 to 14) with the desktop's handler; tells the user
    // the full path when the file is not there.
    static void ShowHelp(int contextId);
    // The text shown when the library cannot be opened, with the reason when it is known.
    static std::string LibraryFailureText(const std::string& reason);
    // Why the library in the folder did not open: the reader's reason, or, with no folder (no data folder
    // set), that.
    static std::string LibraryFailureReason(const std::string& libraryFolder);
    // The text shown at start-up when a settings file cannot be read (the program then runs on its
    // defaults and never writes over the file); empty when both files read.
    static std::string DamagedSettingsText(CRegistry& registry);
    // The text shown at exit when the user's settings could not be written.
    static std::string SettingsNotSavedText(const CRegistryFile& userSettings);
    // The report document that the view shows, prints and exports: the document's pages, each with the
    // product logo of the program's resources in its footer.
    static std::unique_ptr<CPrintDocument> BuildReport(CTarvikDoc& doc);

private:
    void CreateFrame();

    std::string m_instanceName;
    std::optional<int> m_handOverWindowMs;
    bool m_handedOver = false;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CTarvikDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    CLeftForm* m_leftForm = nullptr;
    CTopBar* m_topBar = nullptr;
};

// The whole program: a Qt application, start-up, the main loop and exit. The exit code of the program: the
// main loop's (0), 0 as well for a copy that handed over to the running copy, and kStartFailed for every
// other start that ended before the main loop.
inline constexpr int kStartFailed = 1;
int RunHangrel(int argc, char** argv);
