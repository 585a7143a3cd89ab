#include "app/libupgrade/release_notes.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/libupgrade/library_upgrade.h"
#include "app/libupgrade/zip_package.h"
#include "archive/file_io.h"
#include "settings/product_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr char kNotesFolderPrefix[] = "hangrel-notes-";

bool IsReferenceBreak(char c) {
    switch (c) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '=':
    case '(':
    case ')':
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '\f':
        return true;
    default:
        return false;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A reference as the name of an entry: the part before any fragment or query, without "./" in front,
// with "%xx" decoded (a "%" that starts no such pair stays).
std::string ReferencedName(std::string text) {
    text = text.substr(0, text.find_first_of("#?"));
    while (text.compare(0, 2, "./") == 0) text.erase(0, 2);
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            name += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

// A directory descriptor, locked for this open file alone; -1 when it cannot be opened or another holds it.
int LockFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// A new file of the bytes, never through a link or an existing file.
bool WriteNewFile(const fs::path& path, const std::string& bytes) {
    CFileDescriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return out.Get() >= 0 && WriteAllBytes(out.Get(), bytes.data(), bytes.size()) && out.Close();
}

}  // namespace

std::set<std::string> ReleaseNotesReferences(const std::string& page) {
    std::set<std::string> names;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= page.size(); ++i) {
        if (i < page.size() && !IsReferenceBreak(page[i])) continue;
        if (i > start) {
            std::string name = ReferencedName(page.substr(start, i - start));
            if (MatchesWildcard(kReleaseNotesPattern, name)) names.insert(std::move(name));
        }
        start = i + 1;
    }
    return names;
}

CReleaseNotesFolder::~CReleaseNotesFolder() { Remove(); }

bool CReleaseNotesFolder::IsInPlace() const {
    struct stat held {};
    struct stat named {};
    return m_lock >= 0 && ::fstat(m_lock, &held) == 0 && ::lstat(m_path.c_str(), &named) == 0 &&
           S_ISDIR(named.st_mode) && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void CReleaseNotesFolder::Remove() {
    // Only the folder made here: once it is gone, whatever took its name is not ours to remove.
    if (IsInPlace()) {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    if (m_lock >= 0) ::close(m_lock);
    m_path.clear();
    m_lock = -1;
}

std::string CReleaseNotesFolder::MakeSubFolder() {
    if (!m_path.empty() && !IsInPlace()) Remove();
    if (m_path.empty()) {
        std::error_code ec;
        const fs::path temporary = fs::temp_directory_path(ec);
        if (ec) return std::string();
        std::string path = (temporary / (std::string(kNotesFolderPrefix) + "XXXXXX")).string();
        if (!::mkdtemp(path.data())) return std::string();
        m_lock = LockFolder(path);
        if (m_lock < 0) {
            ::rmdir(path.c_str());
            return std::string();
        }
        m_path = path;
    }
    std::string folder = (fs::path(m_path) / "XXXXXX").string();
    return ::mkdtemp(folder.data()) ? folder : std::string();
}

CReleaseNotesFolder& ProgramReleaseNotesFolder() {
    static CReleaseNotesFolder folder;
    return folder;
}

void RemoveLeftReleaseNotes() {
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec) return;
    // Read by name alone: a temporary folder holds hundreds of other entries, and the directory iterator
    // made a path and a file status of each (2.5 million instructions of every start with 580 entries).
    std::vector<std::string> left;
    if (DIR* folder = ::opendir(temporary.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strncmp(entry->d_name, kNotesFolderPrefix, sizeof kNotesFolderPrefix - 1) == 0)
                left.push_back((temporary / entry->d_name).string());
        }
        ::closedir(folder);
    }
    for (const std::string& path : left) {
        // Only this user's folders, and only those whose program has ended: a running one holds its lock.
        if (!IsOwnFolder(path)) continue;
        const int lock = LockFolder(path);
        if (lock < 0) continue;
        fs::remove_all(path, ec);
        ::close(lock);
    }
}

std::string WriteReleaseNotes(CZipPackage& zip, CReleaseNotesFolder& folder) {
    std::string page;
    if (!zip.ReadMatching(kLibraryReleaseNotesFileName, kMaxReleaseNotesPageBytes, page))
        return std::string();
    std::set<std::string> used = ReleaseNotesReferences(page);
    // The page is written from what was read, whatever case its entry's name has.
    std::erase_if(
        used, [](const std::string& name) { return MatchesWildcard(kLibraryReleaseNotesFileName, name); });
    const std::string notes = folder.MakeSubFolder();
    if (notes.empty()) return std::string();
    const fs::path pagePath = fs::path(notes) / kLibraryReleaseNotesFileName;
    if (!zip.ExtractNamed(notes, used, kMaxReleaseNotesBytes - page.size(), kMaxReleaseNotesFiles) ||
        !WriteNewFile(pagePath, page)) {
        std::error_code ec;
        fs::remove_all(notes, ec);
        return std::string();
    }
    return pagePath.string();
}
