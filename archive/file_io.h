#pragma once
// Whole-file reads and writes of files that come from or go to outside: a read takes only a regular
// file of a bounded size (never a folder, a pipe or a device, which could hang or flood the reader),
// and a write replaces its file as a whole or not at all.

#include <cstddef>
#include <string>
#include <utility>

// What a symbolic link at the path itself stands for. Follow: the user's own link to where the file
// really lives, read and written through. Name: only the name counts, as where others may place a link
// or a hard link: a read refuses a link, a write replaces the name itself and never reaches the file a
// link or another name leads to.
enum class EPathLinks { Follow, Name };

// Replaces the file through a temporary file beside it, flushed to disk, and a rename, so that a crash
// or a full disk leaves the old file or the new one, never a part. A new file gets the access any new
// file of the user gets (0666 less the umask, or the folder's default ACL); a replaced file keeps its
// mode without the set-user-id, set-group-id and sticky bits, and its group where the user may give it. With
// EPathLinks::Follow a symbolic link keeps pointing at the replaced file, and a file with further hard links
// is rewritten in place instead, after a complete copy of the new content is on disk beside it. The folder is
// created when missing. On failure the problem says why.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string& problem,
                           EPathLinks links = EPathLinks::Follow);

// A new, empty file beside the target ("<target>.XXXXXX") under a name nobody holds (O_EXCL, never through
// a link), with the access any new file of the user gets there; its descriptor, or -1 with errno set.
// For writers that fill a file of their own before it takes the target's place.
int CreateFileBeside(const std::string& target, std::string& temp);

// Flushes a folder's entries (the names made, renamed or removed in it) to disk, so that a rename in it
// outlives a power cut; false when the folder cannot be opened or flushed.
bool SyncFolder(const std::string& folder);

enum class EFileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// The whole content of a regular file of at most maxBytes bytes; with EPathLinks::Name a symbolic link at
// the path is NotRegular.
EFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                          EPathLinks links = EPathLinks::Follow);

// Writes all bytes to a file descriptor, retrying after interruptions; false on a write error.
bool WriteAllBytes(int fd, const char* bytes, std::size_t size);

// Owns a file descriptor and closes it when it goes.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor();
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor over; it is no longer closed here.
    int Release() { return std::exchange(m_fd, -1); }
    // Closes now; false when closing reports an error (a write that did not reach the disk).
    bool Close();

private:
    int m_fd;
};
