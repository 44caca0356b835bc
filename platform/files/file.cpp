/*
 * Implements a file object over a POSIX descriptor, translating its open flags into open(2) flags
 * and a share lock. Open stores the descriptor and path only after opening, locking and truncating
 * have all succeeded. Read, Write and the position and length methods get the descriptor through
 * Descriptor(), which throws when the file is closed, while Flush, Close and Abort accept a closed
 * file quietly. Open reports failure through its result and the optional error object; the other
 * operations throw FileException, apart from Abort and Exists.
 */
#include "file.h"

#include "fileexception.h"
#include "fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int OpenFlagsFor(unsigned flags)
{
    int access = O_RDONLY;
    // Read-write is tested first, so it wins if both write bits are set. Reading has the value 0
    // and cannot be tested as a bit; it is what remains.
    if (flags & File::modeReadWrite)
        access = O_RDWR;
    else if (flags & File::modeWrite)
        access = O_WRONLY;
    int result = access;
    // For example, modeCreate with modeWrite (0x1001) gives O_WRONLY, O_CREAT and O_TRUNC; adding
    // modeNoTruncate (0x3001) leaves out O_TRUNC.
    if (flags & File::modeCreate)
        result |= O_CREAT | ((flags & File::modeNoTruncate) ? 0 : O_TRUNC);
    return result;
}

// Share modes: an open that denies others anything holds a lock that keeps
// conflicting opens out; writers lock exclusively, readers shared.
ShareLock LockFor(unsigned flags)
{
    // The share mode is a number held in bits 4 to 6, not a set of flags: shareDenyRead (0x30)
    // contains the bits of both 0x10 and 0x20, so it must be compared whole.
    unsigned share = flags & 0x70;
    if (share == File::shareDenyNone || share == File::shareCompat)
        return ShareLock::None;
    bool writes = flags & (File::modeWrite | File::modeReadWrite);
    // shareDenyWrite with modeRead (0x0020) locks shared, so several such readers coexist; with
    // modeReadWrite (0x0022) it locks exclusively.
    return (writes || share == File::shareExclusive) ? ShareLock::Exclusive : ShareLock::Shared;
}

} // namespace

// A virtual call in a destructor stays in this class, so File::Abort runs here even if a derived
// class overrides it.
File::~File() { Abort(); }

bool File::Open(const std::string& path, unsigned flags, FileException* error)
{
    auto fail = [&](int cause, int err) {
        if (error)
            *error = FileException(cause, err, path);
        return false;
    };
    // An object that is already open is refused and keeps its current file.
    if (IsOpen())
        return fail(FileException::invalidFile, 0);
    if (path.empty())
        return fail(FileException::badPath, 0);
    int fd = OpenRegularFile(path, OpenFlagsFor(flags));
    if (fd < 0)
        return fail(FileException::CauseFromErrno(errno), errno);
    if (!TakeShareLock(fd, LockFor(flags))) {
        // errno is copied before close, which may overwrite it.
        int err = errno;
        ::close(fd);
        return fail(FileException::sharingViolation, err);
    }
    // Truncate only once the share lock is held, so a refused open changes nothing.
    if ((OpenFlagsFor(flags) & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return fail(FileException::CauseFromErrno(err), err);
    }
    // Reached only when every step has succeeded, so a failed Open leaves the object closed.
    m_hFile = fd;
    m_strFileName = path;
    return true;
}

int File::Descriptor() const
{
    if (!IsOpen())
        FileException::Throw(FileException::invalidFile, m_strFileName);
    return static_cast<int>(m_hFile);
}

unsigned File::Read(void* buffer, unsigned count)
{
    int64_t n = ReadFully(Descriptor(), buffer, count);
    if (n < 0)
        FileException::ThrowErrno(errno, m_strFileName);
    // The count read never exceeds count, so it fits in unsigned.
    return static_cast<unsigned>(n);
}

void File::Write(const void* buffer, unsigned count)
{
    int fd = Descriptor();
    unsigned done = 0;
    // write may accept only part of the data, so the rest is offered again. If a later round
    // throws, the bytes from earlier rounds stay in the file and the position has moved.
    while (done < count) {
        ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An open descriptor that refuses writes was opened for reading only.
            if (errno == EBADF)
                FileException::Throw(FileException::accessDenied, m_strFileName, errno);
            FileException::ThrowErrno(errno, m_strFileName);
        }
        // No progress and no error: throwing here keeps the loop from running forever.
        if (n == 0)
            FileException::Throw(FileException::diskFull, m_strFileName);
        done += static_cast<unsigned>(n);
    }
}

std::uint64_t File::Seek(std::int64_t offset, SeekPosition from)
{
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    // Seek(-10, end) in a 100-byte file returns 90; a target before the start fails and throws
    // badSeek.
    off_t pos = ::lseek(Descriptor(), offset, whence);
    if (pos < 0)
        FileException::Throw(FileException::badSeek, m_strFileName, errno);
    return static_cast<std::uint64_t>(pos);
}

std::uint64_t File::GetPosition() const
{
    off_t pos = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (pos < 0)
        FileException::Throw(FileException::badSeek, m_strFileName, errno);
    return static_cast<std::uint64_t>(pos);
}

std::uint64_t File::GetLength() const
{
    struct stat st {};
    // Asking for the status leaves the file position alone, which seeking to the end would not.
    if (::fstat(Descriptor(), &st) != 0)
        FileException::ThrowErrno(errno, m_strFileName);
    return static_cast<std::uint64_t>(st.st_size);
}

void File::SetLength(std::uint64_t length)
{
    if (::ftruncate(Descriptor(), static_cast<off_t>(length)) != 0) {
        // ftruncate reports a descriptor not open for writing with one of these codes, hence
        // accessDenied.
        if (errno == EBADF || errno == EINVAL)
            FileException::Throw(FileException::accessDenied, m_strFileName, errno);
        FileException::ThrowErrno(errno, m_strFileName);
    }
}

void File::Flush()
{
    // EINVAL means that the descriptor's file does not support syncing, which is not treated as a
    // failure.
    if (IsOpen() && ::fdatasync(static_cast<int>(m_hFile)) != 0 && errno != EINVAL)
        FileException::ThrowErrno(errno, m_strFileName);
}

void File::Close()
{
    if (!IsOpen())
        return;
    int fd = static_cast<int>(m_hFile);
    // The object is marked closed before close can fail, so an exception leaves no stale
    // descriptor to be closed again. The path is gone by then, so the exception carries none.
    m_hFile = hFileNull;
    m_strFileName.clear();
    if (::close(fd) != 0 && errno != EINTR)
        FileException::ThrowErrno(errno, {});
}

void File::Abort()
{
    if (!IsOpen())
        return;
    ::close(static_cast<int>(m_hFile));
    m_hFile = hFileNull;
    m_strFileName.clear();
}

bool File::Exists(const std::string& path)
{
    struct stat st {};
    // Follows links and is also true for a folder; a path that cannot be examined counts as
    // absent.
    return ::stat(path.c_str(), &st) == 0;
}

void File::Remove(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        FileException::ThrowErrno(errno, path);
}

void File::Rename(const std::string& from, const std::string& to)
{
    // An existing file named to is replaced. The exception names from, whichever path caused the
    // failure.
    if (::rename(from.c_str(), to.c_str()) != 0)
        FileException::ThrowErrno(errno, from);
}

} // namespace platform
