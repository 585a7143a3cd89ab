// The shell's own parts: the "selobj=" argument, one running copy with the hand-over of an object id, its
// lock (free once its holder ended, whatever the file, never held twice by racing processes, beside an
// earlier release's), held against silent peers, a failed server and unfit runtime folders, a later copy
// that ends only once its id is taken and never runs beside a copy that does not answer, and the left
// form's command buttons and "Add"/"Remove" button, the hand-over beside compare mode, and the airplane
// kept on leaving Compare.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/frame/left_form.h"
#include "app/startup/instance_lock.h"
#include "app/startup/single_instance.h"
#include "app/startup/tarvik_app.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "platform/registry/registry_store.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_modes.h"
#include "tests/support/later_copy.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

namespace {

TEST(SelectObjectArgument, TakesTheNumberAfterTheKeyInAnyCase) {
    struct SCase {
        const char* line;
        std::optional<unsigned> id;
    };
    const SCase cases[] = {{"selobj=42", 42u},
                           {"SELOBJ=  42", 42u},
                           {"--x selObj=1001 --y", 1001u},
                           {"selobj=", 0u},
                           {"selobj=abc", 0u},
                           {"selobj=-5", 0u},
                           {"selobj=99999999999999999999", 0u},
                           {"nothing here", std::nullopt},
                           {"", std::nullopt}};
    for (const SCase& c : cases) EXPECT_EQ(ParseSelectObjectArgument(c.line), c.id) << c.line;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        HandOverWord() = 0;
        m_folder = m_settings.Path("runtime");
    }
    CTempSettingsFolder m_settings;
    std::string m_folder;
};

TEST_F(SingleInstanceTest, ASecondCopyHandsItsObjectToTheFirst) {
    CSingleInstance first("hangrel-test", m_folder);
    int activations = 0;
    first.SetActivation([&] { ++activations; });
    ASSERT_EQ(first.Claim(17), EClaim::kFirst);
    EXPECT_EQ(HandOverWord().exchange(0), 17u);  // the first copy selects its own object too
    EXPECT_EQ(std::filesystem::status(m_folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // The later copy ends once the running copy has answered, which has taken its id by then.
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 1234), EClaim::kHandedOver);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(HandOverWord().exchange(0), 1234u);
}

// The lock of a copy that ended is taken at once, whatever its file holds and whatever its mode, with no
// word on standard error: a crashed copy's of this release (an empty file), an earlier release's that
// names a process that is gone, and that one read-only (a umask of 0222), which was never taken over, so
// that every start said that a copy ran but did not answer. A socket left behind is replaced.
TEST_F(SingleInstanceTest, TheLockOfACopyThatEndedIsTakenAtOnce) {
    std::filesystem::create_directories(m_folder);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    // A process id that no running process has.
    const std::string earlier = "2147483646\nhangrel\n" + std::string(host) + "\n";
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
    } cases[] = {
        {"this release's", "", 0600}, {"an earlier release's", earlier, 0644}, {"read-only", earlier, 0444}};
    const std::string lock = m_folder + "/hangrel-test.lock";
    for (const auto& c : cases) {
        std::filesystem::remove(lock);
        std::ofstream(lock) << c.text;
        ASSERT_EQ(::chmod(lock.c_str(), c.mode), 0);
        std::ofstream(m_folder + "/hangrel-test.socket") << "left behind";
        testing::internal::CaptureStderr();
        EClaim claimed = EClaim::kNoAnswer;
        {
            const CModesBindRootGuard modes;
            CSingleInstance instance("hangrel-test", m_folder);
            instance.SetHandOverWindow(300);
            claimed = instance.Claim(0);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(claimed, EClaim::kFirst) << c.what;
        EXPECT_EQ(said, "") << c.what;
    }
}

// A copy that has opened the lock file and not yet locked it keeps it: a later copy that takes the lock
// meanwhile takes that very file, and the first copy then finds it held. Each copy used to remove a file
// that it could lock after it failed to take the lock, so the first copy went on to lock a file that was
// gone while the later one made a new one, and both ran.
TEST_F(SingleInstanceTest, ALockFileThatAnotherCopyHasOpenedIsNeverRemoved) {
    std::filesystem::create_directories(m_folder);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    const std::string lock = m_folder + "/hangrel-test.lock";
    const int opened = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(opened, 0);
    CSingleInstance later("hangrel-test", m_folder);
    EXPECT_EQ(later.Claim(0), EClaim::kFirst);
    EXPECT_NE(::flock(opened, LOCK_EX | LOCK_NB), 0);  // the first copy's own attempt
    struct stat named {};
    struct stat held {};
    ASSERT_EQ(::stat(lock.c_str(), &named), 0);
    ASSERT_EQ(::fstat(opened, &held), 0);
    EXPECT_EQ(named.st_ino, held.st_ino);
    ::close(opened);
}

// Processes that take the lock and let it go again as fast as they can, all at once: no two ever hold it
// together (each holder makes a file of its own exclusively while it holds the lock, and one that finds
// that file there counts). With the lock file removed by whoever could lock it after failing to take the
// lock, a few dozen of 16,000 turns overlapped.
TEST_F(SingleInstanceTest, TheLockIsNeverHeldTwiceByProcessesRacingForIt) {
    constexpr int kProcesses = 8;
    constexpr int kTurns = 2000;
    std::filesystem::create_directories(m_folder);
    const std::string lock = m_folder + "/hangrel-test.lock";
    const std::string holding = m_folder + "/holding";
    std::vector<pid_t> racers;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid > 0) {
            racers.push_back(pid);
            continue;
        }
        int overlaps = 0;
        for (int turn = 0; turn < kTurns; ++turn) {
            CInstanceLock racer(lock);
            if (racer.Take() != ELock::kTaken) continue;
            const int own = ::open(holding.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (own < 0) {
                ++overlaps;
                continue;
            }
            ::close(own);
            ::unlink(holding.c_str());
        }
        _exit(std::min(overlaps, 100));
    }
    int overlaps = 0;
    for (const pid_t pid : racers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        overlaps += WEXITSTATUS(status);
    }
    EXPECT_EQ(overlaps, 0);
}

// Copies of the claim started at the same moment, each a process of its own: exactly one runs, and every
// other hands its object over to it.
TEST_F(SingleInstanceTest, CopiesStartedAtOnceRunAsOne) {
    constexpr int kCopies = 10;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->start(HANGREL_CLAIMING_COPY, {"hangrel-race", QString::fromStdString(m_folder)});
    }
    for (auto& copy : copies) ASSERT_TRUE(copy->waitForStarted(30000));
    for (auto& copy : copies) copy->write("go\n");
    std::vector<std::string> found;
    for (auto& copy : copies) {
        while (!copy->canReadLine() && copy->waitForReadyRead(60000)) {}
        found.push_back(copy->readLine().trimmed().toStdString());
    }
    for (auto& copy : copies) copy->closeWriteChannel();
    for (auto& copy : copies) {
        EXPECT_TRUE(copy->waitForFinished(30000));
        EXPECT_EQ(copy->exitCode(), 0);
    }
    EXPECT_EQ(std::count(found.begin(), found.end(), "first"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "handed over"), kCopies - 1);
}

// An earlier release locked the same file with QLockFile (and removed it when it ended, and removed a file
// that it could lock after it failed to take the lock). The two releases see each other's lock as held:
// a copy of this release beside a running earlier one asks it (and, with no answer, ends), and an earlier
// release beside this one cannot take or remove the lock, also when it is a file the earlier release left
// naming a process that is gone. Once this copy ends, an earlier release takes the file it leaves.
TEST_F(SingleInstanceTest, AnEarlierReleaseAndThisOneSeeEachOthersLock) {
    std::filesystem::create_directories(m_folder);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    const QString lock = QString::fromStdString(m_folder + "/hangrel-test.lock");
    const auto earlierClaim = [&](QLockFile& earlier) {
        earlier.setStaleLockTime(0);
        return earlier.tryLock(0) || (earlier.removeStaleLockFile() && earlier.tryLock(0));
    };
    {
        QLockFile earlier(lock);
        ASSERT_TRUE(earlierClaim(earlier));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 38, 300), EClaim::kNoAnswer);
        testing::internal::GetCapturedStderr();
    }
    std::ofstream(lock.toStdString()) << "2147483646\nhangrel\n\n";
    auto first = std::make_unique<CSingleInstance>("hangrel-test", m_folder);
    ASSERT_EQ(first->Claim(0), EClaim::kFirst);
    struct stat before {};
    ASSERT_EQ(::stat(lock.toStdString().c_str(), &before), 0);
    {
        QLockFile earlier(lock);
        EXPECT_FALSE(earlierClaim(earlier));
    }
    struct stat after {};
    ASSERT_EQ(::stat(lock.toStdString().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    first.reset();
    QLockFile earlier(lock);
    EXPECT_TRUE(earlierClaim(earlier));
}

// Waits for the running copy to take a handed-over id.
bool HandedOver(unsigned id) {
    return ProcessEventsUntil([&] { return HandOverWord().load() == id; }, 5000) &&
           HandOverWord().exchange(0) == id;
}

sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// Peers that connect and send nothing, each taken by the running copy in turn.
std::vector<std::unique_ptr<QLocalSocket>> SilentPeers(const std::string& socketPath, int count) {
    std::vector<std::unique_ptr<QLocalSocket>> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<QLocalSocket>());
        peers.back()->connectToServer(QString::fromStdString(socketPath));
        EXPECT_TRUE(peers.back()->waitForConnected(1000)) << i;
        QCoreApplication::processEvents();
    }
    return peers;
}

// Peers that connect and send nothing are dropped (3,000 of them held as many descriptors of the running
// copy), and only a few are kept open at once; a later copy is heard all the same.
TEST_F(SingleInstanceTest, APeerThatSendsNothingIsDropped) {
    CSingleInstance first("hangrel-test", m_folder);
    ASSERT_EQ(first.Claim(0), EClaim::kFirst);
    QLocalSocket silent;
    silent.connectToServer(QString::fromStdString(first.SocketPath()));
    ASSERT_TRUE(silent.waitForConnected(1000));
    EXPECT_TRUE(ProcessEventsUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 31), EClaim::kHandedOver);
    EXPECT_TRUE(HandedOver(31));
}

TEST_F(SingleInstanceTest, OpenPeersAreCapped) {
    CSingleInstance first("hangrel-test", m_folder);
    first.SetPeerLimits(600000, 4);  // nobody is dropped for silence here
    ASSERT_EQ(first.Claim(0), EClaim::kFirst);
    const std::vector<std::unique_ptr<QLocalSocket>> peers = SilentPeers(first.SocketPath(), 10);
    const auto closed = [&] {
        return std::count_if(peers.begin(), peers.end(),
                             [](const auto& p) { return p->state() == QLocalSocket::UnconnectedState; });
    };
    EXPECT_TRUE(ProcessEventsUntil([&] { return closed() == 6; }, 5000));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(peers[i]->state() == QLocalSocket::ConnectedState, i < 4) << i;
    // Once the silent ones go, a later copy is heard.
    for (auto& peer : peers) peer->abort();
    ProcessEventsFor(50);
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 32), EClaim::kHandedOver);
    EXPECT_TRUE(HandedOver(32));
}

// At the process's descriptor limit the running copy cannot take a waiting peer: it keeps its socket (Qt's
// local server closed and removed it, and was listened again a second later), waits for the next round
// instead of being woken for the same peer again at once, and hears a later copy once descriptors are free.
TEST_F(SingleInstanceTest, AtTheDescriptorLimitTheSocketStaysAndALaterCopyIsHeardAfter) {
    CSingleInstance first("hangrel-test", m_folder);
    ASSERT_EQ(first.Claim(0), EClaim::kFirst);
    const std::string socketPath = first.SocketPath();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    int highest = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(e.path().filename().string()));
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(highest) + 4;
    std::vector<int> taken;
    {
        // A peer waits in the server's queue, and every descriptor left is taken over two of the
        // server's rounds.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        taken.push_back(client);
        const sockaddr_un address = UnixAddress(socketPath);
        ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // UndefinedBehaviorSanitizer checks a member call's object type once per type, and to read the
        // object it needs a pipe: at the limit its first check of the server's notifier, disabled there,
        // reported a valid object as none. A call on a notifier of our own has it checked beforehand.
        QSocketNotifier(client, QSocketNotifier::Read).setEnabled(false);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        ProcessEventsFor(2200);
        EXPECT_TRUE(std::filesystem::exists(socketPath));
        for (const int fd : taken) ::close(fd);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    }
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 33), EClaim::kHandedOver);
    EXPECT_TRUE(HandedOver(33));
}

// Sixteen peers that send nothing take every place the running copy keeps for peers, and a later copy
// started within the second they are kept is closed unread: it asks again until it is heard and ends only
// once the running copy has its id. It used to end at once, and the id was lost.
TEST_F(SingleInstanceTest, ALaterCopyEndsOnlyOnceItsIdIsTaken) {
    CSingleInstance first("hangrel-test", m_folder);
    ASSERT_EQ(first.Claim(0), EClaim::kFirst);
    const std::vector<std::unique_ptr<QLocalSocket>> silent = SilentPeers(first.SocketPath(), 17);
    // The seventeenth is closed at once: every place is taken.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return silent.back()->state() == QLocalSocket::UnconnectedState; }, 500));
    ASSERT_EQ(silent.front()->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 34), EClaim::kHandedOver);
    EXPECT_EQ(HandOverWord().exchange(0), 34u);
}

// Forty connections that send nothing, each opened again as soon as the running copy drops it: a later
// copy hands over or ends saying that the running copy did not answer. It used to end with its id lost, or
// run beside the running copy when it could not connect. Once the flood ends, a later copy is heard again.
TEST_F(SingleInstanceTest, AFloodOfSilentPeersNeverLetsALaterCopyRunBeside) {
    CSingleInstance first("hangrel-test", m_folder);
    ASSERT_EQ(first.Claim(0), EClaim::kFirst);
    const sockaddr_un address = UnixAddress(first.SocketPath());
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::vector<pollfd> peers(40, pollfd{-1, POLLIN, 0});
        while (flooding) {
            for (pollfd& peer : peers) {
                if (peer.fd >= 0 && peer.revents == 0) continue;
                if (peer.fd >= 0) ::close(peer.fd);  // dropped by the running copy
                peer.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                if (::connect(peer.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                    ::close(peer.fd);  // the server's queue is full: again in the next round
                    peer.fd = -1;
                }
            }
            ::poll(peers.data(), peers.size(), 5);
        }
        for (const pollfd& peer : peers) {
            if (peer.fd >= 0) ::close(peer.fd);
        }
    });
    testing::internal::CaptureStderr();
    const EClaim later = ClaimBeside("hangrel-test", m_folder, 35, 2000);
    const std::string said = testing::internal::GetCapturedStderr();
    flooding = false;
    flood.join();
    EXPECT_NE(later, EClaim::kFirst);
    if (later == EClaim::kHandedOver) {
        EXPECT_EQ(HandOverWord().exchange(0), 35u);
    } else {
        EXPECT_NE(said.find("did not answer on \"" + first.SocketPath() + "\""), std::string::npos) << said;
    }
    EXPECT_EQ(ClaimBeside("hangrel-test", m_folder, 36), EClaim::kHandedOver);
    EXPECT_TRUE(HandedOver(36));
}

// A lock held by a running process says that a copy runs, whatever is found at the socket: no one, a
// socket left behind, or a peer that is not our program (one that closes at once, one that echoes the
// line, one that reads and says nothing). A later copy asks until its window ends, then ends and says so
// on standard error. It used to run beside the lock's holder, or to end as if it had handed over.
TEST_F(SingleInstanceTest, ALaterCopyThatIsNotAnsweredEndsAndSaysSo) {
    std::filesystem::create_directories(m_folder);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
    CInstanceLock running(m_folder + "/hangrel-test.lock");
    ASSERT_EQ(running.Take(), ELock::kTaken);
    const std::string socketPath = m_folder + "/hangrel-test.socket";
    enum class EPeer { kNone, kLeftBehind, kCloses, kEchoes, kSilent };
    const struct {
        const char* what;
        EPeer peer;
    } cases[] = {{"no one", EPeer::kNone},
                 {"a socket left behind", EPeer::kLeftBehind},
                 {"a peer that closes", EPeer::kCloses},
                 {"a peer that echoes", EPeer::kEchoes},
                 {"a peer that says nothing", EPeer::kSilent}};
    for (const auto& c : cases) {
        QLocalServer server;
        if (c.peer == EPeer::kLeftBehind) {
            const int left = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = UnixAddress(socketPath);
            ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(left);
        } else if (c.peer != EPeer::kNone) {
            ASSERT_TRUE(server.listen(QString::fromStdString(socketPath))) << c.what;
            QObject::connect(&server, &QLocalServer::newConnection, [&server, peer = c.peer] {
                while (QLocalSocket* socket = server.nextPendingConnection()) {
                    if (peer == EPeer::kCloses) socket->abort();
                    if (peer == EPeer::kEchoes) {
                        QObject::connect(socket, &QLocalSocket::readyRead,
                                         [socket] { socket->write(socket->readAll()); });
                    }
                }
            });
        }
        testing::internal::CaptureStderr();
        const EClaim later = ClaimBeside("hangrel-test", m_folder, 37, 500);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(later, EClaim::kNoAnswer) << c.what;
        EXPECT_NE(said.find("did not answer on \"" + socketPath + "\""), std::string::npos) << said;
        EXPECT_EQ(HandOverWord().load(), 0u) << c.what;
        server.close();
        ::unlink(socketPath.c_str());
    }
}

// A lock that cannot be made at all (here a folder that cannot be written, for root too) is held by no
// copy: the copy runs alone and says so, where waiting for an answer would end every start as if another
// copy ran. A full disk does not keep the lock from being held, as nothing is written into it.
TEST_F(SingleInstanceTest, ALockThatCannotBeMadeLetsTheCopyRunAlone) {
    const std::string lock = m_folder + "/hangrel-test.lock";
    {
        CSingleInstance full("hangrel-test", m_folder);
        EClaim claimed = EClaim::kNoAnswer;
        {
            const CDiskFullGuard guard(4);
            claimed = full.Claim(0);
        }
        EXPECT_EQ(claimed, EClaim::kFirst);
        EXPECT_EQ(CInstanceLock(lock).Take(), ELock::kHeld);
    }
    std::filesystem::remove(lock);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
    testing::internal::CaptureStderr();
    EClaim claimed = EClaim::kNoAnswer;
    {
        const CModesBindRootGuard modes;
        CSingleInstance alone("hangrel-test", m_folder);
        claimed = alone.Claim(0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ::chmod(m_folder.c_str(), 0700);
    EXPECT_EQ(claimed, EClaim::kFirst);
    EXPECT_NE(said.find("the lock \"" + lock + "\" cannot be made"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// A runtime folder where the copies cannot meet safely is left as it is, and the copies meet in a private
// folder of their own instead, which standard error names; without that each copy ran alone in silence.
// As root another user's folder is made with chown; a process that is not root cannot make one.
TEST_F(SingleInstanceTest, AnUnfitRuntimeFolderGivesWayToAPrivateOne) {
    namespace fs = std::filesystem;
    const fs::path root = m_settings.Path("cases");
    const struct {
        const char* what;
        std::function<bool(const fs::path&)> make;       // false: cannot be made by this process
        std::function<bool(const fs::path&)> untouched;  // what was found is still there
    } cases[] = {
        {"another user's",
         [](const fs::path& f) {
             return fs::create_directory(f) && geteuid() == 0 && ::chown(f.c_str(), 4321, 4321) == 0;
         },
         [](const fs::path& f) {
             struct stat info {};
             return ::lstat(f.c_str(), &info) == 0 && info.st_uid == 4321 && fs::is_empty(f);
         }},
        {"a link",
         [&](const fs::path& f) {
             fs::create_directory(root / "linked");
             fs::permissions(root / "linked", fs::perms::owner_all);
             fs::create_directory_symlink(root / "linked", f);
             return true;
         },
         [&](const fs::path& f) { return fs::is_symlink(f) && fs::is_empty(root / "linked"); }},
        {"a folder at the socket",
         [](const fs::path& f) { return fs::create_directories(f / "hangrel-test.socket"); },
         [](const fs::path& f) {
             return fs::is_directory(f / "hangrel-test.socket") && !fs::exists(f / "hangrel-test.lock");
         }},
        {"a folder at the lock",
         [](const fs::path& f) { return fs::create_directories(f / "hangrel-test.lock"); },
         [](const fs::path& f) {
             return fs::is_directory(f / "hangrel-test.lock") && !fs::exists(f / "hangrel-test.socket");
         }},
    };
    for (const auto& c : cases) {
        const fs::path hostile = root / c.what / "runtime";
        fs::create_directories(hostile.parent_path());
        if (!c.make(hostile)) continue;
        const fs::path temporary = root / c.what / "tmp";
        fs::create_directories(temporary);
        const CEnvironmentGuard tmpGuard("TMPDIR", temporary.string());
        const std::string own = (temporary / ("hangrel-" + std::to_string(getuid()))).string();
        testing::internal::CaptureStderr();
        CSingleInstance first("hangrel-test", hostile.string());
        const EClaim claimed = first.Claim(0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(claimed, EClaim::kFirst) << c.what;
        EXPECT_EQ(first.Folder(), own) << c.what;
        EXPECT_NE(said.find("the folder \"" + hostile.string() + "\""), std::string::npos) << said;
        EXPECT_NE(said.find("meet in \"" + own + "\" instead"), std::string::npos) << said;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ClaimBeside("hangrel-test", hostile.string(), 40), EClaim::kHandedOver) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(HandedOver(40)) << c.what;
        EXPECT_TRUE(c.untouched(hostile)) << c.what;
    }

    // When the folder under the temporary folder is another user's too, the home folder's is taken.
    if (geteuid() != 0) return;
    const fs::path temporary = root / "taken" / "tmp";
    const fs::path taken = temporary / ("hangrel-" + std::to_string(getuid()));
    fs::create_directories(taken);
    ASSERT_EQ(::chown(taken.c_str(), 4321, 4321), 0);
    const CEnvironmentGuard tmpGuard("TMPDIR", temporary.string());
    const CEnvironmentGuard homeGuard("HOME", (root / "taken" / "home").string());
    testing::internal::CaptureStderr();
    CSingleInstance first("hangrel-test", taken.string());
    EXPECT_EQ(first.Claim(0), EClaim::kFirst);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.Folder(), (root / "taken" / "home" / ".cache" / "hangrel").string());
    EXPECT_EQ(fs::status(first.Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ClaimBeside("hangrel-test", taken.string(), 41), EClaim::kHandedOver);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(HandedOver(41));
}

// Six airplanes of the sample's first kind and the sample helicopter, for the form's compare buttons.
const std::string& FormLibrary() {
    static const std::string path = [] {
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        const std::string library = TestFile("form.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, library, error)) << error;
        return library;
    }();
    return path;
}

class LeftFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(FormLibrary(), std::string()));
        m_file = std::make_unique<CRegistryFile>(m_settings.UserPath(), true);
        m_doc = std::make_unique<CTarvikDoc>(*m_file);
        SLeftFormCommands commands;
        commands.hasReport = [] { return true; };
        commands.print = [this] { ++m_prints; };
        m_form = std::make_unique<CLeftForm>(*m_doc, commands);
        m_form->resize(300, 600);
        m_form->show();
        m_form->OnInitialUpdate();
    }
    void TearDown() override {
        m_form.reset();
        m_doc.reset();
    }

    CTempSettingsFolder m_settings;
    std::unique_ptr<CRegistryFile> m_file;
    std::unique_ptr<CTarvikDoc> m_doc;
    std::unique_ptr<CLeftForm> m_form;
    int m_prints = 0;
};

TEST_F(LeftFormTest, TheFileTabShowsCommandButtonsThatNeedSomethingShown) {
    m_doc->OnTabChanged(0);
    ASSERT_NE(m_form->CommandButton(LeftFormCommand::kPrint), nullptr);
    EXPECT_FALSE(m_form->CommandButton(LeftFormCommand::kPrint)->isEnabled());
    EXPECT_FALSE(m_form->CommandButton(LeftFormCommand::kCreatePdf)->isEnabled());
    EXPECT_TRUE(m_form->CommandButton(LeftFormCommand::kSettings)->isEnabled());
    EXPECT_EQ(m_form->CommandButton(LeftFormCommand::kExit)->text(), "Exit");
    EXPECT_FALSE(m_form->Tree().isVisible());

    m_doc->OnTabChanged(1);
    m_doc->SelectObject(1001, false);
    m_doc->OnTabChanged(0);
    ASSERT_TRUE(m_form->CommandButton(LeftFormCommand::kPrint)->isEnabled());
    m_form->CommandButton(LeftFormCommand::kPrint)->click();
    EXPECT_EQ(m_prints, 1);
    m_doc->OnTabChanged(1);
    EXPECT_EQ(m_form->CommandButton(LeftFormCommand::kPrint), nullptr);
    EXPECT_TRUE(m_form->Tree().isVisible());
}

TEST_F(LeftFormTest, TheCompareButtonAddsAndRemoves) {
    m_doc->OnTabChanged(2);
    QPushButton& add = m_form->AddButton();
    ASSERT_TRUE(add.isVisible());
    // 5 pixels from the bottom-right corner.
    EXPECT_EQ(add.geometry().right() + 1, m_form->width() - 5);
    EXPECT_EQ(add.geometry().bottom() + 1, m_form->height() - 5);
    ASSERT_TRUE(m_form->Tree().SelectObjectInTree(1002));
    m_form->UpdateAddButton();
    EXPECT_EQ(add.text(), "Add");
    EXPECT_TRUE(add.isEnabled());
    add.click();
    EXPECT_TRUE(m_doc->IsObjectShown(1002));
    m_form->UpdateAddButton();
    EXPECT_EQ(add.text(), "Remove");
    add.click();
    EXPECT_FALSE(m_doc->IsObjectShown(1002));
}

TEST_F(LeftFormTest, AHandedOverIdIsSelectedOutsideCompareModeOnly) {
    HandOverWord() = 1003;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), 1003u);
    m_doc->OnTabChanged(2);
    HandOverWord() = 1004;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);  // cleared and dropped
    EXPECT_NE(m_form->Tree().GetSelectedObjectId(), 1004u);
    HandOverWord() = 1000001;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
}

// The "Add >>" button, not compare mode, drops a handed-over id: on the File tab it is hidden, and the id
// is selected in the tree.
TEST_F(LeftFormTest, AHandedOverIdIsSelectedOnTheFileTabInCompareMode) {
    m_doc->OnTabChanged(2);
    m_doc->OnTabChanged(0);
    ASSERT_TRUE(m_doc->IsCompareMode());
    HandOverWord() = 1004;
    m_form->PollHandOver();
    EXPECT_EQ(HandOverWord().load(), 0u);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), 1004u);
}

// Five airplanes added with the button, then back to the Overview: the first stays, also once the tree
// has had the time to report its selection (it had the airplane added last selected).
TEST_F(LeftFormTest, LeavingCompareKeepsTheFirstAirplane) {
    m_doc->OnTabChanged(2);
    const unsigned order[] = {1004, 1001, 1002, 1003, 1005};
    for (unsigned id : order) {
        ASSERT_TRUE(m_form->Tree().SelectObjectInTree(id));
        m_form->UpdateAddButton();
        QTest::mouseClick(&m_form->AddButton(), Qt::LeftButton);
    }
    ASSERT_EQ(m_doc->GetShownCount(), 5);
    m_doc->OnTabChanged(1);
    ProcessEventsFor(3 * CSelectObjectTreeCtrl::kSelectionDelayMs);
    ASSERT_EQ(m_doc->GetShownCount(), 1);
    EXPECT_EQ(m_doc->GetShownObjectId(0), order[0]);
    EXPECT_EQ(m_form->Tree().GetSelectedObjectId(), order[0]);
}

TEST(LibraryFailure, SaysWhyWhenTheReaderKnows) {
    EXPECT_EQ(CTarvikApp::LibraryFailureText(""), "Could not load library!");
    EXPECT_EQ(CTarvikApp::LibraryFailureText("The file is missing."),
              "Could not load library!\nThe file is missing.");
    EXPECT_EQ(CTarvikApp::LibraryFailureReason(""),
              "No data folder is set for this installation (the setting \"DataPath\").");
}

}  // namespace
