#pragma once
// Unbuffered file access on descriptors, with the share modes of the original
// platform: readers share, a writer excludes everyone (flock, so among our own
// programs). Other code shares the file position through the descriptor, so
// nothing here buffers. Failures return -1 (or false) with errno set.
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace platform {

// The error of an open refused because the path names a device, a pipe or a
// socket: no errno value of the system says so. OsErrorText gives "Not a
// regular file"; FileException maps it to accessDenied.
constexpr int kNotRegularFile = 0x10001;

// The one way to open a file that the programs read or rewrite (pictures,
// order files, documents, settings files of their own): every open of such a
// file by path goes through here. The open never waits (a pipe with no writer,
// a device), and anything but a regular file is refused before a byte is
// read: a folder with EISDIR, a device, pipe or socket with kNotRegularFile.
// Symbolic links are followed; creating through a link that leads nowhere is
// refused with ENOENT. flags are open(2)'s; O_CLOEXEC and O_NOCTTY
// are always added, and O_TRUNC is not applied (empty the file once its share
// lock is held, so that a refused open changes nothing). The descriptor, in
// blocking mode, or -1 with errno set.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

enum class FileAccess { Read, Write, ReadWrite };

// Opens an existing file, or creates or empties it when create is set, and
// takes the share lock of the access; a file another opener holds against it
// fails with EBUSY. Descriptors are not inherited by child processes.
int OpenShared(const std::string& path, FileAccess access, bool create);
// Whether a writer could open the existing file now: write permission on a
// writable file system (EACCES, EROFS) and no other opener holding it (EBUSY).
// Nothing is opened for writing, so watchers of the folder see no change.
bool MayReplace(const std::string& path);
// How an open keeps other openers out: Shared admits other Shared holders,
// Exclusive no one. The one place a share lock is taken.
enum class ShareLock { None, Shared, Exclusive };
// Takes the lock on an open descriptor without waiting: false with errno
// EWOULDBLOCK when another opener holds a conflicting one. None takes nothing.
bool TakeShareLock(int fd, ShareLock lock);
// Takes the share lock of the access (readers Shared, writers Exclusive) on an
// open descriptor; false with errno EBUSY when another opener holds it.
bool LockShared(int fd, FileAccess access);
// Reads until count bytes or the end; the bytes read, or -1.
int64_t ReadFully(int fd, void* buffer, std::size_t count);
// Writes all count bytes; the bytes written (fewer only when a write failed), or -1.
int64_t WriteFully(int fd, const void* buffer, std::size_t count);
// origin 0 start, 1 current, 2 end; the new position, or -1.
int64_t SeekFile(int fd, int64_t offset, int origin);
bool CloseFile(int fd);

bool RemoveFile(const std::string& path);
// Renames in one step, replacing a file of the new name.
bool RenameFile(const std::string& from, const std::string& to);
// Gives the file from the new name to on the same file system, never
// replacing a file of that name; false (nothing changed) when to exists or
// the two are on different file systems.
bool MoveToNewName(const std::string& from, const std::string& to);
// Copies from to a new file to (with from's permissions); fails with EEXIST
// when to exists, and leaves nothing behind on failure.
bool CopyToNewFile(const std::string& from, const std::string& to);

// The last error of the calling thread's OS calls, and the system's text for a code.
int LastOsError();
std::string OsErrorText(int code);

struct FileInfo {
    uint64_t size = 0;
    uint32_t mode = 0; // permission bits
    bool isFolder = false;
    std::time_t modified = 0;
    std::time_t accessed = 0;
    std::time_t created = 0; // the birth time where the file system keeps one, else the change time
};
// False when the file cannot be found. Inside a FolderLookupScope the file is
// looked up relative to its folder's descriptor (folderlookupscope.h).
bool GetFileInfo(const std::string& path, FileInfo& info);
// The same for name relative to an open folder's descriptor (AT_FDCWD: the
// working folder), following a symbolic link as GetFileInfo does.
bool GetFileInfoAt(int folderFd, const char* name, FileInfo& info);
bool SetFileMode(const std::string& path, uint32_t mode);
// Seconds of local wall-clock time for a moment (the moment plus the zone's offset then).
std::time_t LocalWallClock(std::time_t t);

} // namespace platform
