#pragma once
// One running copy of the program per user and display. The first copy holds a lock (instance_lock.h) and
// listens on a local socket, both in the user's runtime folder (mode 0700, so only the same user reaches
// them); a later copy finds the lock held, hands its object id ("selobj=") to the running copy through the
// socket and ends once the running copy has answered that it took the id. The lock of a copy that ended,
// also one that crashed, is free and simply taken; a socket file left behind is replaced.
//
// The lock, not the socket, says whether a copy runs: a copy that holds the lock but does not answer (it
// is still starting, busy, or every place for a peer is taken) is asked again for a few seconds, and then
// this copy ends and says so. Running beside it made a second full copy, and ending without its answer
// lost the hand-over whenever the running copy dropped the peer unread.
//
// A runtime folder that is not ours and private (another user's, a link, not a folder), or that holds a
// folder at the socket path or anything but a file at the lock path, is passed over for a private folder
// of our own (under the temporary folder, then under the home folder), and standard error says so; every
// copy asks the same questions and meets the others there. What is found in a folder passed over is left
// as it is.
//
// The running copy keeps at most a few peers open and drops one that has not sent its line within about a
// second, so that connections that send nothing cannot use up its descriptors; when it cannot take a peer
// all the same (the process is out of descriptors), it keeps its socket and tries again a second later. A
// peer whose line is not a hand-over is closed unanswered.
//
// The socket is a plain local socket watched by the event loop: Qt's network module, which the program used
// for it, brought a chain of network and security libraries that every start loaded and relocated.
//
// The handed-over id is kept in one word that the left form polls every 100 ms, as a second copy's id and
// the program's own "selobj=" both arrive there; the running copy answers once the id is there.

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CInstanceLock;

// The id after "selobj=" (any case) in a command line: blanks trimmed, leading digits as a number (0 when
// there are none, or when the number does not fit). Nothing when the key is not there.
std::optional<unsigned> ParseSelectObjectArgument(const std::string& commandLine);
// The id in a later copy's hand-over line (trimmed): decimal digits only, else nothing.
std::optional<unsigned> ParseHandOverId(const std::string& text);

// The process-wide hand-over word: 0 nothing handed over.
std::atomic<unsigned>& HandOverWord();

// What a copy found when it claimed.
enum class EClaim {
    kFirst,       // no other copy runs, or there is nowhere to meet one: this copy runs
    kHandedOver,  // the running copy answered that it took the id: this copy ends
    kNoAnswer,    // a copy runs but did not take the id in time: this copy ends, and standard error says so
};

class CSingleInstance {
public:
    // How long a later copy keeps asking a running copy that does not answer.
    static constexpr int kHandOverWindowMs = 5000;

    // `name` tells programs apart (and tests from the program); the folder defaults to $XDG_RUNTIME_DIR,
    // or a private folder under the temporary folder when that is not set.
    explicit CSingleInstance(std::string name, std::string folder = std::string());
    // A peer that has not sent its line after silentMs is dropped; beyond maxPeers open peers a new one is
    // closed at once. The defaults (1,000 ms, 16) serve the program; set before Claim.
    void SetPeerLimits(int silentMs, int maxPeers);
    // The program keeps kHandOverWindowMs; set before Claim.
    void SetHandOverWindow(int milliseconds) { m_handOverWindowMs = milliseconds; }
    ~CSingleInstance();

    // Whether this is the first copy (it then listens for later copies) or another copy runs and took `id`
    // (0: nothing to select, the running copy only comes to the front) or did not answer. Chooses the
    // folder where the copies meet (see above).
    EClaim Claim(unsigned id);
    // Called in the running copy when a later copy starts (after its id was stored in the hand-over word).
    void SetActivation(std::function<void()> activate) { m_activate = std::move(activate); }
    // The folder where the copies meet: the one asked for until Claim chooses.
    const std::string& Folder() const { return m_folder; }
    const std::string& SocketPath() const { return m_socketPath; }

private:
    bool ChooseFolder();
    void Listen();
    bool ListenAgain();
    void StopListening();
    void AcceptPeers();
    static bool HandOver(const std::string& socketPath, unsigned id, const QDeadlineTimer& deadline);

    std::string m_name;
    std::string m_folder;
    std::string m_socketPath;
    std::unique_ptr<CInstanceLock> m_lock;
    int m_listener = -1;                        // the listening socket, or -1
    std::unique_ptr<QSocketNotifier> m_accept;  // its peers are the notifier's children
    std::unique_ptr<QTimer> m_watch;            // after the server: it goes first
    std::function<void()> m_activate;
    int m_handOverWindowMs = kHandOverWindowMs;
    int m_silentMs = 1000;
    int m_maxPeers = 16;
    int m_peers = 0;
};
