#pragma once
// The access of files the program writes: the mode of a name, and a umask set for a test's span (the
// umask is the process's, so it is put back before the test goes on). And modes that bind root as well.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// While it lives, the calling thread meets file modes as a user who is not root does: root's override of
// them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is off in the thread's effective capabilities and comes
// back after. Capabilities are a thread's own, so only what this thread does is bound. Nothing changes for
// a process without the override; tests run as root as well as not.
class CModesBindRootGuard {
public:
    CModesBindRootGuard() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0) return;
        __user_cap_data_struct bound[2] = {m_saved[0], m_saved[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bound = ::syscall(SYS_capset, &header, bound) == 0;
    }
    ~CModesBindRootGuard() {
        if (!m_bound) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_saved);
    }
    CModesBindRootGuard(const CModesBindRootGuard&) = delete;
    CModesBindRootGuard& operator=(const CModesBindRootGuard&) = delete;

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_bound = false;
};
