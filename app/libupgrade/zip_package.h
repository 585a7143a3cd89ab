#pragma once
// A library package read as a zip archive: open it, count its entries, read one entry into memory,
// extract named entries into a folder, find the first matching entry, extract every entry with progress.
//
// A package is outside input. Before anything is written, every entry an extraction would write is
// checked: its name must be a plain relative path (no leading "/", no "..", no drive or backslash form,
// no empty or "." parts), it must be a regular file or a folder (no links, devices or pipes), it must not
// be encrypted, and its announced size must keep the extraction within its bounds (kMaxPackageEntries
// entries and kMaxPackageBytes bytes for the whole package, less for a part of it). One bad entry refuses
// the extraction as a whole, with nothing written. While
// writing, an entry that gives more or fewer bytes than announced, or fails its checksum, stops the
// extraction. Files are created new (never through an existing file or link) in the target folder.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

struct zip;

inline constexpr std::int64_t kMaxPackageEntries = 10000;
inline constexpr std::uint64_t kMaxPackageBytes = 4ull << 30;  // a library database is far smaller

class CZipPackage {
public:
    CZipPackage() = default;
    ~CZipPackage();
    CZipPackage(const CZipPackage&) = delete;
    CZipPackage& operator=(const CZipPackage&) = delete;

    // Opens a regular file as an archive (a folder, pipe or device is refused without waiting); false
    // when it is not a zip archive.
    bool Open(const std::string& path);
    void Close();
    // The file the last Open opened, as it was then (what is read is that file, whatever the path names
    // later); none when it could not be opened.
    const std::optional<struct stat>& OpenedFile() const { return m_opened; }
    // -1 when no archive is open.
    std::int64_t NumEntries() const;

    // The entries with exactly these names (those the archive holds), written into the folder: refused
    // as a whole when one fails the checks, or when they are more than maxEntries or announce more than
    // maxBytes in all; false too when a write fails.
    bool ExtractNamed(const std::string& folder, const std::set<std::string>& names, std::uint64_t maxBytes,
                      std::size_t maxEntries);
    // The content of the one entry whose name matches the pattern, read into memory: refused when its
    // announced size or the bytes it gives pass maxBytes (nothing beyond that is read), when it fails the
    // checks of an extraction, or when a second entry matches.
    bool ReadMatching(const std::string& pattern, std::size_t maxBytes, std::string& bytes);
    // True when an entry has exactly this name.
    bool HasEntry(const std::string& name) const;
    // True when an entry's name matches the pattern.
    bool HasMatchingEntry(const std::string& pattern) const;
    // Every entry, written into the folder; the progress is told the percent done (0 to 100).
    bool ExtractAll(const std::string& folder, const std::function<void(int)>& progress = {});

    // Why the last operation failed, for the tests and the design notes; empty after success.
    const std::string& GetErrorText() const { return m_error; }
    // Whether the last failure lay in the package's bytes (not a zip, damaged, an entry refused or past a
    // bound), not in reading or writing files here (missing, unreadable, a full disk).
    bool FailedOnContent() const { return m_contentFault; }
    // Why the last Open could read no package on this computer: the zip library or a function of it is
    // missing (the system library and the loader's words). Empty when the reader was there, or when the
    // file failed before it was needed.
    const std::string& ReaderProblem() const { return m_readerProblem; }

private:
    struct SEntry;
    bool StatEntry(std::uint64_t index, SEntry& entry);
    bool CheckEntry(SEntry& entry);
    bool Extract(const std::string& folder, const std::function<bool(const std::string&)>& select,
                 std::uint64_t maxBytes, std::uint64_t maxEntries, const std::function<void(int)>& progress);
    bool Fail(const std::string& text);  // in the package's bytes
    bool FailHere(const std::string& text);
    bool FailReading(const std::string& text, int zipError);

    zip* m_archive = nullptr;
    std::optional<struct stat> m_opened;
    std::string m_error;
    std::string m_readerProblem;
    bool m_contentFault = false;
};

// Whether a name matches a wildcard pattern of "*" and "?", ASCII letters compared without case.
bool MatchesWildcard(const std::string& pattern, const std::string& name);
