#include "archive/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Six letters for a temporary file's name; the name need not be secret, only hard to take first.
std::string RandomSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        bits = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
               (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i, bits /= 62) suffix += kLetters[bits % 62];
    return suffix;
}

}  // namespace

// Made with 0666, so that the kernel gives it what any new file of the user gets there (the umask, or the
// folder's default ACL); mkstemp would make it private whatever the user asked for.
int CreateFileBeside(const std::string& target, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + "." + RandomSuffix();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAllBytes(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

CFileDescriptor::~CFileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CFileDescriptor::Close() {
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& problem,
                           EPathLinks links) {
    std::error_code ec;
    fs::path target = path;
    if (links == EPathLinks::Follow && fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    const fs::path folder = target.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            problem = "its folder cannot be created: " + ec.message();
            return false;
        }
    }
    struct stat old {};
    const int found =
        links == EPathLinks::Follow ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old);
    const bool exists = found == 0 && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = CreateFileBeside(target.string(), temp);
    if (fd < 0) {
        problem = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    // The replacement keeps the access of the file it replaces: its group, where the user may give it
    // (colleagues reading through a shared folder's group), and its mode, but not the set-user-id,
    // set-group-id or sticky bit, which belonged to the old content, as a write into the file would have
    // cleared them too.
    if (exists) {
        struct stat made {};
        if (::fstat(fd, &made) == 0 && made.st_gid != old.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    const bool written = (!exists || ::fchmod(fd, old.st_mode & 0777) == 0) &&
                         WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        problem = std::string("cannot be written: ") + std::strerror(writeError);
        ::unlink(temp.c_str());
        return false;
    }
    if (links == EPathLinks::Follow && exists && old.st_nlink > 1) {
        // A rename would cut the file off from its other names: it is rewritten in place, with the
        // complete new content safely beside it until the file is whole.
        // The kernel clears the set-id bits of a file written by most users, not by root: cleared here
        // before the new content goes in, whoever writes.
        const CFileDescriptor out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
        if (out.Get() < 0 || ::fchmod(out.Get(), old.st_mode & 0777) != 0 ||
            !WriteAllBytes(out.Get(), bytes.data(), bytes.size()) || ::fsync(out.Get()) != 0) {
            problem = std::string("cannot be written in place (the new content is kept in ") + temp +
                      "): " + std::strerror(errno);
            return false;
        }
        ::unlink(temp.c_str());
        return true;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        problem = std::string("cannot be written: ") + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!folder.empty()) (void)SyncFolder(folder.string());
    return true;
}

bool SyncFolder(const std::string& folder) {
    const CFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Get() >= 0 && ::fsync(fd.Get()) == 0;
}

EFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                          EPathLinks links) {
    // Non-blocking, so that opening a pipe does not wait for a writer; it is refused below.
    const int noLink = links == EPathLinks::Name ? O_NOFOLLOW : 0;
    const CFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noLink));
    if (fd.Get() < 0) {
        if (errno == ELOOP && noLink) return EFileRead::NotRegular;
        return errno == ENOENT || errno == ENOTDIR ? EFileRead::Missing : EFileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return EFileRead::Failed;
    if (!S_ISREG(info.st_mode)) return EFileRead::NotRegular;
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        return EFileRead::TooLarge;
    // One byte more than the measured size tells a file that grew while it was read.
    const size_t size = static_cast<size_t>(info.st_size);
    std::string content(size + 1, '\0');
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::read(fd.Get(), content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return EFileRead::Failed;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done > size) return EFileRead::Failed;
    content.resize(done);
    bytes = std::move(content);
    return EFileRead::Ok;
}
