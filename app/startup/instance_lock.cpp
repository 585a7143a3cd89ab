#include "app/startup/instance_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often the file may be found removed or replaced after it was opened before another process is taken
// to be at work on it; each time it is opened again.
constexpr int kReplacedRounds = 3;

}  // namespace

CInstanceLock::~CInstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

ELock CInstanceLock::Take() {
    if (m_fd >= 0) return ELock::kTaken;
    for (int round = 0; round < kReplacedRounds; ++round) {
        // Neither a link nor anything that waits is opened (the folder is checked for both, but it may
        // change after the check).
        const int fd =
            ::open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0) {
            m_problem = std::strerror(errno);
            return ELock::kCannotBeMade;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return ELock::kHeld;
            m_problem = std::strerror(error);
            return ELock::kCannotBeMade;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            m_problem = "not a file";
            return ELock::kCannotBeMade;
        }
        // An earlier release removes its file when it ends: the file locked here may be gone from the path
        // by now, and another copy may hold the one that stands there.
        if (::lstat(m_path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
            named.st_ino == locked.st_ino) {
            m_fd = fd;
            return ELock::kTaken;
        }
        ::close(fd);
    }
    return ELock::kHeld;
}
