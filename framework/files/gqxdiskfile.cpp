/*
 * Reads, writes and manages one file on disk, holding a rewrite of an existing file apart from the
 * old content until the file is closed. Open picks between two ways of writing, the target in
 * place or a temporary file beside it, and records the choice in safeSave_ and created_. Close
 * uses those two flags to choose between commit, removal and folder sync, then clears them.
 * Delete, Rename and CopyTo call Close first, so that they act on the committed file. Fail keeps
 * the OS error for GetErrorText.
 */
#include "gqxdiskfile.h"

#include "platform/files/fileio.h"
#include "platform/files/filenames.h"
#include "platform/files/safesave.h"
#include "platform/system/memory.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

constexpr uint32_t kWriteBits = 0222;
constexpr char kTempPrefix[] = "GQX";
constexpr uint32_t kCopyBlock = 16384;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

platform::FileAccess AccessOf(unsigned flags)
{
    switch (flags & GQXFile::kAccessMask) {
    case 0:
        return platform::FileAccess::Read;
    case 1:
        return platform::FileAccess::Write;
    default:
        return platform::FileAccess::ReadWrite;
    }
}

} // namespace

GQXDiskFile::GQXDiskFile(const GQPathString& path) : path_(path) {}

// fd_ and created_ are not copied, so the copy starts closed, and its destructor can neither close
// the original's descriptor nor remove the file the original created.
GQXDiskFile::GQXDiskFile(const GQXDiskFile& other)
    : GQXFile(other), path_(other.path_), tempPath_(other.tempPath_), safeSave_(other.safeSave_)
{
}

GQXDiskFile::~GQXDiskFile() { Close(0); }

GQXFile* GQXDiskFile::Clone() const { return new GQXDiskFile(*this); }

std::string GQXDiskFile::DiskPath() const { return platform::ResolvePathIgnoreCase(path_.CStr()); }

bool GQXDiskFile::Info(platform::FileInfo& info) const
{
    // The path as written names the file nearly always: look for another
    // spelling only when it does not.
    if (platform::GetFileInfo(path_.CStr(), info))
        return true;
    std::string disk = DiskPath();
    return disk != path_.CStr() && platform::GetFileInfo(disk, info);
}

// Must run directly after the failed platform call, before another one can change the OS error.
// The 0 it returns doubles as the caller's failure result, including the byte count of Read.
int GQXDiskFile::Fail()
{
    KeepError(static_cast<uint32_t>(platform::LastOsError()));
    return 0;
}

const char* GQXDiskFile::GetPath() const { return safeSave_ ? tempPath_.CStr() : path_.CStr(); }

GQString GQXDiskFile::GetExtension() const
{
    std::string p = path_.CStr();
    // Searches backwards, so the last dot of the last path component wins: "photo.jpeg" stops at
    // index 5 and gives ".jpe", since the four characters include the dot. A separator ends the
    // search, so a dot in a folder name is not taken.
    for (std::size_t i = p.size(); i > 0; --i) {
        char c = p[i - 1];
        if (IsSeparator(c))
            break;
        // A dot that starts the name (".profile") is no extension.
        if (c == '.' && i - 1 > 0 && !IsSeparator(p[i - 2]))
            return GQString(p.substr(i - 1, 4).c_str());
    }
    return GQString();
}

uint32_t GQXDiskFile::GetSize() const
{
    platform::FileInfo info;
    return Info(info) ? static_cast<uint32_t>(info.size) : 0;
}

// pick selects one timestamp from the attributes, so the six getters share one lookup; a file
// without attributes gives 0.
template <typename Pick> std::time_t GQXDiskFile::Time(Pick pick, bool local) const
{
    platform::FileInfo info;
    if (!Info(info))
        return 0;
    std::time_t t = pick(info);
    return local ? platform::LocalWallClock(t) : t;
}

std::time_t GQXDiskFile::GetModifiedTime() const
{
    return Time([](auto& i) { return i.modified; }, false);
}
std::time_t GQXDiskFile::GetModifiedTimeLocal() const
{
    return Time([](auto& i) { return i.modified; }, true);
}
std::time_t GQXDiskFile::GetCreationTime() const
{
    return Time([](auto& i) { return i.created; }, false);
}
std::time_t GQXDiskFile::GetCreationTimeLocal() const
{
    return Time([](auto& i) { return i.created; }, true);
}
std::time_t GQXDiskFile::GetAccessTime() const
{
    return Time([](auto& i) { return i.accessed; }, false);
}
std::time_t GQXDiskFile::GetAccessTimeLocal() const
{
    return Time([](auto& i) { return i.accessed; }, true);
}

int GQXDiskFile::IsReadOnly() const
{
    platform::FileInfo info;
    return Info(info) && (info.mode & kWriteBits) == 0;
}

// Read-only and back need not restore the old mode: 0666 becomes 0444 and then 0644, because only
// the owner's bit returns. A failure gives 0 without keeping an error.
int GQXDiskFile::ChangeWriteBits(bool writable)
{
    platform::FileInfo info;
    std::string disk = DiskPath();
    if (!platform::GetFileInfo(disk, info))
        return 0;
    // Writable gives the owner the right back; read-only takes it from everyone.
    uint32_t mode = writable ? info.mode | 0200 : info.mode & ~kWriteBits;
    return platform::SetFileMode(disk, mode) ? 1 : 0;
}

int GQXDiskFile::ClearReadOnly() { return ChangeWriteBits(true); }

int GQXDiskFile::SetReadOnly() { return ChangeWriteBits(false); }

int GQXDiskFile::Exists() const
{
    platform::FileInfo info;
    return Info(info) ? 1 : 0;
}

int GQXDiskFile::IsHidden() const
{
    GQString name(path_.GetFileName());
    return name.CStr()[0] == '.' ? 1 : 0;
}

int GQXDiskFile::Open(unsigned flags)
{
    // Reopening commits what the previous open wrote.
    if (fd_ >= 0)
        Close(0);
    // Cleared before anything can fail, so that a refused open leaves no flag for a later Close to
    // act on.
    safeSave_ = false;
    created_ = false;
    std::string disk = DiskPath();
    platform::FileInfo info;
    if ((flags & (kCreate | kReplace)) && platform::GetFileInfo(disk, info)) {
        // A file we may not write is refused before anything is written
        // (a read-only one by the temporary file's creation).
        if (!platform::MayReplace(disk))
            return Fail();
        std::string temp;
        fd_ = platform::CreateTempBeside(disk, kTempPrefix, temp);
        if (fd_ < 0)
            return Fail();
        tempPath_ = temp.c_str();
        safeSave_ = true;
        return 1;
    }
    // Reached when the file is missing or when neither kCreate nor kReplace is given. With
    // kReplace alone create is false, so a missing file makes the open fail.
    bool create = (flags & kCreate) != 0;
    fd_ = platform::OpenShared(disk, AccessOf(flags), create);
    if (fd_ < 0)
        return Fail();
    created_ = create;
    return 1;
}

// The order matters: sync, close the descriptor, then replace the target, so that the final name
// does not point at content still on its way to the disk. If the sync or the close fails, ok is 0
// and the commit is skipped, which leaves the target's old content in place.
int GQXDiskFile::Close(int discard)
{
    int ok = 1;
    // Only the open that made the temporary file commits or drops it; a copy
    // (Clone) shares its name but not the content being written.
    bool ownsTemp = fd_ >= 0;
    if (fd_ >= 0) {
        // A kept file is on the disk when Close returns, new or replaced.
        if ((safeSave_ || created_) && !discard && !platform::SyncFile(fd_))
            ok = Fail();
        if (!platform::CloseFile(fd_))
            ok = Fail();
        // Reset even when closing failed, so that a second Close does not use the old descriptor
        // number again.
        fd_ = -1;
    }
    if (safeSave_ && !ownsTemp) {
        safeSave_ = false;
        tempPath_ = "";
    } else if (safeSave_) {
        // A commit that cannot be made leaves the old file and the temporary one.
        if (!discard && ok && !platform::CommitReplace(tempPath_.CStr(), DiskPath()))
            ok = Fail();
        if (discard && !platform::RemoveFile(tempPath_.CStr()))
            ok = Fail();
        safeSave_ = false;
        tempPath_ = "";
    } else if (discard && created_ && !platform::RemoveFile(DiskPath())) {
        ok = Fail();
    } else if (created_ && ownsTemp && !discard && ok && !platform::SyncFolderOf(DiskPath())) {
        ok = Fail();
    }
    // Without this, a later Close(1) on the closed object would remove a file that was already
    // kept.
    created_ = false;
    return ok;
}

uint32_t GQXDiskFile::Seek(int origin, int32_t offset)
{
    int64_t position = platform::SeekFile(static_cast<int>(fd_), offset, origin);
    return position < 0 ? kBadPosition : static_cast<uint32_t>(position);
}

int32_t GQXDiskFile::Read(void* buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    int64_t n = platform::ReadFully(fd_, buffer, std::min<uint32_t>(count, INT32_MAX));
    return n < 0 ? Fail() : static_cast<int32_t>(n);
}

int32_t GQXDiskFile::Write(const void* buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    int64_t n = platform::WriteFully(fd_, buffer, std::min<uint32_t>(count, INT32_MAX));
    // A short write keeps the OS error too, while the bytes that were written are still counted in
    // the result.
    if (n < static_cast<int64_t>(count))
        Fail();
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int GQXDiskFile::Delete()
{
    // A safe save still pending after the removal would bring the file back when it is committed.
    Close(0);
    return platform::RemoveFile(DiskPath()) ? 1 : Fail();
}

int GQXDiskFile::Rename(const GQPathString& newPath)
{
    Close(0);
    std::string from = DiskPath();
    std::string to = newPath.CStr();
    std::string existing = platform::ResolvePathIgnoreCase(to);
    platform::FileInfo info;
    if (platform::GetFileInfo(existing, info)) {
        // The new name may be this very file (another spelling or link):
        // never delete it, only change its spelling.
        if (platform::SameFile(from, existing)) {
            // Equal names mean the file already has the wanted spelling, so only path_ changes.
            if (from != to && !platform::RenameFile(from, to))
                return Fail();
            path_ = newPath;
            return 1;
        }
        to = existing; // the file of that name, whatever its case, is replaced
    }
    if (!platform::RenameFile(from, to))
        return Fail();
    path_ = newPath;
    return 1;
}

int GQXDiskFile::CopyTo(const GQPathString& target)
{
    Close(0);
    std::string to = target.CStr();
    platform::FileInfo info;
    if (platform::GetFileInfo(platform::ResolvePathIgnoreCase(to), info)) {
        // No system call has failed here, so the error is set by hand for GetErrorText to report.
        KeepError(EEXIST);
        return 0;
    }
    return platform::CopyToNewFile(DiskPath(), to) ? 1 : Fail();
}

// The target is opened first and closed with discard unless the whole copy succeeded, which drops
// the temporary file or the newly created one.
int CopyFileToDisk(GQXFile& source, const GQPathString& target)
{
    GQXDiskFile out(target);
    if (!out.Open(GQXFile::kCreate | GQXFile::kWrite))
        return 0;
    bool copied = false;
    if (source.Open(GQXFile::kRead)) {
        // The end position serves as the size. An empty source gives 0, skips the loop and still
        // counts as copied.
        uint32_t remaining = source.SeekToEnd();
        source.Rewind();
        auto* buffer = static_cast<char*>(platform::Allocate(kCopyBlock));
        copied = buffer && remaining != GQXFile::kBadPosition;
        // Each block must be read and written in full: 40000 bytes go as 16384, 16384 and 7232.
        while (copied && remaining > 0) {
            uint32_t block = std::min(remaining, kCopyBlock);
            copied = source.Read(buffer, block) == static_cast<int32_t>(block) &&
                     out.Write(buffer, block) == static_cast<int32_t>(block);
            remaining -= copied ? block : 0;
        }
        source.Close(0);
        platform::Release(buffer);
    }
    // Close has to run whatever copied says, and its own failure turns a complete copy into 0,
    // since the commit happens there.
    return out.Close(copied ? 0 : 1) && copied ? 1 : 0;
}
