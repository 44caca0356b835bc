/*
 * Keeps tile data that memory has no room for in a file that lasts only as long as it is open.
 * Create comes first, Extend then reserves disk space, and WriteAt and ReadAt move bytes at given
 * offsets. Close deletes the file by the path Create stored.
 */
#include "tmmspillfile.h"

#include "tmmtiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
TmmFreeSpaceQuery& FreeSpaceQuery()
{
    static TmmFreeSpaceQuery query;
    return query;
}
} // namespace

void TmmSetFreeSpaceQuery(TmmFreeSpaceQuery query) { FreeSpaceQuery() = std::move(query); }

bool TmmSpillFile::Create(const std::string& path)
{
    Close();
    ::unlink(path.c_str());
    // O_EXCL makes the open fail if something reappears at the path after the unlink, so an
    // existing file is not reused.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    fd_ = fd;
    size_ = 0;
    path_ = path;
    return true;
}

void TmmSpillFile::Close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
}

bool TmmSpillFile::Extend(int64_t offset, int64_t ahead)
{
    if (fd_ < 0 || offset < 0 || ahead < 0)
        return false;
    if (offset + 1 <= size_)
        return true;
    // Offset names the last byte needed. With size_ 100, offset 149 and ahead 50, it tries to
    // reach 200 bytes, then settles for 150.
    for (int64_t end : {offset + 1 + ahead, offset + 1}) {
        if (::posix_fallocate(fd_, size_, end - size_) == 0) {
            size_ = end;
            return true;
        }
        if (ahead == 0)
            break;
    }
    return false;
}

long TmmSpillFile::WriteAt(int64_t offset, const void* data, std::size_t bytes)
{
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, bytes - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // A failure after some bytes returns the short count, so callers must compare it with the
        // full size.
        if (n <= 0)
            return done ? long(done) : -1;
        done += std::size_t(n);
    }
    return long(done);
}

long TmmSpillFile::ReadAt(int64_t offset, void* data, std::size_t bytes)
{
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t n = ::pread(fd_, static_cast<char*>(data) + done, bytes - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done ? long(done) : (n == 0 ? 0 : -1);
        done += std::size_t(n);
    }
    return long(done);
}

uint64_t TmmSpillFile::FreeBytes() const
{
    if (FreeSpaceQuery())
        return FreeSpaceQuery()(path_);
    struct statvfs s;
    // A failed query counts as a full disk.
    if (fd_ < 0 || ::fstatvfs(fd_, &s) != 0)
        return 0;
    return uint64_t(s.f_bavail) * uint64_t(s.f_frsize);
}
