#include "orderlogfile.h"

#include "wholefile.h"

#include "platform/files/fileio.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kMagic[4] = {'g', 'L', 'T', 'Z'};
constexpr uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kReadAhead = std::size_t(256) << 10;

void PutLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetLe32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool WriteRun(int fd, const std::string& bytes)
{
    return platform::WriteFully(fd, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

std::string Header()
{
    std::string out(kMagic, 4);
    PutLe32(out, kVersion);
    return out;
}

// The version of an open file read from its start: 0 when it cannot be read,
// 1 without the magic (or when too short for a header), else the header's.
int VersionOf(int fd)
{
    unsigned char head[kHeaderSize];
    ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n < 0)
        return 0;
    if (n < static_cast<ssize_t>(kHeaderSize) || std::memcmp(head, kMagic, 4) != 0)
        return 1;
    // A damaged header may hold any number: 0 and those past int's range
    // would read as "cannot be read" or as an empty file, so they count as
    // some other version, which the next append replaces.
    uint32_t version = GetLe32(head + 4);
    return version >= 1 && version <= uint32_t(INT_MAX) ? static_cast<int>(version) : INT_MAX;
}

} // namespace

CNVQLogFile::CNVQLogFile(std::string path) : path_(std::move(path)) {}

CNVQLogFile::~CNVQLogFile() { Close(); }

int CNVQLogFile::GetVersion() const
{
    platform::UniqueFd fd(platform::OpenRegularFile(path_, O_RDONLY));
    if (!fd)
        return 1;
    int version = VersionOf(fd.Get());
    return version == 0 ? 1 : version;
}

int CNVQLogFile::Append(int level, const std::string& text, int rollNumber)
{
    // The text ends at its first NUL, as it will when read back.
    std::string body(text.c_str());
    std::string record;
    PutLe32(record, static_cast<uint32_t>(platform::CurrentClock().Now()));
    PutLe32(record, static_cast<uint32_t>(rollNumber));
    PutLe32(record, static_cast<uint32_t>(body.size() + 1));
    PutLe32(record, static_cast<uint32_t>(level));
    record += body;
    record += '\0';

    platform::UniqueFd fd(platform::OpenRegularFile(path_, O_RDWR | O_CREAT, 0600));
    if (!fd)
        return -1;
    // Writers queue behind each other; readers take no lock and are not waited for.
    int result = -1;
    bool replace = false;
    if (::flock(fd.Get(), LOCK_EX) == 0) {
        struct stat st {};
        int version = ::fstat(fd.Get(), &st) == 0 ? (st.st_size == 0 ? -1 : VersionOf(fd.Get())) : 0;
        if (version == -1) {
            // A file this append created (or an empty one): it gets the header first.
            if (WriteRun(fd.Get(), Header() + record))
                result = 0;
            else if (::ftruncate(fd.Get(), 0) != 0)
                result = -1;
        } else if (version == static_cast<int>(kVersion)) {
            off_t end = ::lseek(fd.Get(), 0, SEEK_END);
            if (end >= 0) {
                if (WriteRun(fd.Get(), record))
                    result = 0;
                else if (::ftruncate(fd.Get(), end) != 0) // no half record for readers to stop at
                    result = -1;
            }
        } else if (version != 0) {
            replace = true;
        }
    }
    fd.Close();
    // Another format: the log starts again in this one (after letting go of
    // the lock, which the safe save takes for itself).
    if (replace)
        result = SaveWholeFile(path_, Header() + record) ? 0 : -1;
    return result;
}

int CNVQLogFile::AppendString(int level, unsigned id, int rollNumber)
{
    const char* text = platform::LoadResourceString(id);
    return Append(level, text ? text : "", rollNumber);
}

bool CNVQLogFile::ReadFirst(OrderLogEntry& entry, std::string& text)
{
    Close();
    readFd_ = platform::UniqueFd(platform::OpenRegularFile(path_, O_RDONLY));
    if (!readFd_)
        return false;
    readVersion_ = VersionOf(readFd_.Get());
    if (readVersion_ > 1 && ::lseek(readFd_.Get(), kHeaderSize, SEEK_SET) < 0)
        readVersion_ = 0;
    return ReadNext(entry, text);
}

bool CNVQLogFile::Buffered(uint64_t count)
{
    std::size_t have = readBuffer_.size() - readPos_;
    if (have >= count)
        return true;
    // A length beyond the rest of the file is a record cut short: no buffer for it.
    off_t here = ::lseek(readFd_.Get(), 0, SEEK_CUR);
    struct stat st {};
    if (here < 0 || ::fstat(readFd_.Get(), &st) != 0 || count - have > static_cast<uint64_t>(st.st_size - here))
        return false;
    readBuffer_.erase(readBuffer_.begin(), readBuffer_.begin() + static_cast<std::ptrdiff_t>(readPos_));
    readPos_ = 0;
    std::size_t more = static_cast<std::size_t>(std::max<uint64_t>(count - have, kReadAhead));
    readBuffer_.resize(have + more);
    int64_t n = platform::ReadFully(readFd_.Get(), readBuffer_.data() + have, more);
    readBuffer_.resize(have + static_cast<std::size_t>(std::max<int64_t>(n, 0)));
    return readBuffer_.size() >= count;
}

bool CNVQLogFile::ReadNext(OrderLogEntry& entry, std::string& text)
{
    if (!readFd_ || (readVersion_ != 1 && readVersion_ != 2))
        return false;
    std::size_t headSize = readVersion_ == 1 ? 12 : 16;
    if (!Buffered(headSize))
        return false;
    const auto* head = reinterpret_cast<const unsigned char*>(readBuffer_.data() + readPos_);
    OrderLogEntry e;
    e.time = GetLe32(head);
    if (readVersion_ == 1) {
        e.length = GetLe32(head + 4);
        e.level = GetLe32(head + 8);
    } else {
        e.rollNumber = GetLe32(head + 4);
        e.length = GetLe32(head + 8);
        e.level = GetLe32(head + 12);
    }
    if (!Buffered(headSize + uint64_t(e.length)))
        return false;
    const char* body = readBuffer_.data() + readPos_ + headSize;
    entry = e;
    text.assign(body, strnlen(body, e.length));
    readPos_ += headSize + e.length;
    return true;
}

bool CNVQLogFile::Close()
{
    readBuffer_.clear();
    readPos_ = 0;
    if (!readFd_)
        return false;
    readFd_.Close();
    return true;
}
