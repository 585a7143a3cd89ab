/*
 * Reads library packages as zip archives through libzip, which Zip() loads and binds on first use.
 * Open hands a checked descriptor to libzip and keeps its status; ReadMatching and Extract then
 * state and check each entry they will use through StatEntry and CheckEntry before any bytes are
 * read. They read each entry while counting its bytes against the size it announced. Every failure
 * goes through Fail, FailHere or FailReading, which set the error text and whether the fault lay
 * in the package's bytes; each operation clears both first. Close, also run by the destructor and
 * at the start of each Open, discards the archive.
 */
#include "app/libupgrade/zip_package.h"

#include "archive/file_io.h"
#include "archive/shared_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The longest entry name IsPlainEntryName accepts; a longer name is refused like any name that is
// not plain.
constexpr std::size_t kMaxEntryNameLength = 1024;

// libzip, opened when a package is first opened: the program starts without it (and the compression and
// crypto libraries it brings) when no package waits, as in most sessions.
struct SZip {
    // Each pointer has the type of the libzip function it is bound to, so every call through it is
    // checked against libzip's own declaration.
    decltype(&zip_fdopen) fdopen = nullptr;
    decltype(&zip_discard) discard = nullptr;
    decltype(&zip_get_num_entries) numEntries = nullptr;
    decltype(&zip_name_locate) nameLocate = nullptr;
    decltype(&zip_get_name) getName = nullptr;
    decltype(&zip_stat_init) statInit = nullptr;
    decltype(&zip_stat_index) statIndex = nullptr;
    decltype(&zip_compression_method_supported) compressionSupported = nullptr;
    decltype(&zip_file_get_external_attributes) externalAttributes = nullptr;
    decltype(&zip_fopen_index) fopenIndex = nullptr;
    decltype(&zip_fclose) fclose = nullptr;
    decltype(&zip_fread) fread = nullptr;
    decltype(&zip_get_error) getError = nullptr;
    decltype(&zip_file_get_error) fileGetError = nullptr;
    decltype(&zip_error_code_zip) errorCode = nullptr;
    std::string error;  // why the library could not be had
};

// Every function is bound before the first archive is opened; an open archive means they all are.
const SZip& Zip() {
    // The lambda runs once, on the first call; the library object is static too, so the bound
    // pointers stay valid for the whole run. The && chain stops at the first name that cannot be
    // bound and leaves the later pointers null. Open checks error and calls no pointer when it is
    // set.
    static const SZip zip = [] {
        static CSharedLibrary library(HANGREL_ZIP_LIBRARY);
        SZip z;
        const bool bound =
            library.Bind(z.fdopen, "zip_fdopen") && library.Bind(z.discard, "zip_discard") &&
            library.Bind(z.numEntries, "zip_get_num_entries") &&
            library.Bind(z.nameLocate, "zip_name_locate") && library.Bind(z.getName, "zip_get_name") &&
            library.Bind(z.statInit, "zip_stat_init") && library.Bind(z.statIndex, "zip_stat_index") &&
            library.Bind(z.compressionSupported, "zip_compression_method_supported") &&
            library.Bind(z.externalAttributes, "zip_file_get_external_attributes") &&
            library.Bind(z.fopenIndex, "zip_fopen_index") && library.Bind(z.fclose, "zip_fclose") &&
            library.Bind(z.fread, "zip_fread") && library.Bind(z.getError, "zip_get_error") &&
            library.Bind(z.fileGetError, "zip_file_get_error") &&
            library.Bind(z.errorCode, "zip_error_code_zip");
        if (!bound) z.error = library.Error();
        return z;
    }();
    return zip;
}

// Closes an entry opened for reading.
struct SZipFileClose {
    // Reached only for an entry opened from an open archive, so fclose is bound by then.
    void operator()(zip_file_t* file) const { Zip().fclose(file); }
};
using UZipFile = std::unique_ptr<zip_file_t, SZipFileClose>;

// Folds ASCII letters only: every other byte, including each byte of a UTF-8 sequence, must match
// exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A relative path of plain parts: no "/" at the start, no empty, "." or ".." parts, no backslash, no
// colon (drive letters, alternate streams) and no control characters. A trailing "/" names a folder.
bool IsPlainEntryName(const std::string& name, bool& isFolder) {
    // isFolder is set only past this check, so a refused name leaves the caller's value as it was.
    if (name.empty() || name.size() > kMaxEntryNameLength || name.front() == '/') return false;
    for (const char c : name) {
        if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    // "lib/" gives a folder named "lib"; "lib//" leaves "lib/", whose last part is empty, so it is
    // refused.
    isFolder = name.back() == '/';
    const std::string path = isFolder ? name.substr(0, name.size() - 1) : name;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "a/./b" splits into "a", "." and "b" and is refused at "."; "a//b" is refused at its
        // empty middle part.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

// index is libzip's entry number; size is the uncompressed size libzip announces, which reading is
// held to exactly.
struct CZipPackage::SEntry {
    zip_uint64_t index = 0;
    std::string name;
    zip_uint64_t size = 0;
    bool isFolder = false;
    bool encrypted = false;
    bool unknownCompression = false;
};

// Greedy matching with one point to return to: after a mismatch that follows a "*", the star takes
// one more character of the name and matching resumes just past it. Example: "Lib*.txt" against
// "Lib.a.txt": the star first takes nothing, "." matches but "a" fails against "t", so the star
// takes "." and later ".a", after which ".txt" matches. An empty name matches only a pattern made
// of stars alone.
bool MatchesWildcard(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++, starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1, n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

CZipPackage::~CZipPackage() { Close(); }

// Fail blames the package's bytes and FailHere this computer; both return false so a caller can
// return their result directly.
bool CZipPackage::Fail(const std::string& text) {
    m_error = text;
    m_contentFault = true;
    return false;
}

bool CZipPackage::FailHere(const std::string& text) {
    m_error = text;
    m_contentFault = false;
    return false;
}

bool CZipPackage::FailReading(const std::string& text, int zipError) {
    // Reading the file itself failed (a network folder that went away, no memory): the package may be
    // whole. Anything else libzip finds is in the bytes.
    switch (zipError) {
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_OPEN:
    case ZIP_ER_MEMORY:
    case ZIP_ER_TELL:
    case ZIP_ER_INTERNAL:
        return FailHere(text);
    default:
        return Fail(text);
    }
}

// Everything from an earlier Open is reset first, so a failed Open leaves no archive and only its
// own error. O_NONBLOCK keeps the open of a pipe from waiting for a writer; the S_ISREG check then
// refuses it.
bool CZipPackage::Open(const std::string& path) {
    Close();
    m_error.clear();
    m_contentFault = false;
    m_readerProblem.clear();
    m_opened.reset();
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) return FailHere("cannot be opened");
    // Set before the type check, so a refused folder or device still reports the file that was
    // opened.
    m_opened = info;
    if (!S_ISREG(info.st_mode)) return Fail("is not a file");
    // Not the package's fault: it is offered again once the library is there.
    if (!Zip().error.empty()) {
        // The first call of Zip() happens here, once the file is known to be a regular file.
        m_readerProblem = Zip().error;
        return FailHere("cannot be read: " + Zip().error);
    }
    int error = 0;
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks; error receives libzip's code,
    // which FailReading sorts into a reading fault or a content fault.
    m_archive = Zip().fdopen(file.Get(), ZIP_CHECKCONS, &error);
    if (!m_archive) return FailReading("is not a zip archive", error);
    file.Release();  // the archive owns it now
    return true;
}

void CZipPackage::Close() {
    // zip_discard closes the archive without writing anything back, and closes the descriptor the
    // archive took over.
    if (m_archive) Zip().discard(m_archive);
    m_archive = nullptr;
}

// The -1 without an archive is what ReadMatching and Extract test to refuse with "no archive is
// open".
std::int64_t CZipPackage::NumEntries() const { return m_archive ? Zip().numEntries(m_archive, 0) : -1; }

bool CZipPackage::HasEntry(const std::string& name) const {
    return m_archive && Zip().nameLocate(m_archive, name.c_str(), 0) >= 0;
}

// Without an archive the count is -1 and the loop never runs; names libzip cannot give are
// skipped.
bool CZipPackage::HasMatchingEntry(const std::string& pattern) const {
    const std::int64_t count = NumEntries();
    for (std::int64_t i = 0; i < count; ++i) {
        const char* name = Zip().getName(m_archive, static_cast<zip_uint64_t>(i), 0);
        if (name && MatchesWildcard(pattern, name)) return true;
    }
    return false;
}

bool CZipPackage::ExtractNamed(const std::string& folder, const std::set<std::string>& names,
                               std::uint64_t maxBytes, std::size_t maxEntries) {
    // Names the archive does not hold are simply not written and are no error.
    return Extract(folder, [&](const std::string& name) { return names.count(name) != 0; }, maxBytes,
                   maxEntries, {});
}

bool CZipPackage::ExtractAll(const std::string& folder, const std::function<void(int)>& progress) {
    return Extract(
        folder, [](const std::string&) { return true; }, kMaxPackageBytes, kMaxPackageEntries, progress);
}

// Name and size must be known; encryption and compression count only when libzip marks them valid,
// otherwise the entry is taken as unencrypted and of a supported method.
bool CZipPackage::StatEntry(zip_uint64_t index, SEntry& entry) {
    zip_stat_t st;
    Zip().statInit(&st);
    if (Zip().statIndex(m_archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
        return Fail("an entry cannot be read");
    }
    // isFolder starts false; CheckEntry sets it from the trailing "/".
    entry = SEntry{index, st.name, st.size, false};
    entry.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    entry.unknownCompression =
        (st.valid & ZIP_STAT_COMP_METHOD) && !Zip().compressionSupported(st.comp_method, 0);
    return true;
}

bool CZipPackage::CheckEntry(SEntry& entry) {
    if (!IsPlainEntryName(entry.name, entry.isFolder))
        return Fail("entry name \"" + entry.name + "\" is refused");
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (Zip().externalAttributes(m_archive, entry.index, 0, &system, &attributes) != 0) {
        return Fail("an entry cannot be read");
    }
    // Unix external attributes keep st_mode in their upper 16 bits. A type of 0 (none recorded) is
    // let through; any other must agree with the trailing "/", so a link entry (S_IFLNK) is
    // refused. Attributes from other systems are not looked at.
    if (system == ZIP_OPSYS_UNIX) {
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type != 0 && type != (entry.isFolder ? S_IFDIR : S_IFREG)) {
            return Fail("entry \"" + entry.name + "\" is not a plain file or folder");
        }
    }
    if (entry.encrypted) return Fail("entry \"" + entry.name + "\" is encrypted");
    if (entry.unknownCompression) return Fail("entry \"" + entry.name + "\" uses an unknown compression");
    if (entry.isFolder && entry.size != 0) return Fail("folder entry \"" + entry.name + "\" holds bytes");
    return true;
}

bool CZipPackage::ReadMatching(const std::string& pattern, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    m_error.clear();
    m_contentFault = false;
    const std::int64_t count = NumEntries();
    if (count < 0) return FailHere("no archive is open");
    if (count > kMaxPackageEntries) return Fail("too many entries");
    std::optional<SEntry> found;
    // Every entry is stated, not only matching ones, so one unreadable entry anywhere fails the
    // read.
    for (std::int64_t i = 0; i < count; ++i) {
        SEntry entry;
        if (!StatEntry(static_cast<zip_uint64_t>(i), entry)) return false;
        if (!MatchesWildcard(pattern, entry.name)) continue;
        // A second match is refused even when it differs from the first only in case.
        if (found) return Fail("entry \"" + entry.name + "\" is there twice");
        found = std::move(entry);
    }
    if (!found) return Fail("no entry matches");
    if (!CheckEntry(*found)) return false;
    if (found->isFolder) return Fail("entry \"" + found->name + "\" is a folder");
    // The announced size is refused before anything is read, and the bytes are counted as they come, so
    // an entry that inflates past its bound costs no more than the bound.
    if (found->size > maxBytes) return Fail("\"" + found->name + "\" is larger than allowed");
    const UZipFile in(Zip().fopenIndex(m_archive, found->index, 0));
    if (!in)
        return FailReading("\"" + found->name + "\" cannot be read",
                           Zip().errorCode(Zip().getError(m_archive)));
    // At most 64 KiB, and no more than maxBytes plus one, so a maxBytes of 0 still gives a
    // one-byte buffer.
    std::vector<char> buffer(std::min<std::size_t>(maxBytes + 1, 1 << 16));
    while (true) {
        const zip_int64_t n = Zip().fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            return FailReading("\"" + found->name + "\" is damaged",
                               Zip().errorCode(Zip().fileGetError(in.get())));
        if (n == 0) break;
        // Compares against what is left rather than summing, which cannot overflow since bytes
        // never exceed size. Example: size 100 with 90 read and a chunk of 20 gives 20 > 10,
        // refused.
        if (static_cast<zip_uint64_t>(n) > found->size - bytes.size()) {
            bytes.clear();
            return Fail("\"" + found->name + "\" holds more than it announces");
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (bytes.size() != found->size) {
        bytes.clear();
        return Fail("\"" + found->name + "\" holds less than it announces");
    }
    return true;
}

bool CZipPackage::Extract(const std::string& folder, const std::function<bool(const std::string&)>& select,
                          std::uint64_t maxBytes, std::uint64_t maxEntries,
                          const std::function<void(int)>& progress) {
    m_error.clear();
    m_contentFault = false;
    const std::int64_t count = NumEntries();
    if (count < 0) return FailHere("no archive is open");
    if (count > kMaxPackageEntries) return Fail("too many entries");

    // Every entry to be written is checked before the first byte is.
    std::vector<SEntry> entries;
    std::set<std::string> names;
    zip_uint64_t total = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        SEntry entry;
        if (!StatEntry(static_cast<zip_uint64_t>(i), entry)) return false;
        if (!select(entry.name)) continue;
        if (!CheckEntry(entry)) return false;
        // libzip can hold two entries of one name; the second would meet the first's file and is
        // refused here.
        if (!names.insert(entry.name).second) return Fail("entry \"" + entry.name + "\" is there twice");
        // Folder entries count toward maxEntries too.
        if (names.size() > maxEntries) return Fail("too many entries");
        // total never exceeds maxBytes, so the subtraction cannot wrap. Example: maxBytes 100,
        // total 70, an entry of 40 gives 40 > 30, refused.
        if (entry.size > maxBytes - total) return Fail("the entries are larger than allowed");
        total += entry.size;
        entries.push_back(std::move(entry));
    }

    const fs::path target = folder;
    zip_uint64_t done = 0;
    int reported = -1;
    // Calls progress only when the whole percent changes, so it hears each value from 0 to 100 at
    // most once; a total of 0 reads as 100.
    const auto report = [&] {
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        if (progress && percent != reported) progress(percent);
        reported = percent;
    };
    std::vector<char> buffer(1 << 16);
    for (const SEntry& entry : entries) {
        std::error_code ec;
        const fs::path path = target / entry.name;
        // A folder entry makes its folder, a file its parent; folders already there are no error.
        fs::create_directories(entry.isFolder ? path : path.parent_path(), ec);
        if (ec) return FailHere("folder for \"" + entry.name + "\" cannot be created");
        if (entry.isFolder) continue;
        // O_EXCL and O_NOFOLLOW make an existing file or link at the path fail the create instead
        // of being written through, so extracting twice into one folder fails at the first file.
        CFileDescriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // Files written earlier in this pass stay where they are; Extract removes nothing on
        // failure.
        if (out.Get() < 0) return FailHere("\"" + entry.name + "\" cannot be created");
        const UZipFile in(Zip().fopenIndex(m_archive, entry.index, 0));
        if (!in)
            return FailReading("\"" + entry.name + "\" cannot be read",
                               Zip().errorCode(Zip().getError(m_archive)));
        zip_uint64_t written = 0;
        while (true) {
            const zip_int64_t n = Zip().fread(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return FailReading("\"" + entry.name + "\" is damaged",
                                   Zip().errorCode(Zip().fileGetError(in.get())));
            if (n == 0) break;
            written += static_cast<zip_uint64_t>(n);
            if (written > entry.size) return Fail("\"" + entry.name + "\" holds more than it announces");
            if (!WriteAllBytes(out.Get(), buffer.data(), static_cast<std::size_t>(n))) {
                return FailHere("\"" + entry.name + "\" cannot be written");
            }
            done += static_cast<zip_uint64_t>(n);
            report();
        }
        if (written != entry.size) return Fail("\"" + entry.name + "\" holds less than it announces");
        // The bytes are synced before success is told, and a failing close counts as a failed
        // write.
        if (::fsync(out.Get()) != 0 || !out.Close())
            return FailHere("\"" + entry.name + "\" cannot be written");
    }
    // Gives the final 100 when no bytes were read at all, as with only folders or empty files.
    report();
    return true;
}
