#pragma once
// Library packages refused for what they hold (damaged, no library, another release than their name
// gives, entries that may not be written, a library that does not open), remembered so that such a
// package is neither offered nor extracted again while its file is unchanged. A file is known by its path,
// size, and modification and status-change times (the last changes with any write, also one that sets the
// modification time back, and with a rename). What is remembered is the file that was opened and read, as
// it was when opened: a good package renamed over the refused one while the user was asked is another
// file, and is offered.
//
// The user's settings keep them for later starts: one line each ("<size> <modified> <changed> <path>",
// times in nanoseconds) in the text value "RefusedLibraryPackages" under the product key's
// "\CurrentUser", newest last. A line stays while its file is there unchanged; at each write the lines of
// files gone or changed are dropped, and past kMaxRefusedPackagesBytes the oldest go. Where that cannot
// be written (no user settings, a damaged or read-only file, a path that is not UTF-8 or holds a line
// break) the package is remembered for this run only. A run keeps everything it remembered or read from
// the settings, so a line dropped for the bound is not refused again in the same run.
//
// A run also tells each package at most once (FirstTelling): start-up runs the pass twice, and a package
// that is not refused for what it holds (one that needs a newer program, one that cannot be opened here)
// is looked at in both.

#include <cstddef>
#include <string>
#include <vector>

class CRegistryFile;
struct stat;

// A line is some 50 bytes and the path: several hundred packages of a shared folder, and a sliver of what
// a settings file may grow to.
inline constexpr std::size_t kMaxRefusedPackagesBytes = 64 * 1024;

class CRefusedPackages {
public:
    // Without settings (null) packages are remembered for this run only.
    explicit CRefusedPackages(CRegistryFile* userSettings);

    // True when the file at the path was refused and has not changed since.
    bool IsRefused(const std::string& packagePath);
    // Remembers the package as it was opened (the status of the open descriptor). False only when the
    // user's settings refused the write (their Problem() says why): it is then remembered for this run.
    bool Remember(const std::string& packagePath, const struct stat& opened);
    // True the first time in this run that the package is told of: the file as it was opened, or, when
    // it was not opened, as it is now (its path alone when it cannot be looked at).
    bool FirstTelling(const std::string& packagePath, const struct stat* opened);

    CRegistryFile* Settings() const { return m_settings; }

private:
    std::vector<std::string> Stored();
    void Learn(const std::string& line);

    CRegistryFile* m_settings;
    std::vector<std::string> m_refused;  // this run's and those read from the settings
    std::vector<std::string> m_told;     // this run's
};

// What the program's upgraders share for the whole run, over the user's settings.
CRefusedPackages& ProgramRefusedPackages();
