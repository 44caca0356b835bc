#include "orderlogfile.h"

#include "clock.h"
#include "fileio.h"
#include "memory.h"
#include "resourcestrings.h"
#include "wholefile.h"

#include <cerrno>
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
    return static_cast<int>(GetLe32(head + 4));
}

} // namespace

CNVQLogFile::CNVQLogFile(std::string path) : path_(std::move(path)) {}

CNVQLogFile::~CNVQLogFile() { Close(); }

int CNVQLogFile::GetVersion() const
{
    int fd = platform::OpenRegularFile(path_, O_RDONLY);
    if (fd < 0)
        return 1;
    int version = VersionOf(fd);
    ::close(fd);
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

    int fd = platform::OpenRegularFile(path_, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return -1;
    // Writers queue behind each other; readers take no lock and are not waited for.
    int result = -1;
    bool replace = false;
    if (::flock(fd, LOCK_EX) == 0) {
        struct stat st {};
        int version = ::fstat(fd, &st) == 0 ? (st.st_size == 0 ? -1 : VersionOf(fd)) : 0;
        if (version == -1) {
            // A file this append created (or an empty one): it gets the header first.
            if (WriteRun(fd, Header() + record))
                result = 0;
            else if (::ftruncate(fd, 0) != 0)
                result = -1;
        } else if (version == static_cast<int>(kVersion)) {
            off_t end = ::lseek(fd, 0, SEEK_END);
            if (end >= 0) {
                if (WriteRun(fd, record))
                    result = 0;
                else if (::ftruncate(fd, end) != 0) // no half record for readers to stop at
                    result = -1;
            }
        } else if (version != 0) {
            replace = true;
        }
    }
    ::close(fd);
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
    readFd_ = platform::OpenRegularFile(path_, O_RDONLY);
    if (readFd_ < 0)
        return false;
    readVersion_ = VersionOf(readFd_);
    if (readVersion_ > 1 && ::lseek(readFd_, kHeaderSize, SEEK_SET) < 0)
        readVersion_ = 0;
    return ReadNext(entry, text);
}

bool CNVQLogFile::ReadNext(OrderLogEntry& entry, std::string& text)
{
    if (readFd_ < 0 || (readVersion_ != 1 && readVersion_ != 2))
        return false;
    unsigned char head[16];
    std::size_t headSize = readVersion_ == 1 ? 12 : 16;
    if (platform::ReadFully(readFd_, head, headSize) != static_cast<int64_t>(headSize))
        return false;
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
    // A length beyond the rest of the file is a record cut short: no buffer for it.
    off_t here = ::lseek(readFd_, 0, SEEK_CUR);
    struct stat st {};
    if (here < 0 || ::fstat(readFd_, &st) != 0 || e.length > static_cast<uint64_t>(st.st_size - here))
        return false;
    char* buffer = static_cast<char*>(platform::Allocate(e.length ? e.length : 1));
    if (!buffer)
        return false;
    bool ok = platform::ReadFully(readFd_, buffer, e.length) == static_cast<int64_t>(e.length);
    if (ok) {
        entry = e;
        text.assign(buffer, strnlen(buffer, e.length));
    }
    platform::Release(buffer);
    return ok;
}

bool CNVQLogFile::Close()
{
    if (readFd_ < 0)
        return false;
    ::close(readFd_);
    readFd_ = -1;
    return true;
}
