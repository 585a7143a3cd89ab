#pragma once
// The program's library upgrader: it asks and reports through the message box and shows the progress of
// an installation in a small dialog.

#include <QDialog>

#include <memory>

#include "app/libupgrade/library_upgrade.h"

class QProgressBar;

// "Installing new library, please wait...": no buttons, one progress bar from 0 to 100.
class CLibInstDlg : public QDialog {
public:
    explicit CLibInstDlg(QWidget* parent);
    QProgressBar* ProgressBar() const { return m_bar; }

private:
    QProgressBar* m_bar;
};

class CLibraryUpgrader : public CQODefLibraryUpgrader {
public:
    explicit CLibraryUpgrader(QWidget* parent);
    ~CLibraryUpgrader();

    int PackageVersionFromName(const std::string& fileName) override;
    std::string GetLibraryFolder() override;
    // Shows the progress dialog at the first call.
    void SetProgress(int percent) override;
    void ReportSameOrOlder(unsigned packageRelease, unsigned currentRelease) override;
    void ReportLibraryTooOld(int source) override;
    void ReportProgramTooOld(int source, std::uint32_t major, std::uint32_t minor) override;
    void ReportZipFailed(const std::string& detail) override;
    void ReportExtractFailed(const std::string& libraryFolder) override;
    void ReportLoadFailed() override;
    int AskInstall(int source, bool hasReleaseNotes, int packageRelease) override;
    void OpenReleaseNotes(const std::string& path) override;
    void ReportPackageUnreadable(int source, const std::string& packagePath) override;
    void ReportPackageReaderUnavailable(int source, const std::string& packagePath,
                                        const std::string& reason) override;
    void ReportReleaseNotesUnreadable(int source, const std::string& packagePath) override;
    // The program's, over the user's settings, for the whole run.
    CRefusedPackages& RefusedPackages() override;
    // The program's message of settings that could not be saved.
    void ReportSettingsNotSaved(const CRegistryFile& userSettings) override;

    // The texts the reports and the question show.
    static std::string SameOrOlderText(unsigned packageRelease, unsigned currentRelease);
    static std::string LibraryTooOldText(int source, int minimumRelease);
    static std::string ProgramTooOldText(int source, std::uint32_t major, std::uint32_t minor);
    static std::string ZipFailedText(const std::string& detail);
    static std::string ExtractFailedText(const std::string& libraryFolder);
    static std::string LoadFailedText();
    static std::string PackageUnreadableText(int source, const std::string& packagePath);
    static std::string PackageReaderUnavailableText(int source, const std::string& packagePath,
                                                    const std::string& reason);
    static std::string ReleaseNotesUnreadableText(int source, const std::string& packagePath);
    static std::string AskInstallText(int source, int packageRelease);

    // One pass with a progress dialog that lives as long as the pass.
    void RunPass(const SFileVersionInfo& version);

private:
    QWidget* m_parent;
    std::unique_ptr<CLibInstDlg> m_progress;
};

// What start-up calls, before the library is opened and again after it: one pass of the program's own
// upgrader, over the program's version.
void RunStartupLibraryUpgradePass(QWidget* parent);
