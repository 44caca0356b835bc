#pragma once
// A byte-stream file with the open flags, share modes and failure causes that
// code written for the original platform's file class expects. This class is
// the disk file (POSIX descriptors; share modes through flock); MemFile
// overrides it to live in memory. Failures throw FileException.
#include <cstdint>
#include <string>

namespace platform {

class FileException;

class File {
public:
    // Open flags; the values are those that stored settings and callers pass.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    // The handle of a closed file; any other value (0 included) counts as open.
    static constexpr std::intptr_t hFileNull = -1;

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File(); // closes an open file, never throws

    // False with *error filled (when given) on failure; never throws.
    virtual bool Open(const std::string& path, unsigned flags, FileException* error = nullptr);
    virtual unsigned Read(void* buffer, unsigned count); // bytes read, 0 at the end
    virtual void Write(const void* buffer, unsigned count);
    virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    std::uint64_t SeekToBegin() { return Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    virtual std::uint64_t GetPosition() const;
    virtual std::uint64_t GetLength() const;
    virtual void SetLength(std::uint64_t length);
    virtual void Flush();
    virtual void Close();
    virtual void Abort(); // closes without throwing

    std::intptr_t Handle() const { return m_hFile; }
    void SetHandle(std::intptr_t handle) { m_hFile = handle; }
    bool IsOpen() const { return m_hFile != hFileNull; }
    const std::string& GetFilePath() const { return m_strFileName; }
    void SetFilePath(const std::string& path) { m_strFileName = path; }

    static bool Exists(const std::string& path);
    static void Remove(const std::string& path);
    static void Rename(const std::string& from, const std::string& to);

protected:
    std::intptr_t m_hFile = hFileNull;
    std::string m_strFileName;

private:
    int Descriptor() const; // throws invalidFile when closed
};

} // namespace platform
