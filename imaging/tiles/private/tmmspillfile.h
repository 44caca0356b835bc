#pragma once
// One scratch file of raw tiles: slot n (from 1) holds bytes (n - 1) * tile size
// up to n * tile size. Created exclusively (never through a link, readable by the
// user alone) and always removed when closed; nothing else ever reads it.
#include <cstddef>
#include <cstdint>
#include <string>

class TmmSpillFile {
public:
    TmmSpillFile() = default;
    TmmSpillFile(const TmmSpillFile&) = delete;
    TmmSpillFile& operator=(const TmmSpillFile&) = delete;
    ~TmmSpillFile() { Close(); }

    // Creates the file at path. A file left there by an earlier run that ended
    // without stopping is removed first (the removal never follows a link).
    bool Create(const std::string& path);
    // Closes and removes the file; nothing when it is not open.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Makes the file at least offset + 1 bytes long with its space reserved;
    // false when the disk cannot give it. With ahead, it reserves that many
    // bytes more when the disk gives them (else just offset + 1), so that the
    // growths after this one find their room held and ask the file system for
    // nothing. Only the part beyond the present end is asked for: a request
    // over the whole length makes the file system walk every block it holds.
    bool Extend(int64_t offset, int64_t ahead = 0);
    // Bytes held so far.
    int64_t Length() const { return size_; }
    // Writes or reads `bytes` at offset; the number of bytes moved (-1 on error).
    long WriteAt(int64_t offset, const void* data, std::size_t bytes);
    long ReadAt(int64_t offset, void* data, std::size_t bytes);

    // Free bytes of the file system that holds the file.
    uint64_t FreeBytes() const;

private:
    int fd_ = -1;
    int64_t size_ = 0;  // bytes held so far
    std::string path_;
};
