#include "app/startup/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "app/startup/instance_lock.h"
#include "archive/file_io.h"

namespace {

constexpr int kWaitMs = 1000;
constexpr size_t kMaxMessage = 16;
constexpr size_t kMaxAnswer = 32;
// Between two attempts to reach a running copy that did not answer.
constexpr int kRetryPauseMs = 100;
// Connections that wait for the running copy to take them (as Qt's local server kept).
constexpr int kBacklog = 50;

// The running copy's answer once it holds the id where the left form takes it. It names the id, so that a
// peer that is not our program (one that echoes, or answers anything) is not taken for the running copy.
std::string HandOverAnswer(unsigned id) { return "taken " + std::to_string(id) + "\n"; }

int RemainingMs(const QDeadlineTimer& deadline) { return static_cast<int>(deadline.remainingTime()); }

// The address of a socket path; false when the path does not fit.
bool LocalAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Waits until the socket is ready for `events`; false at the deadline or on an error.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd wait{fd, events, 0};
        const int ready = ::poll(&wait, 1, std::max(0, RemainingMs(deadline)));
        if (ready > 0) return (wait.revents & events) != 0 || (wait.revents & POLLHUP) != 0;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// A later copy connected to the running copy, until it has sent its line or is dropped. The descriptor is
// closed after the notifier that watches it is gone.
class CPeer final : public QObject {
public:
    CPeer(int fd, QObject* parent) : QObject(parent), m_fd(fd), m_read(fd, QSocketNotifier::Read) {}
    int Fd() const { return m_fd.Get(); }
    QSocketNotifier& Reader() { return m_read; }
    QTimer& Silence() { return m_silence; }
    std::string& Received() { return m_received; }
    // Closed once the event loop is back: it may be dropped from its own notifier's signal.
    void Drop() {
        m_read.setEnabled(false);
        m_silence.stop();
        deleteLater();
    }

private:
    CFileDescriptor m_fd;  // first: it goes last
    QSocketNotifier m_read;
    QTimer m_silence;
    std::string m_received;
};

std::string PrivateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return runtime;
    return (std::filesystem::temp_directory_path() / ("hangrel-" + std::to_string(getuid()))).string();
}

// The private folders of our own that a runtime folder unfit to meet in gives way to, in this order: one
// under the temporary folder, and one under the home folder for when another user took that name first.
std::vector<std::string> FallbackFolders() {
    std::vector<std::string> folders = {
        (std::filesystem::temp_directory_path() / ("hangrel-" + std::to_string(getuid()))).string()};
    const char* home = std::getenv("HOME");
    if (home && *home == '/') folders.push_back(std::string(home) + "/.cache/hangrel");
    return folders;
}

// Why the folder cannot be where the copies meet; empty when it can. It must be ours and closed to
// others (it is made so when it does not exist, and closed when it is ours), and our lock and socket
// must be able to stand at their paths. Nothing else found there is touched.
std::string FolderProblem(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return "cannot be made";
    if (S_ISLNK(info.st_mode)) return "is a link";
    if (!S_ISDIR(info.st_mode)) return "is not a folder";
    if (info.st_uid != getuid()) return "belongs to another user";
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return "is open to other users";
    // A socket left behind is replaced, so anything but a folder may stand at its path; the lock is read,
    // so only a file may stand at its own.
    const std::string lock = folder + "/" + name + ".lock";
    if (::lstat(lock.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "holds something else at \"" + lock + "\"";
    const std::string socket = folder + "/" + name + ".socket";
    if (::lstat(socket.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "holds a folder at \"" + socket + "\"";
    return std::string();
}

}  // namespace

std::optional<unsigned> ParseHandOverId(const std::string& text) {
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<unsigned> ParseSelectObjectArgument(const std::string& commandLine) {
    std::string lower = commandLine;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("selobj=");
    if (at == std::string::npos) return std::nullopt;
    size_t begin = at + 7;
    while (begin < lower.size() && (lower[begin] == ' ' || lower[begin] == '\t')) ++begin;
    bool negative = false;
    if (begin < lower.size() && (lower[begin] == '+' || lower[begin] == '-'))
        negative = lower[begin++] == '-';
    size_t end = begin;
    while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
    unsigned value = 0;
    const auto result = std::from_chars(lower.data() + begin, lower.data() + end, value);
    if (result.ec != std::errc() || negative) return 0u;
    return value;
}

std::atomic<unsigned>& HandOverWord() {
    static std::atomic<unsigned> word{0};
    return word;
}

CSingleInstance::CSingleInstance(std::string name, std::string folder)
    : m_name(std::move(name)), m_folder(folder.empty() ? PrivateFolder() : std::move(folder)) {
    m_socketPath = m_folder + "/" + m_name + ".socket";
}

CSingleInstance::~CSingleInstance() {
    m_watch.reset();
    if (m_listener >= 0) {
        StopListening();
        ::unlink(m_socketPath.c_str());
    }
}

void CSingleInstance::SetPeerLimits(int silentMs, int maxPeers) {
    m_silentMs = silentMs;
    m_maxPeers = maxPeers;
}

bool CSingleInstance::ChooseFolder() {
    std::vector<std::string> folders = {m_folder};
    for (std::string& fallback : FallbackFolders()) {
        if (std::find(folders.begin(), folders.end(), fallback) == folders.end()) folders.push_back(fallback);
    }
    // Running beside another copy without a word would be lost silently; the reasons go to standard error.
    std::string passed;
    for (const std::string& folder : folders) {
        const std::string problem = FolderProblem(folder, m_name);
        if (problem.empty()) {
            if (!passed.empty()) {
                std::fprintf(stderr, "hangrel: %s; copies of the program meet in \"%s\" instead\n",
                             passed.c_str(), folder.c_str());
            }
            m_folder = folder;
            m_socketPath = m_folder + "/" + m_name + ".socket";
            return true;
        }
        passed += (passed.empty() ? "the folder \"" : "; the folder \"") + folder + "\" " + problem;
    }
    std::fprintf(stderr, "hangrel: %s; this copy runs alone\n", passed.c_str());
    return false;
}

EClaim CSingleInstance::Claim(unsigned id) {
    if (!ChooseFolder()) return EClaim::kFirst;  // nowhere to meet others: run alone
    m_lock = std::make_unique<CInstanceLock>(m_folder + "/" + m_name + ".lock");
    const QDeadlineTimer deadline(m_handOverWindowMs);
    for (;;) {
        const ELock lock = m_lock->Take();
        if (lock == ELock::kTaken) {
            if (id != 0) HandOverWord() = id;
            Listen();
            return EClaim::kFirst;
        }
        if (lock == ELock::kCannotBeMade) {
            // No copy holds it; the lock cannot be made at all (a read-only file system, no locks there).
            std::fprintf(stderr, "hangrel: the lock \"%s\" cannot be made (%s); this copy runs alone\n",
                         m_lock->Path().c_str(), m_lock->Problem().c_str());
            return EClaim::kFirst;
        }
        // Asked again while the window lasts: the lock's holder may be starting and not listen yet, or
        // be gone by the next round, when its lock is free.
        if (HandOver(m_socketPath, id, deadline)) return EClaim::kHandedOver;
        if (deadline.hasExpired()) break;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(kRetryPauseMs, RemainingMs(deadline))));
    }
    std::fprintf(stderr,
                 "hangrel: a copy of the program runs (it holds \"%s\") but did not answer on \"%s\" within "
                 "%g s; this copy ends\n",
                 m_lock->Path().c_str(), m_socketPath.c_str(), m_handOverWindowMs / 1000.0);
    return EClaim::kNoAnswer;
}

void CSingleInstance::Listen() {
    // When accepting fails (the process out of descriptors) the peers wait in the socket's queue, and
    // the server waits a second before it takes them, instead of being woken for them again at once.
    m_watch = std::make_unique<QTimer>();
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
        if (m_listener < 0) {
            ListenAgain();
        } else if (m_accept && !m_accept->isEnabled()) {
            m_accept->setEnabled(true);
        }
    });
    m_watch->start(kWaitMs);
    ListenAgain();
}

void CSingleInstance::StopListening() {
    m_accept.reset();  // and every peer with it
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
}

bool CSingleInstance::ListenAgain() {
    StopListening();
    sockaddr_un address;
    if (!LocalAddress(m_socketPath, address)) return false;
    ::unlink(m_socketPath.c_str());  // left behind by a copy that crashed
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Only this user may connect (the folder is closed to others as well).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(m_socketPath.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_accept = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_accept.get(), &QSocketNotifier::activated, [this] { AcceptPeers(); });
    return true;
}

void CSingleInstance::AcceptPeers() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                m_accept->setEnabled(false);  // taken again on the watch's next round
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // Peers beyond the cap are closed at once, so that connections that send nothing cannot use up
        // the descriptors; a later copy sends its line at once and is dropped only when it is slower than
        // the limit.
        if (m_peers >= m_maxPeers) {
            ::close(fd);
            continue;
        }
        ++m_peers;
        auto* peer = new CPeer(fd, m_accept.get());
        QObject::connect(peer, &QObject::destroyed, [this] { --m_peers; });
        peer->Silence().setSingleShot(true);
        QObject::connect(&peer->Silence(), &QTimer::timeout, peer, [peer] { peer->Drop(); });
        peer->Silence().start(m_silentMs);
        QObject::connect(&peer->Reader(), &QSocketNotifier::activated, peer, [this, peer] {
            std::string& received = peer->Received();
            char buffer[kMaxMessage + 1];
            const ssize_t n = ::recv(peer->Fd(), buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n <= 0) return peer->Drop();  // closed, or failed
            received.append(buffer, static_cast<size_t>(n));
            if (received.size() > kMaxMessage) return peer->Drop();
            const size_t end = received.find('\n');
            if (end == std::string::npos) return;
            // Not a copy of ours: it gets no answer and does not bring the window up.
            const std::optional<unsigned> id =
                ParseHandOverId(std::string(Trimmed(std::string_view(received).substr(0, end))));
            if (!id) return peer->Drop();
            if (*id != 0) HandOverWord() = *id;
            // A dozen bytes into an empty socket: written at once, or the later copy asks again.
            const std::string answer = HandOverAnswer(*id);
            static_cast<void>(::send(peer->Fd(), answer.data(), answer.size(), MSG_NOSIGNAL));
            peer->Drop();
            if (m_activate) m_activate();
        });
    }
}

bool CSingleInstance::HandOver(const std::string& socketPath, unsigned id, const QDeadlineTimer& deadline) {
    sockaddr_un address;
    if (!LocalAddress(socketPath, address)) return false;
    const CFileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) return false;
    // A full queue (EAGAIN) or no one listening: the caller asks again.
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    const std::string line = std::to_string(id) + "\n";
    for (size_t sent = 0; sent < line.size();) {
        if (!WaitFor(socket.Get(), POLLOUT, deadline)) return false;
        const ssize_t n = ::send(socket.Get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    // A running copy still starting reads the line only once its event loop runs, so the answer is
    // waited for until the deadline; a peer it dropped unread is closed without one.
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        if (answer.size() > kMaxAnswer || !WaitFor(socket.Get(), POLLIN, deadline)) return false;
        char buffer[kMaxAnswer + 1];
        const ssize_t n = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer.substr(0, answer.find('\n') + 1) == HandOverAnswer(id);
}
