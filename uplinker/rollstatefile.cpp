#include "rollstatefile.h"

#include "fileio.h"
#include "safesave.h"
#include "uniquefd.h"
#include "wholefile.h"
#include "xmldocument.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rollstatefile {

namespace {
// Far beyond any real roll.dat; a larger file is not ours.
constexpr uint32_t kLimit = 16384;
// A write this small at the start of a file lies in one disk sector, which a
// device writes whole or not at all, and in one page, which a killed process
// never leaves half copied.
constexpr std::size_t kSector = 512;

// Overwrites a file that already holds as many bytes as the new state, and
// flushes the data alone: the file's size and blocks stay, so nothing else
// needs committing, where the safe save syncs a new file, renames it and
// syncs the folder (two journal commits). A file that no one may write is
// left to the safe save, which refuses it. False, with nothing promised about
// the file's content, when any of it fails.
bool OverwriteInPlace(const std::string& path, const std::string& bytes)
{
    if (bytes.size() > kSector)
        return false;
    platform::UniqueFd file(platform::OpenRegularFile(path, O_WRONLY));
    const int fd = file.Get();
    if (fd < 0)
        return false;
    struct stat st {};
    return platform::TakeShareLock(fd, platform::ShareLock::Exclusive) && ::fstat(fd, &st) == 0 &&
           st.st_size == static_cast<off_t>(bytes.size()) && (st.st_mode & 0222) != 0 &&
           ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && ::fdatasync(fd) == 0;
}

// A safe save that also makes a new file durable (the disk file's own create
// writes a new file in place, unsynced): a temporary file beside it, synced,
// renamed over it, the folder synced. On failure the old file stays.
bool Replace(const std::string& path, const std::string& bytes)
{
    std::string temp;
    // The prefix of the disk file's temporaries, which an order's next session clears when abandoned.
    platform::UniqueFd file(platform::CreateTempBeside(path, "GQX", temp));
    const int fd = file.Get();
    if (fd < 0)
        return false;
    bool written = platform::WriteFully(fd, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) &&
                   platform::SyncFile(fd) && file.Close() == 0;
    if (written && platform::CommitReplace(temp, path))
        return true;
    ::unlink(temp.c_str());
    return false;
}
} // namespace

std::string Format(const RollState& s)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\"?><RollData><Version>1.0</Version><HeaderSent>%d</HeaderSent>"
                  "<OrderComplete>%d</OrderComplete><GUID>%s</GUID><RollID>%d</RollID>"
                  "<NumImages>%d</NumImages><NumUploaded>%d</NumUploaded></RollData>",
                  s.headerSent ? 1 : 0, s.orderComplete ? 1 : 0, s.guid.substr(0, 64).c_str(), s.rollId,
                  s.numImages, s.numUploaded);
    return buffer;
}

bool Write(const std::string& path, const RollState& state)
{
    // A step that keeps the record's length (most do: only a count gaining a
    // digit changes it) overwrites it where it is; the first write, any other,
    // and one that fails part-way, go through a safe save.
    std::string bytes = Format(state);
    return OverwriteInPlace(path, bytes) || Replace(path, bytes);
}

bool Read(const std::string& path, RollState& state)
{
    std::string bytes;
    CXmlDocument doc;
    if (!ReadWholeFile(path, bytes, kLimit) || !doc.Parse(bytes))
        return false;
    CXmlElement* root = doc.Root();
    CXmlElement* children = root ? root->FirstChild() : nullptr;
    if (!root || !root->NameEquals("RollData") || !children || !doc.ChildTextEquals("Version", "1.0", children))
        return false;
    std::string guid, headerSent, complete, rollId, numImages, numUploaded;
    if (!doc.GetChildText("GUID", guid, children) || !doc.GetChildText("HeaderSent", headerSent, children) ||
        !doc.GetChildText("OrderComplete", complete, children) || !doc.GetChildText("RollID", rollId, children) ||
        !doc.GetChildText("NumImages", numImages, children) ||
        !doc.GetChildText("NumUploaded", numUploaded, children))
        return false;
    state.guid = guid;
    state.headerSent = headerSent != "0";
    state.orderComplete = complete != "0";
    state.rollId = static_cast<int32_t>(std::atol(rollId.c_str()));
    state.numImages = static_cast<int16_t>(std::atoi(numImages.c_str()));
    state.numUploaded = static_cast<int16_t>(std::atoi(numUploaded.c_str()));
    return true;
}

} // namespace rollstatefile
