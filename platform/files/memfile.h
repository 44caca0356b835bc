#pragma once
// A File that lives in memory: either its own buffer, which grows in steps of
// growBytes, or a caller's buffer attached without copying (which never grows
// when growBytes is 0, and is never freed by the file). Like any File it
// counts as open only while its handle is not hFileNull; the owner sets the
// handle to mark it open.
#include "file.h"

#include <cstddef>
#include <cstdint>

namespace platform {

class MemFile : public File {
public:
    explicit MemFile(unsigned growBytes = 1024);
    MemFile(std::uint8_t* buffer, std::size_t size, unsigned growBytes = 0);
    ~MemFile() override;

    void Attach(std::uint8_t* buffer, std::size_t size, unsigned growBytes = 0);
    // Gives up the buffer (the caller owns it from then on when the file owned it).
    std::uint8_t* Detach();
    const std::uint8_t* Data() const { return m_buffer; }

    bool Open(const std::string& path, unsigned flags, FileException* error = nullptr) override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return m_position; }
    std::uint64_t GetLength() const override { return m_fileSize; }
    void SetLength(std::uint64_t length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;

private:
    void GrowTo(std::size_t capacity); // throws MemoryException when it cannot

    std::uint8_t* m_buffer = nullptr;
    std::size_t m_bufferSize = 0;
    std::size_t m_fileSize = 0;
    std::size_t m_position = 0;
    unsigned m_growBytes;
    bool m_ownsBuffer = true;
};

} // namespace platform
