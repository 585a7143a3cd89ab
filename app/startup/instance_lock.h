#pragma once
// The lock that says a copy of the program runs: a file held locked with `flock` on an open descriptor for
// as long as the copy runs. The kernel lets the lock go when its holder ends, however it ends, so a lock
// that nobody holds has no holder, and the lock of a crashed copy is simply taken: nothing is ever removed
// to take a lock, and what the file holds, its age and its mode do not matter. A copy that has opened the
// file and not yet locked it therefore never loses it to another copy. The file is opened for reading
// only, so that a read-only one left behind (a umask of 0222) is taken as well, and it stays when the
// copy ends.
//
// An earlier release held the same file with QLockFile, which locks it with `flock` as well, and removed
// it when it ended: the two releases see each other's lock as held, and a file locked here that was
// removed or replaced meanwhile is not the lock any more, so the lock is kept only while the path still
// names the file locked.
//
// The descriptor is closed on exec, so that a program started from this one (a help or PDF viewer) does
// not hold the lock once this copy has ended.

#include <string>
#include <utility>

enum class ELock {
    kTaken,         // this copy holds the lock
    kHeld,          // another process holds it
    kCannotBeMade,  // it cannot be opened or locked at all (a read-only or full file system, no locks)
};

class CInstanceLock {
public:
    explicit CInstanceLock(std::string path) : m_path(std::move(path)) {}
    ~CInstanceLock();  // lets the lock go
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Tries once, without waiting.
    ELock Take();
    const std::string& Path() const { return m_path; }
    // Why the lock cannot be made, after kCannotBeMade.
    const std::string& Problem() const { return m_problem; }

private:
    std::string m_path;
    std::string m_problem;
    int m_fd = -1;
};
