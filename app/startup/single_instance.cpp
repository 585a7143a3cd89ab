#include "app/startup/single_instance.h"

#include <QLocalSocket>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/startup/instance_lock.h"

namespace {

constexpr int kWaitMs = 1000;
constexpr qint64 kMaxMessage = 16;
constexpr qint64 kMaxAnswer = 32;
// Between two attempts to reach a running copy that did not answer.
constexpr int kRetryPauseMs = 100;

// The running copy's answer once it holds the id where the left form takes it. It names the id, so that a
// peer that is not our program (one that echoes, or answers anything) is not taken for the running copy.
QByteArray HandOverAnswer(unsigned id) { return QByteArray("taken ") + QByteArray::number(id) + '\n'; }

int RemainingMs(const QDeadlineTimer& deadline) { return static_cast<int>(deadline.remainingTime()); }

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
    if (m_server) {
        m_server->close();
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
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, [this] { AcceptPeers(); });
    // When accepting fails (the process out of descriptors) Qt closes the server and removes its socket,
    // and from then on no later copy is answered; so the server is watched and listens again.
    m_watch = std::make_unique<QTimer>();
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] {
        if (m_server->socketDescriptor() < 0) ListenAgain();
    });
    m_watch->start(kWaitMs);
    ListenAgain();
}

bool CSingleInstance::ListenAgain() {
    m_server->close();
    ::unlink(m_socketPath.c_str());  // left behind by a copy that crashed
    return m_server->listen(QString::fromStdString(m_socketPath));
}

void CSingleInstance::AcceptPeers() {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        // Peers beyond the cap are closed at once, so that connections that send nothing cannot use up
        // the descriptors; a later copy sends its line at once and is dropped only when it is slower than
        // the limit.
        if (m_peers >= m_maxPeers) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++m_peers;
        QObject::connect(peer, &QObject::destroyed, m_server.get(), [this] { --m_peers; });
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        const auto drop = [peer] {
            peer->abort();
            peer->deleteLater();
        };
        auto* silence = new QTimer(peer);
        silence->setSingleShot(true);
        QObject::connect(silence, &QTimer::timeout, peer, drop);
        silence->start(m_silentMs);
        QObject::connect(peer, &QLocalSocket::readyRead, [this, peer, drop] {
            if (peer->bytesAvailable() > kMaxMessage) return drop();
            if (!peer->canReadLine()) return;
            const std::string line = peer->readLine(kMaxMessage).trimmed().toStdString();
            // Not a copy of ours: it gets no answer and does not bring the window up.
            const std::optional<unsigned> id = ParseHandOverId(line);
            if (!id) return drop();
            if (*id != 0) HandOverWord() = *id;
            peer->write(HandOverAnswer(*id));
            peer->disconnectFromServer();  // once the answer is written
            if (m_activate) m_activate();
        });
    }
}

bool CSingleInstance::HandOver(const std::string& socketPath, unsigned id, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(RemainingMs(deadline))) return false;
    socket.write((std::to_string(id) + "\n").c_str());
    if (!socket.waitForBytesWritten(RemainingMs(deadline))) return false;
    // A running copy still starting reads the line only once its event loop runs, so the answer is
    // waited for until the deadline; a peer it dropped unread is closed without one.
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxAnswer || !socket.waitForReadyRead(RemainingMs(deadline)))
            return false;
    }
    return socket.readLine(kMaxAnswer) == HandOverAnswer(id);
}
