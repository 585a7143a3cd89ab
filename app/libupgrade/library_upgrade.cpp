#include "app/libupgrade/library_upgrade.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/libupgrade/refused_packages.h"
#include "app/libupgrade/release_notes.h"
#include "app/libupgrade/zip_package.h"
#include "archive/file_io.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "library/sqlite_access.h"
#include "settings/product_registry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinimumLibraryRelease = 1;
constexpr std::size_t kMaxIniBytes = 64 * 1024;
constexpr char kStagingTag[] = ".install-";
constexpr char kRetiredTag[] = ".retired-";

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A key of an ini text as an unsigned number (leading digits; 0 when missing or not a number). A number
// beyond 32 bits stops at the largest, so that an overlong requirement never reads as a small one.
std::uint32_t ReadIniUInt(const std::string& text, const std::string& section, const std::string& key) {
    bool inSection = false;
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inSection = EqualsNoCase(Trim(line.substr(1, line.size() - 2)), section);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos || !EqualsNoCase(Trim(line.substr(0, equals)), key))
            continue;
        const std::string value = Trim(line.substr(equals + 1));
        std::uint64_t number = 0;
        const auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        (void)end2;
        if (error == std::errc::result_out_of_range || number > UINT32_MAX) return UINT32_MAX;
        return error == std::errc() ? static_cast<std::uint32_t>(number) : 0;
    }
    return 0;
}

// The library folder as a path without a trailing separator.
fs::path FolderPath(const std::string& folder) {
    fs::path path = fs::path(folder).lexically_normal();
    if (path.filename().empty()) path = path.parent_path();
    return path;
}

// The library folder with its links followed: the staging folder must lie beside the real folder, so
// that the exchange replaces the folder and not a link to it (the link became a folder of its own, and
// the linked folder's other files were lost). A last link whose folder is missing (a crash between the
// two renames) still gives where it points, so that the recovery finds the retired folder there.
fs::path RealFolderPath(const std::string& folder) {
    fs::path path = FolderPath(folder);
    std::error_code ec;
    for (int links = 0; links < 40; ++links) {
        const fs::path parent = fs::canonical(path.parent_path(), ec);
        if (ec) return path;
        path = parent / path.filename();
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec || target.empty()) return path;
        fs::path next = target.is_absolute() ? target : parent / target;
        // "x/" names the folder x; "." and ".." are resolved where they stand.
        while (next.has_relative_path() && next.filename().empty()) next = next.parent_path();
        if (next.filename() == "." || next.filename() == ".." || !next.has_relative_path()) {
            next = fs::canonical(next, ec);
            if (ec) return path;
        }
        path = next;
    }
    return path;
}

// Gives an owner and a group where the process may: a process that is not root keeps its own user but
// may still give a group it belongs to.
void GiveOwner(const fs::path& path, uid_t owner, gid_t group) {
    if (::lchown(path.c_str(), owner, group) != 0)
        (void)::lchown(path.c_str(), static_cast<uid_t>(-1), group);
}

// What the package brought into the staged folder gets the old library folder's access: a file that
// replaces a regular file of the old folder takes that file's mode, owner and group (a library readable
// by all in a folder that others may only pass through, 0711, stays readable by all), but never its
// set-user-id, set-group-id or sticky bit, which belonged to the old content: a root-owned set-user-id
// file replaced by a package's file of that name ran the package's content as root. Anything else takes
// the folder's mode (files without the execute and special bits) and its owner and group.
bool GiveFolderAccess(const fs::path& staging, const fs::path& library, const struct stat& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(staging, ec), end; it != end; it.increment(ec)) {
        if (ec) return false;
        const fs::file_status status = it->symlink_status(ec);
        if (ec) return false;
        struct stat replaced {};
        const fs::path old = library / it->path().lexically_relative(staging);
        if (fs::is_regular_file(status) && ::lstat(old.c_str(), &replaced) == 0 &&
            S_ISREG(replaced.st_mode)) {
            GiveOwner(it->path(), replaced.st_uid, replaced.st_gid);
            if (::chmod(it->path().c_str(), replaced.st_mode & 0777) != 0) return false;
            continue;
        }
        GiveOwner(it->path(), folder.st_uid, folder.st_gid);
        const mode_t mode = fs::is_directory(status) ? folder.st_mode & 07777 : folder.st_mode & 0666;
        if (::chmod(it->path().c_str(), mode) != 0) return false;
    }
    return !ec;
}

// A copy of a regular file of the old library folder, with its mode, owner and group. The source is
// opened without waiting, and only as a regular file, in case it changed since it was looked at.
bool CopyOldFile(const fs::path& from, const fs::path& to) {
    const CFileDescriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    CFileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0) return false;
    std::vector<char> buffer(1 << 16);
    while (true) {
        const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!WriteAllBytes(out.Get(), buffer.data(), static_cast<std::size_t>(n))) return false;
    }
    // A copy that cannot keep its owner (or its group) loses the set-user-id (set-group-id) bit: kept, it
    // would run with the rights of whoever installed, for everyone allowed to run it.
    mode_t mode = info.st_mode & 07777;
    if (::fchown(out.Get(), info.st_uid, info.st_gid) != 0) {
        mode &= ~static_cast<mode_t>(S_ISUID);
        if (::fchown(out.Get(), static_cast<uid_t>(-1), info.st_gid) != 0)
            mode &= ~static_cast<mode_t>(S_ISGID);
    }
    return ::fchmod(out.Get(), mode) == 0 && out.Close();
}

// Copies what the old library folder holds and the package does not bring, as extracting over the folder
// would have kept it, each with its own access. What is neither a regular file nor a folder (a pipe, a
// socket, a device, a link) is passed over with its reason on standard error, the one place an
// installation that succeeds can tell it: copying a pipe waits for a writer and made every installation
// fail, and a link may point anywhere.
bool CopyOldEntries(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; it != end; it.increment(ec)) {
        if (ec) return false;
        const fs::path source = it->path();
        const fs::path target = to / source.filename();
        struct stat info {
        }, existing{};
        if (::lstat(source.c_str(), &info) != 0) return false;
        const bool exists = ::lstat(target.c_str(), &existing) == 0;
        if (S_ISDIR(info.st_mode)) {
            if (exists && !S_ISDIR(existing.st_mode)) continue;  // the package's file in its place stays
            if (!exists && ::mkdir(target.c_str(), 0700) != 0) return false;
            if (!CopyOldEntries(source, target)) return false;
            if (!exists) {
                GiveOwner(target, info.st_uid, info.st_gid);
                if (::chmod(target.c_str(), info.st_mode & 07777) != 0) return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            if (!exists && !CopyOldFile(source, target)) return false;
        } else {
            std::fprintf(stderr,
                         "hangrel: \"%s\" in the library folder is not a regular file or folder; the new "
                         "library does not keep it\n",
                         source.c_str());
        }
    }
    return !ec;
}

// The release in the header of the library file in the folder, 0 when there is no readable one.
int InstalledFileRelease(const fs::path& folder) {
    return CQODefDBReader::ReadFileRelease((folder / kObjectLibraryFileName).string(), GetLibraryKey());
}

// Whether a library failed to open for what its file holds, not for where it lies or what this process
// lacked (a missing file, no memory).
bool IsRefusedContent(EQODefOpenError error) {
    return error == EQODefOpenError::WrongKey || error == EQODefOpenError::NotADatabase ||
           error == EQODefOpenError::MissingTables || error == EQODefOpenError::RefusedContent;
}

bool OpenLibraryIn(const fs::path& folder) {
    return CQODefDBReader::OpenObjectLibrary(folder.string(), GetLibraryKey());
}

bool IsLibraryOpen() { return GlobalSQLite().IsOpen() && CQODefDBReader::GetReleaseNumber() > 0; }

// The entries of a folder; the range-for form of the iterator would throw on an error half-way (a
// shared folder on the network may go away while it is listed).
std::vector<fs::directory_entry> ListFolder(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    return entries;
}

// A new folder beside the library folder, named after it with the tag: ".QOD.install-XXXXXX".
std::string MakeSiblingFolder(const fs::path& library, const char* tag) {
    std::string name =
        (library.parent_path() / ("." + library.filename().string() + tag + "XXXXXX")).string();
    return mkdtemp(name.data()) ? name : std::string();
}

// Flushes every file and folder of a staged library to disk, so that once the old folder is removed
// after the exchange, a power cut cannot leave the new one with files missing or empty (the extraction
// flushed its files, the copies of the old folder's other files were not).
bool SyncFolderTree(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) return false;
        const fs::file_status status = it->symlink_status(ec);
        if (ec) return false;
        if (fs::is_directory(status)) {
            if (!SyncFolder(it->path().string())) return false;
        } else if (fs::is_regular_file(status)) {
            const CFileDescriptor file(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (file.Get() < 0 || ::fsync(file.Get()) != 0) return false;
        }
    }
    return !ec && SyncFolder(folder.string());
}

// Puts the staged folder in the library folder's place. Afterwards the old library is at the returned
// path; an empty path when nothing moved. The names are flushed before the caller removes the old
// folder: without that a power cut could keep the removal and lose the exchange. A flush that fails
// after the renames succeeded changes nothing: at worst a crash leaves the folders as the start-up
// recovery finds and mends them.
std::string ExchangeFolders(const fs::path& library, const std::string& staging) {
    const std::string parent = library.parent_path().string();
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, library.c_str(), RENAME_EXCHANGE) == 0) {
        (void)SyncFolder(parent);
        return staging;
    }
    // Without an atomic exchange: retire the old folder, then move the new one in. A crash in between
    // leaves no library folder, and the next start puts the retired one back.
    const std::string retired = MakeSiblingFolder(library, kRetiredTag);
    if (retired.empty()) return std::string();
    if (::rename(library.c_str(), retired.c_str()) != 0) {
        ::rmdir(retired.c_str());
        return std::string();
    }
    if (::rename(staging.c_str(), library.c_str()) != 0) {
        ::rename(retired.c_str(), library.c_str());
        return std::string();
    }
    (void)SyncFolder(parent);
    return retired;
}

// Shows the wait cursor from the start of a package's checks until the question.
class CWaitCursor {
public:
    CWaitCursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_shown = true;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    ~CWaitCursor() { End(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void End() {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

// Remembers a package refused for what it holds as it was opened, not as the path names it now: a good
// package put in its place meanwhile was never read. False when the user's settings refused to keep it;
// the caller tells that after what it tells of the package.
bool RememberRefused(IQODefLibraryUpgrader& upgrader, const std::string& packagePath,
                     const CZipPackage& zip) {
    return !zip.OpenedFile() || upgrader.RefusedPackages().Remember(packagePath, *zip.OpenedFile());
}

void TellNotRemembered(IQODefLibraryUpgrader& upgrader) {
    if (const CRegistryFile* settings = upgrader.RefusedPackages().Settings())
        upgrader.ReportSettingsNotSaved(*settings);
}

// Extracts, checks and puts the package in place of the library folder; reports what fails.
void InstallPackageFiles(CZipPackage& zip, const std::string& packagePath, int source, int release,
                         IQODefLibraryUpgrader& upgrader) {
    const std::string folderText = upgrader.GetLibraryFolder();
    const fs::path configured = FolderPath(folderText);   // as the library is opened
    const fs::path library = RealFolderPath(folderText);  // what changes places
    const std::string staging = MakeSiblingFolder(library, kStagingTag);
    const auto extractFailed = [&] {
        std::error_code ec;
        if (!staging.empty()) fs::remove_all(staging, ec);
        upgrader.ReportExtractFailed(folderText);
    };
    if (staging.empty()) return extractFailed();
    if (!zip.ExtractAll(staging, [&](int percent) { upgrader.SetProgress(percent); })) {
        // An entry that may not be written is the package's fault, a full disk is not.
        const bool kept = !zip.FailedOnContent() || RememberRefused(upgrader, packagePath, zip);
        extractFailed();
        if (!kept) TellNotRemembered(upgrader);
        return;
    }
    // The staged folder takes the old folder's place, so it takes its access too: made private by
    // mkdtemp, it left every other user of a machine-wide library without one. It is opened last, once
    // everything is in it.
    struct stat folder {};
    if (::lstat(library.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
        if (!GiveFolderAccess(staging, library, folder) || !CopyOldEntries(library, staging))
            return extractFailed();
        GiveOwner(staging, folder.st_uid, folder.st_gid);
        if (::chmod(staging.c_str(), folder.st_mode & 07777) != 0) return extractFailed();
    }
    if (!SyncFolderTree(staging)) return extractFailed();
    // The new library must open before anything of the old one moves, and be what the package's name
    // promised: that release, and newer than the installed one. Trusting the name installed an older
    // library, and offered it again at every start. The installed release is the file's as it is now, not
    // the open library's: another copy of the program may have installed a newer one while the user was
    // asked, and it must not be replaced by this older one.
    const int installed = InstalledFileRelease(library);
    const bool wasOpen = IsLibraryOpen();
    CQODefDBReader::CloseLibrary();
    std::string rejected = staging;  // where the new files are when they are not installed
    std::string old;
    int staged = 0;
    bool refused = false;  // for what the package holds
    if (OpenLibraryIn(staging)) {
        staged = CQODefDBReader::GetReleaseNumber();
        CQODefDBReader::CloseLibrary();
        refused = staged != release;
        if (staged == release && staged > installed) {
            old = ExchangeFolders(library, staging);
            if (!old.empty()) rejected.clear();
        }
    } else {
        refused = IsRefusedContent(CQODefDBReader::GetOpenError());
    }
    if (!old.empty() && !OpenLibraryIn(configured)) {
        // The new files do not open in their place: the old ones go back.
        CQODefDBReader::CloseLibrary();
        rejected = ExchangeFolders(library, old);
        old.clear();
    }
    FlushObjectCaches();
    if (old.empty()) {
        std::error_code ec;
        if (!rejected.empty()) fs::remove_all(rejected, ec);
        if (wasOpen) OpenLibraryIn(configured);
        const bool kept = !refused || RememberRefused(upgrader, packagePath, zip);
        if (staged != 0 && staged != release) {
            upgrader.ReportPackageUnreadable(source, packagePath);
        } else if (staged != 0 && staged <= installed) {
            upgrader.ReportSameOrOlder(static_cast<unsigned>(staged), static_cast<unsigned>(installed));
        } else {
            upgrader.ReportLoadFailed();
        }
        if (!kept) TellNotRemembered(upgrader);
        return;
    }
    std::error_code ec;
    fs::remove_all(old, ec);
}

}  // namespace

std::string PackageSourceText(int source) {
    switch (source) {
    case kPackageFromClipboard:
        return "in the clip board";
    case kPackageFromSharedFolder:
        return "on the shared network folder";
    default:
        return std::string();
    }
}

int ParseLibraryPackageName(const std::string& name) {
    std::size_t slash = name.rfind('\\');
    if (slash == std::string::npos) slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (file.size() < 6 || !EqualsNoCase(file.substr(0, 3), "hgr")) return 0;
    // From the sixth character: ".", the release, and the rest unchecked.
    const char* begin = file.data() + 5;
    const char* end = file.data() + file.size();
    if (*begin != '.') return 0;
    ++begin;
    int release = 0;
    if (begin != end && *begin == '+') ++begin;  // as a scanf conversion would take it
    const auto [next, error] = std::from_chars(begin, end, release);
    (void)next;
    return error == std::errc() ? release : 0;
}

int CompareProductVersion(const SFileVersionInfo& version, std::uint32_t major, std::uint32_t minor) {
    const std::uint32_t high = version.fixedInfo ? version.fixedInfo->productVersionMS : 0;
    const std::uint32_t low = version.fixedInfo ? version.fixedInfo->productVersionLS : 0;
    if (high != major) return high > major ? 1 : -1;
    if (low != minor) return low > minor ? 1 : -1;
    return 0;
}

int CurrentLibraryRelease(const std::string& libraryFolder) {
    if (IsLibraryOpen()) return CQODefDBReader::GetReleaseNumber();
    if (libraryFolder.empty()) return 0;
    return InstalledFileRelease(FolderPath(libraryFolder));
}

void RecoverLibraryInstallation(const std::string& libraryFolder) {
    if (libraryFolder.empty()) return;
    const fs::path library = RealFolderPath(libraryFolder);
    const std::string staging = "." + library.filename().string() + kStagingTag;
    const std::string retired = "." + library.filename().string() + kRetiredTag;
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : ListFolder(library.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, staging.size(), staging) == 0) leftovers.push_back(entry.path());
        // A retired folder is the old library: first in line when the library folder is missing.
        if (name.compare(0, retired.size(), retired) == 0) leftovers.insert(leftovers.begin(), entry.path());
    }
    for (const fs::path& leftover : leftovers) {
        const bool isRetired = leftover.filename().string().compare(0, retired.size(), retired) == 0;
        if (isRetired && !fs::exists(library, ec) && ::rename(leftover.c_str(), library.c_str()) == 0)
            continue;
        fs::remove_all(leftover, ec);
    }
}

bool InstallLibraryPackage(const std::string& packagePath, const SFileVersionInfo& version, int source,
                           int release, IQODefLibraryUpgrader& upgrader) {
    // Without a library folder (no data folder set) there is nowhere to install: never the working folder.
    if (upgrader.GetLibraryFolder().empty()) return false;
    CWaitCursor wait;
    CZipPackage zip;
    int accepted = 0;
    // A package that would have been offered but cannot be read is told: silence would leave the user
    // (or whoever put it on the shared folder) waiting for a library that never comes. Told once: one
    // refused for what it holds is remembered, and not read or offered again while it is unchanged; any
    // other is told once per run, though both passes of the start look at it.
    const auto opened = [&] { return zip.OpenedFile() ? &*zip.OpenedFile() : nullptr; };
    const auto unreadable = [&](bool refused) {
        wait.End();
        const bool kept = !refused || RememberRefused(upgrader, packagePath, zip);
        if (upgrader.RefusedPackages().FirstTelling(packagePath, opened()))
            upgrader.ReportPackageUnreadable(source, packagePath);
        if (!kept) TellNotRemembered(upgrader);
        return false;
    };
    // Without its zip reader this computer reads no package, whole or not: told as damaged, a good package
    // would be deleted by the user told so. The reason goes on standard error too, for whoever looks after
    // the machine's libraries.
    const auto readerUnavailable = [&] {
        wait.End();
        if (upgrader.RefusedPackages().FirstTelling(packagePath, opened())) {
            std::fprintf(stderr, "hangrel: the library package \"%s\" cannot be read on this computer: %s\n",
                         packagePath.c_str(), zip.ReaderProblem().c_str());
            upgrader.ReportPackageReaderUnavailable(source, packagePath, zip.ReaderProblem());
        }
        return false;
    };
    if (release > CurrentLibraryRelease(upgrader.GetLibraryFolder())) {
        // The user who copies it to the clipboard again is told again, but nothing of it is read.
        if (upgrader.RefusedPackages().IsRefused(packagePath))
            return source == kPackageFromClipboard ? unreadable(false) : false;
        if (!zip.Open(packagePath))
            return zip.ReaderProblem().empty() ? unreadable(zip.FailedOnContent()) : readerUnavailable();
        accepted = release;
    } else if (release > 0) {
        return true;
    }
    if (zip.NumEntries() <= 0) return accepted > 0 ? unreadable(true) : false;
    if (accepted < kMinimumLibraryRelease) {
        wait.End();
        upgrader.ReportLibraryTooOld(source);
        return false;
    }
    // The ini is read into memory within its bound: extracted whole first, a small package could write
    // gigabytes at every start before anything was asked.
    std::string ini;
    if (!zip.ReadMatching(kLibraryIniFileName, kMaxIniBytes, ini)) return unreadable(zip.FailedOnContent());
    // Without its database a package would replace the ini and the notes and keep the old library.
    if (!zip.HasEntry(kObjectLibraryFileName)) return unreadable(true);
    const std::uint32_t major = ReadIniUInt(ini, "RequiredProgramVersion", "Major");
    const std::uint32_t minor = ReadIniUInt(ini, "RequiredProgramVersion", "Minor");
    if (major != 0 && CompareProductVersion(version, major, minor) < 0) {
        // Not remembered past the run: the next start may be of a newer program.
        wait.End();
        if (upgrader.RefusedPackages().FirstTelling(packagePath, opened()))
            upgrader.ReportProgramTooOld(source, major, minor);
        return false;
    }
    const bool hasNotes = zip.HasMatchingEntry(kReleaseNotesPattern);
    wait.End();
    int answer = upgrader.AskInstall(source, hasNotes, accepted);
    std::string notes;  // written at the first request; a later one shows them again
    while (answer == kShowReleaseNotes) {
        if (notes.empty()) notes = WriteReleaseNotes(zip, ProgramReleaseNotesFolder());
        if (notes.empty()) {
            upgrader.ReportReleaseNotesUnreadable(source, packagePath);
        } else {
            upgrader.OpenReleaseNotes(notes);
        }
        answer = upgrader.AskInstall(source, hasNotes, accepted);
    }
    if (answer != kInstallNow) return false;
    InstallPackageFiles(zip, packagePath, source, accepted, upgrader);
    return false;
}

void ScanSharedUpgradeFolder(const std::string& folder, IQODefLibraryUpgrader& upgrader,
                             const SFileVersionInfo& version) {
    if (folder.empty()) return;
    int best = 0;
    std::string bestName;
    std::error_code ec;
    for (const fs::directory_entry& entry : ListFolder(folder)) {
        const std::string name = entry.path().filename().string();
        if (!EndsWithNoCase(name, kSharedPackageSuffix) || !entry.is_regular_file(ec)) continue;
        const int release = upgrader.PackageVersionFromName(name);
        // A refused package does not hide the best of the others.
        if (release > best && !upgrader.RefusedPackages().IsRefused((fs::path(folder) / name).string())) {
            best = release;
            bestName = name;
        }
    }
    if (best > CurrentLibraryRelease(upgrader.GetLibraryFolder())) {
        InstallLibraryPackage((fs::path(folder) / bestName).string(), version, kPackageFromSharedFolder, best,
                              upgrader);
    }
}

std::string GetClipboardFileName() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return std::string();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls()) return std::string();
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return std::string();
    return urls.front().toLocalFile().toStdString();
}

void CheckClipboardPackage(IQODefLibraryUpgrader& upgrader, const SFileVersionInfo& version) {
    const std::string name = GetClipboardFileName();
    if (name.empty()) return;
    const int release = upgrader.PackageVersionFromName(name);
    if (release == 0) return;
    // The package is taken off the clipboard so that it is not offered again; anything else there is
    // the user's and stays.
    QGuiApplication::clipboard()->clear();
    if (InstallLibraryPackage(name, version, kPackageFromClipboard, release, upgrader)) {
        upgrader.ReportSameOrOlder(static_cast<unsigned>(release),
                                   static_cast<unsigned>(CurrentLibraryRelease(upgrader.GetLibraryFolder())));
    }
}

void RunLibraryUpgradePass(IQODefLibraryUpgrader& upgrader, const SFileVersionInfo& version) {
    RecoverLibraryInstallation(upgrader.GetLibraryFolder());
    ScanSharedUpgradeFolder(GetLibraryUpgradeFolder(), upgrader, version);
    CheckClipboardPackage(upgrader, version);
}
