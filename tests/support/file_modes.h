#pragma once
// The access of files the program writes: the mode of a name, and a umask set for a test's span (the
// umask is the process's, so it is put back before the test goes on).

#include <sys/stat.h>

#include <string>

// The permission bits of what stands at the path itself (a link's own); 0 when nothing does.
inline mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class CUmaskGuard {
public:
    explicit CUmaskGuard(mode_t mask) : m_saved(::umask(mask)) {}
    ~CUmaskGuard() { ::umask(m_saved); }
    CUmaskGuard(const CUmaskGuard&) = delete;
    CUmaskGuard& operator=(const CUmaskGuard&) = delete;

private:
    mode_t m_saved;
};
