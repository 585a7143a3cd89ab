#pragma once
// Library packages refused for what they hold (damaged, no library, another release than their name
// gives, entries that may not be written, a library that does not open), remembered so that such a
// package is neither offered nor extracted again while its file is unchanged. A file is known by its path,
// size, and modification and status-change times (the last changes with any write, also one that sets the
// modification time back). The user's settings keep the last kMaxRefusedPackages of them, so that later
// starts remember them too: one line each ("<size> <modified> <changed> <path>", times in nanoseconds) in
// the text value "RefusedLibraryPackages" under the product key's "\CurrentUser". Where that cannot be
// written (no user settings, a damaged file, a path that is not UTF-8 or holds a line break) the package
// is remembered for this run only.

#include <cstddef>
#include <string>
#include <vector>

class CRegistryFile;

inline constexpr std::size_t kMaxRefusedPackages = 16;

class CRefusedPackages {
public:
    // Without settings (null) packages are remembered for this run only.
    explicit CRefusedPackages(CRegistryFile* userSettings);

    // True when the file at the path was refused and has not changed since.
    bool IsRefused(const std::string& packagePath);
    // Remembers the file at the path as it is now; nothing when it cannot be looked at.
    void Remember(const std::string& packagePath);

private:
    std::vector<std::string> Stored();

    CRegistryFile* m_settings;
    std::vector<std::string> m_refused;  // this run's, newest last
};

// What the program's upgraders share for the whole run, over the user's settings.
CRefusedPackages& ProgramRefusedPackages();
