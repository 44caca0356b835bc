/*
 * Implements file operations on a block of memory with a position, a length and a capacity.
 * Writing and lengthening go through GrowTo first, so when it throws, content, length and position
 * are unchanged. m_ownsBuffer decides whether a block is released here, and growth of an attached
 * buffer moves the content to an owned block.
 */
#include "memfile.h"

#include "fileexception.h"
#include "memory.h"
#include "memoryexception.h"

#include <algorithm>
#include <cstring>

namespace platform {

MemFile::MemFile(unsigned growBytes) : m_growBytes(growBytes) {}

MemFile::MemFile(std::uint8_t* buffer, std::size_t size, unsigned growBytes) : m_growBytes(growBytes)
{
    Attach(buffer, size, growBytes);
}

MemFile::~MemFile() { Abort(); }

void MemFile::Attach(std::uint8_t* buffer, std::size_t size, unsigned growBytes)
{
    if (m_ownsBuffer)
        Release(m_buffer);
    m_buffer = buffer;
    m_bufferSize = size;
    // Without growth the buffer's bytes are the file's content; with growth the file starts empty
    // and size is only its capacity.
    m_fileSize = growBytes == 0 ? size : 0;
    m_position = 0;
    m_growBytes = growBytes;
    m_ownsBuffer = false;
}

std::uint8_t* MemFile::Detach()
{
    std::uint8_t* buffer = m_buffer;
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
    // With no buffer left, the next block will be the file's own.
    m_ownsBuffer = true;
    return buffer;
}

bool MemFile::Open(const std::string&, unsigned, FileException* error)
{
    if (error)
        *error = FileException(FileException::generic);
    return false;
}

unsigned MemFile::Read(void* buffer, unsigned count)
{
    // Seek may leave the position past the end; testing it first keeps the unsigned subtraction
    // below from wrapping.
    if (count == 0 || m_position >= m_fileSize)
        return 0;
    std::size_t n = std::min<std::size_t>(count, m_fileSize - m_position);
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return static_cast<unsigned>(n);
}

void MemFile::GrowTo(std::size_t capacity)
{
    if (capacity <= m_bufferSize)
        return;
    if (m_growBytes == 0)
        throw MemoryException();
    // Whole steps, and at least double: growing step by step would copy the content over and over.
    std::size_t steps = (std::max(capacity, m_bufferSize * 2) + m_growBytes - 1) / m_growBytes;
    std::size_t newSize = steps * m_growBytes;
    void* grown = nullptr;
    if (m_ownsBuffer) {
        grown = Reallocate(m_buffer, newSize);
    } else if ((grown = Allocate(newSize)) != nullptr) {
        // From here on the caller's buffer no longer follows the file; Data gives the current
        // block.
        std::memcpy(grown, m_buffer, m_fileSize);
    }
    if (!grown)
        throw MemoryException();
    m_buffer = static_cast<std::uint8_t*>(grown);
    m_bufferSize = newSize;
    m_ownsBuffer = true;
}

void MemFile::Write(const void* buffer, unsigned count)
{
    if (count == 0)
        return;
    std::size_t end = m_position + count;
    GrowTo(end);
    // A gap left by Seek reads as zeros: with length 10, writing 5 bytes at 20 clears bytes 10 to
    // 19 and makes the length 25.
    if (m_position > m_fileSize)
        std::memset(m_buffer + m_fileSize, 0, m_position - m_fileSize);
    std::memcpy(m_buffer + m_position, buffer, count);
    m_position = end;
    m_fileSize = std::max(m_fileSize, end);
}

std::uint64_t MemFile::Seek(std::int64_t offset, SeekPosition from)
{
    std::int64_t base = from == begin ? 0 : from == current ? static_cast<std::int64_t>(m_position)
                                                            : static_cast<std::int64_t>(m_fileSize);
    std::int64_t pos = base + offset;
    if (pos < 0)
        FileException::Throw(FileException::badSeek, m_strFileName);
    m_position = static_cast<std::size_t>(pos);
    return m_position;
}

void MemFile::SetLength(std::uint64_t length)
{
    GrowTo(length);
    if (length > m_fileSize)
        std::memset(m_buffer + m_fileSize, 0, length - m_fileSize);
    // Shortening keeps the capacity, so the bytes cut off stay in the buffer until they are
    // cleared or overwritten.
    m_fileSize = length;
    m_position = std::min(m_position, m_fileSize);
}

void MemFile::Close()
{
    if (m_ownsBuffer)
        Release(m_buffer);
    m_buffer = nullptr;
    m_bufferSize = m_fileSize = m_position = 0;
    m_ownsBuffer = true;
    m_hFile = hFileNull;
}

void MemFile::Abort() { Close(); }

} // namespace platform
