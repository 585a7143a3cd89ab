/*
 * The program's upgrader answers the pass's questions and reports by building English texts and
 * showing each one in a message box. It shows the progress of an installation in a small dialog.
 * RunPass creates that dialog before the pass and destroys it after, so SetProgress shows anything
 * only during a pass, and the dialog stays hidden until the pass first reports progress. Refused
 * packages come from the program-wide list kept over the user's settings, and start-up enters
 * through RunStartupLibraryUpgradePass.
 */
#include "app/libupgrade/library_upgrader.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/dialogs/message_box_dlg.h"
#include "app/libupgrade/refused_packages.h"
#include "app/startup/tarvik_app.h"
#include "settings/product_registry.h"

namespace {

// Formats printf-style through QString::asprintf, so each value must match its conversion;
// Format("3.%03u", 7u) gives "3.007".
std::string Format(const char* format, auto... values) {
    return QString::asprintf(format, values...).toStdString();
}

// Every report goes through here: a message box with the text alone, the other arguments empty and
// no parent given.
void Report(const std::string& text) { MessageBoxDlgShow(text, std::string(), std::string(), nullptr); }

}  // namespace

CLibInstDlg::CLibInstDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_bar(new QProgressBar(this)) {
    setWindowTitle("Installing new library, please wait...");
    // The range matches the percentages SetProgress passes on, 0 to 100.
    m_bar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    setMinimumWidth(320);
}

CLibraryUpgrader::CLibraryUpgrader(QWidget* parent) : m_parent(parent) {}

CLibraryUpgrader::~CLibraryUpgrader() = default;

int CLibraryUpgrader::PackageVersionFromName(const std::string& fileName) {
    return ParseLibraryPackageName(fileName);
}

std::string CLibraryUpgrader::GetLibraryFolder() { return ::GetLibraryFolder(); }

void CLibraryUpgrader::SetProgress(int percent) {
    // Outside RunPass there is no dialog, so progress is silently ignored.
    if (!m_progress) return;
    m_progress->show();
    m_progress->ProgressBar()->setValue(percent);
    // The installation runs on this thread, so pending events are handled here; without this the
    // dialog would not appear or repaint until the pass ends.
    QCoreApplication::processEvents();
}

std::string CLibraryUpgrader::SameOrOlderText(unsigned packageRelease, unsigned currentRelease) {
    // The release is padded to three digits: package 42 against installed 57 reads "(3.042)" and
    // "(3.057)".
    return Format("The library upgrade version (3.%03u) is the same or older as the currently installed "
                  "(3.%03u)\nIt will not be installed.",
                  packageRelease, currentRelease);
}

// With the default minimum release of 1 the text asks for version 3.001.
std::string CLibraryUpgrader::LibraryTooOldText(int source, int minimumRelease) {
    return "The library found " + PackageSourceText(source) +
           " is not compatible with this Hangrel version.\n" +
           Format("This program requires Library version 3.%03d or later.", minimumRelease);
}

std::string CLibraryUpgrader::ProgramTooOldText(int source, std::uint32_t major, std::uint32_t minor) {
    return "The library found " + PackageSourceText(source) +
           " is not compatible with this Hangrel version.\n" + "It requires Hangrel version " +
           FormatVersion(major, minor) + " or later.";
}

std::string CLibraryUpgrader::ZipFailedText(const std::string& detail) {
    return "Could not create upgrade zip\n" + detail;
}

std::string CLibraryUpgrader::ExtractFailedText(const std::string& libraryFolder) {
    return "An error occurred when extracting the library package to '" + libraryFolder + "'";
}

std::string CLibraryUpgrader::LoadFailedText() {
    return "An error occurred when loading the new library files";
}

std::string CLibraryUpgrader::PackageUnreadableText(int source, const std::string& packagePath) {
    return "The library package \"" + packagePath + "\" found " + PackageSourceText(source) +
           " cannot be read: it is damaged or holds no library.\nIt will not be installed.";
}

std::string CLibraryUpgrader::PackageReaderUnavailableText(int source, const std::string& packagePath,
                                                           const std::string& reason) {
    return "The library package \"" + packagePath + "\" found " + PackageSourceText(source) +
           " cannot be read on this computer.\n" + reason +
           ".\nThe package itself may be whole. It is not installed now, and is looked at again when a later "
           "start finds it.";
}

std::string CLibraryUpgrader::ReleaseNotesUnreadableText(int source, const std::string& packagePath) {
    return "The release notes of the library package \"" + packagePath + "\" found " +
           PackageSourceText(source) + " cannot be shown: they are missing, damaged or larger than allowed.";
}

std::string CLibraryUpgrader::AskInstallText(int source, int packageRelease) {
    return Format("Library version 3.%03d was found ", packageRelease) + PackageSourceText(source);
}

void CLibraryUpgrader::ReportSameOrOlder(unsigned packageRelease, unsigned currentRelease) {
    Report(SameOrOlderText(packageRelease, currentRelease));
}

void CLibraryUpgrader::ReportLibraryTooOld(int source) {
    Report(LibraryTooOldText(source, GetMinimumRelease()));
}

void CLibraryUpgrader::ReportProgramTooOld(int source, std::uint32_t major, std::uint32_t minor) {
    Report(ProgramTooOldText(source, major, minor));
}

void CLibraryUpgrader::ReportZipFailed(const std::string& detail) { Report(ZipFailedText(detail)); }

void CLibraryUpgrader::ReportExtractFailed(const std::string& libraryFolder) {
    Report(ExtractFailedText(libraryFolder));
}

void CLibraryUpgrader::ReportLoadFailed() { Report(LoadFailedText()); }

void CLibraryUpgrader::ReportPackageUnreadable(int source, const std::string& packagePath) {
    Report(PackageUnreadableText(source, packagePath));
}

void CLibraryUpgrader::ReportPackageReaderUnavailable(int source, const std::string& packagePath,
                                                      const std::string& reason) {
    Report(PackageReaderUnavailableText(source, packagePath, reason));
}

void CLibraryUpgrader::ReportReleaseNotesUnreadable(int source, const std::string& packagePath) {
    Report(ReleaseNotesUnreadableText(source, packagePath));
}

CRefusedPackages& CLibraryUpgrader::RefusedPackages() { return ProgramRefusedPackages(); }

void CLibraryUpgrader::ReportSettingsNotSaved(const CRegistryFile& userSettings) {
    Report(CTarvikApp::SettingsNotSavedText(userSettings));
}

int CLibraryUpgrader::AskInstall(int source, bool hasReleaseNotes, int packageRelease) {
    const std::string text = AskInstallText(source, packageRelease);
    // The answer is returned unchanged, so the three buttons must stay in the order of
    // kInstallNow, kInstallLater and kShowReleaseNotes.
    if (hasReleaseNotes) {
        // Esc is the answer that changes nothing: as Cancel it opened the notes and asked again.
        return MessageBoxDlgAskYesNoCancel(text, "Install now", "Install later", "Show release notes",
                                           std::string(), "New Object Library", nullptr, kInstallLater);
    }
    // Without release notes only two buttons are shown; only the first (0) means install now, and
    // any other answer, Esc included, means later.
    return MessageBoxDlgAskOkCancel(text, "Install now", "Install later", std::string(), "New Object Library",
                                    nullptr) == 0
               ? kInstallNow
               : kInstallLater;
}

void CLibraryUpgrader::OpenReleaseNotes(const std::string& path) {
    // The path is turned into a local file URL so that the desktop opens the notes with whatever
    // handles their type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void CLibraryUpgrader::RunPass(const SFileVersionInfo& version) {
    // Each pass gets a fresh dialog parented to the given widget; start-up runs two passes, and
    // the reset below closes each dialog before RunPass returns.
    m_progress = std::make_unique<CLibInstDlg>(m_parent);
    RunLibraryUpgradePass(*this, version);
    m_progress.reset();
}

void RunStartupLibraryUpgradePass(QWidget* parent) {
    // A default-constructed version info is what the pass compares packages against as the
    // program's own version.
    const SFileVersionInfo version;
    CLibraryUpgrader upgrader(parent);
    upgrader.RunPass(version);
}
