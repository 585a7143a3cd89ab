#pragma once
// Installation of library packages: zip files holding a new object library, its release notes and
// "ObjectLibrary.ini" (the oldest program version that reads it). One pass looks in the shared upgrade
// folder and then at the file the user copied to the clipboard, asks the user about a package newer than
// the installed library, and installs it.
//
// An installation replaces the program's only data, so it is all or nothing: the package is extracted
// into a fresh folder beside the library folder and the new library is opened from there; only then do
// the folders change places (one atomic exchange where the file system offers it, else two renames that
// the next start completes or undoes). Any failure leaves the old library folder as it was, and open.
// Start-up calls RunLibraryUpgradePass twice: before the library is opened and after.

#include <cstdint>
#include <string>

#include "settings/product_texts.h"

class QWidget;
class CRefusedPackages;
class CRegistryFile;

// Where a package was found, as passed to the questions and reports.
inline constexpr int kPackageFromClipboard = 0;
inline constexpr int kPackageFromSharedFolder = 1;
// "in the clip board", "on the shared network folder"; empty for any other source.
std::string PackageSourceText(int source);

inline constexpr char kLibraryIniFileName[] = "ObjectLibrary.ini";
inline constexpr char kReleaseNotesPattern[] = "LibraryRel*.*";
inline constexpr char kSharedPackageSuffix[] = ".libupg.zip";

// Answers of AskInstall.
inline constexpr int kInstallNow = 0;
inline constexpr int kInstallLater = 1;
inline constexpr int kShowReleaseNotes = 2;

// What the pass asks and tells.
class IQODefLibraryUpgrader {
public:
    virtual int PackageVersionFromName(const std::string& fileName) = 0;
    virtual std::string GetLibraryFolder() = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void ReportSameOrOlder(unsigned packageRelease, unsigned currentRelease) = 0;
    virtual void ReportLibraryTooOld(int source) = 0;
    virtual void ReportProgramTooOld(int source, std::uint32_t major, std::uint32_t minor) = 0;
    virtual void ReportZipFailed(const std::string& detail) = 0;
    virtual void ReportExtractFailed(const std::string& libraryFolder) = 0;
    virtual void ReportLoadFailed() = 0;
    virtual int AskInstall(int source, bool hasReleaseNotes, int packageRelease) = 0;
    // Shows the extracted release notes to the user (the desktop's handler for the file).
    virtual void OpenReleaseNotes(const std::string& path) = 0;
    // A package newer than the library that cannot be read (damaged, cut short, no ini): it is not
    // installed, and the user learns why nothing was offered.
    virtual void ReportPackageUnreadable(int source, const std::string& packagePath) = 0;
    // A package newer than the library that this computer cannot read, whole as it may be: the zip reader
    // is missing (`reason` names the system library, in the loader's words). It is not installed, nor
    // remembered as refused.
    virtual void ReportPackageReaderUnavailable(int source, const std::string& packagePath,
                                                const std::string& reason) = 0;
    // The release notes the user asked for cannot be shown (no notes page, damaged, past their bounds).
    virtual void ReportReleaseNotesUnreadable(int source, const std::string& packagePath) = 0;
    // The packages refused for what they hold, which are not offered again while unchanged.
    virtual CRefusedPackages& RefusedPackages() = 0;
    // A refused package could not be remembered in the user's settings (Problem() says why): it is offered
    // again at the next start.
    virtual void ReportSettingsNotSaved(const CRegistryFile& userSettings) = 0;

protected:
    ~IQODefLibraryUpgrader() = default;
};

// The library's part of an upgrader: the accepted releases and the library's file name.
class CQODefLibraryUpgrader : public IQODefLibraryUpgrader {
public:
    void SetProgress(int) override {}

    int GetMinimumRelease() const { return m_minimumRelease; }
    const std::string& GetLibraryFileName() const { return m_libraryFileName; }

protected:
    ~CQODefLibraryUpgrader() = default;

private:
    int m_minimumRelease = 1;
    std::string m_libraryFileName = kObjectLibraryFileName;
};

// The release a package name carries: the name (after the last "/" or "\") starts with "Hgr" in any
// case, two further characters, then "." and the release; 0 when it is not a package.
int ParseLibraryPackageName(const std::string& name);
// 1 when the program's product version is newer than (major, minor), 0 when equal, -1 when older.
int CompareProductVersion(const SFileVersionInfo& version, std::uint32_t major, std::uint32_t minor);

// The release of the open library, or, when none is open, that of the library file in the folder read
// from its header (0 when there is no readable library file).
int CurrentLibraryRelease(const std::string& libraryFolder);

// Removes what an interrupted installation left beside the library folder; when the library folder
// itself is missing and its retired copy is there, the copy is put back.
void RecoverLibraryInstallation(const std::string& libraryFolder);

// One pass: recovery of an interrupted installation, the shared folder, then the clipboard. (The release
// notes a killed program left are removed once a start, before the first pass: RemoveLeftReleaseNotes.)
void RunLibraryUpgradePass(IQODefLibraryUpgrader& upgrader, const SFileVersionInfo& version);
void ScanSharedUpgradeFolder(const std::string& folder, IQODefLibraryUpgrader& upgrader,
                             const SFileVersionInfo& version);
void CheckClipboardPackage(IQODefLibraryUpgrader& upgrader, const SFileVersionInfo& version);
// True only when the package was found not newer than the installed library (the caller reports it);
// false in every other case, success included.
bool InstallLibraryPackage(const std::string& packagePath, const SFileVersionInfo& version, int source,
                           int release, IQODefLibraryUpgrader& upgrader);

// The first file of the clipboard's file list (its local URIs); empty when it holds none.
std::string GetClipboardFileName();
