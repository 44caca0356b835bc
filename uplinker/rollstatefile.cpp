#include "rollstatefile.h"

#include "wholefile.h"
#include "xmldocument.h"

#include "platform/files/fileio.h"
#include "platform/files/safesave.h"
#include "platform/files/uniquefd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rollstatefile {

namespace {
// Far beyond any real roll.dat; a larger file is not ours.
constexpr uint32_t kLimit = 16384;
// A write this small at the start of a file lies in one disk sector, which a
// device writes whole or not at all, and in one page, which a killed process
// never leaves half copied.
constexpr std::size_t kSector = 512;

// Overwrites a file that already holds as many bytes as the new state: its
// size and blocks stay, so a flush of its data alone makes the state durable,
// where the safe save syncs a new file, renames it and syncs the folder (two
// journal commits). The file, its lock let go, for that flush; none when any
// of it fails (nothing promised about the content then), or when no one may
// write the file (the safe save refuses it).
platform::UniqueFd OverwriteInPlace(const std::string& path, const std::string& bytes)
{
    if (bytes.size() > kSector)
        return {};
    platform::UniqueFd file(platform::OpenRegularFile(path, O_RDWR));
    const int fd = file.Get();
    if (fd < 0)
        return {};
    struct stat st {};
    char old[kSector];
    const auto size = static_cast<ssize_t>(bytes.size());
    if (!platform::TakeShareLock(fd, platform::ShareLock::Exclusive) || ::fstat(fd, &st) != 0 ||
        st.st_size != size || (st.st_mode & 0222) == 0 || ::pread(fd, old, bytes.size(), 0) != size)
        return {};
    // Only the bytes that change are written: mostly a single digit or flag,
    // which no crash and no short write can leave half done.
    std::size_t first = 0, end = bytes.size();
    while (first < end && old[first] == bytes[first])
        ++first;
    while (end > first && old[end - 1] == bytes[end - 1])
        --end;
    const auto count = static_cast<ssize_t>(end - first);
    if (::pwrite(fd, bytes.data() + first, end - first, static_cast<off_t>(first)) != count)
        return {};
    // Readers may come while the flush runs.
    ::flock(fd, LOCK_UN);
    return file;
}

// A temporary file beside path holding bytes, synced when sync asks; its name
// in temp. None (and no temporary file left) when any of it fails.
platform::UniqueFd WriteTempBeside(const std::string& path, const std::string& bytes, bool sync, std::string& temp)
{
    // The prefix of the disk file's temporaries, which an order's next session clears when abandoned.
    platform::UniqueFd file(platform::CreateTempBeside(path, "GQX", temp));
    const int fd = file.Get();
    if (fd < 0)
        return {};
    if (platform::WriteFully(fd, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()) ||
        (sync && !platform::SyncFile(fd))) {
        ::unlink(temp.c_str());
        return {};
    }
    return file;
}

// A safe save for a first file as for a later one, so that no reader ever sees
// a part-written state: a temporary file beside it, synced, renamed over it, the
// folder synced. On failure the old file stays.
bool SaveNow(const std::string& path, const std::string& bytes)
{
    std::string temp;
    platform::UniqueFd file = WriteTempBeside(path, bytes, true, temp);
    if (!file)
        return false;
    if (file.Close() == 0 && platform::CommitReplace(temp, path))
        return true;
    ::unlink(temp.c_str());
    return false;
}

// SaveNow with its waits for the disk behind the caller where nothing is lost
// by them: the rename's flush always, and the new file's own when there is no
// old file (a first state that fails to reach the disk reads as no roll, as a
// missing one does). An old file is replaced only by one already on the disk.
bool SaveBehind(const std::string& path, const std::string& bytes, platform::FlushBehind& flush)
{
    struct stat st {};
    const bool first = ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
    std::string temp, folder;
    platform::UniqueFd file = WriteTempBeside(path, bytes, !first, temp);
    if (!file)
        return false;
    if (!platform::RenameOver(temp, path, folder)) {
        ::unlink(temp.c_str());
        return false;
    }
    // In-place writes lock the file they change.
    ::flock(file.Get(), LOCK_UN);
    platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool started = !first || flush.Start(std::move(file), platform::FlushBehind::Sync::Whole);
    if (started && flush.Start(std::move(dir), platform::FlushBehind::Sync::Whole))
        return true;
    // A flush that fails at once, or a folder that cannot be opened: the long way.
    return SaveNow(path, bytes);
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

Writer::Writer(std::string path) : path_(std::move(path)) {}

Writer::~Writer() { Settle(); }

bool Writer::Write(const RollState& state)
{
    // A step that keeps the record's length (most do: only a count gaining a
    // digit changes it) overwrites it where it is; the first write, any other,
    // and one that fails part-way, go through a safe save.
    std::string bytes = Format(state);
    platform::UniqueFd file = OverwriteInPlace(path_, bytes);
    if (file && flush_.Start(std::move(file))) {
        flushing_ = std::move(bytes);
        return true;
    }
    // The safe save replaces the file that earlier flushes were for.
    Settle();
    flushing_.clear();
    if (!SaveBehind(path_, bytes, flush_))
        return false;
    flushing_ = std::move(bytes);
    return true;
}

bool Writer::Settle()
{
    if (flush_.Wait())
        return true;
    // A flush failed: what the file should hold is made durable the long way.
    return !flushing_.empty() && SaveNow(path_, flushing_);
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
