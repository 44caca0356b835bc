#pragma once
// The buffered byte source the TIFF decoders read compressed strips from: a
// 4096-byte read-ahead over a file object, with the bit order of every
// byte reversed for FillOrder 2 files, and a count of the bytes fetched so
// the streaming reader can note where a row starts. Bytes the caller has
// already read can be lent to it; once they are used up it reads on from
// the file's current position.
#include <array>
#include <cstdint>

class GQXFile;

class TiffByteStream {
public:
    static constexpr int kBufferSize = 4096;

    // The file object stays the caller's; it is read from its current position.
    explicit TiffByteStream(GQXFile* file = nullptr) : file_(file) {}

    void SetFile(GQXFile* file) { file_ = file; }
    GQXFile* File() const { return file_; }
    void SetReverseBits(bool reverse) { reverse_ = reverse; }
    bool ReverseBits() const { return reverse_; }

    // The next byte (0-255), or -1 when the file ends or a read fails.
    int GetByte()
    {
        if (left_ > 0) {
            --left_;
            return *cursor_++;
        }
        return Fill();
    }
    // Reads up to 4096 bytes ahead and returns the first; -1 when nothing came.
    int Fill();
    // Copies count bytes: 0 when all came, -1 when the file ended first or a read failed.
    int Read(uint8_t* destination, uint32_t count);
    // Hands out size bytes at data (which stay the caller's and must outlive
    // their use) before reading on from the file; the bit order is not
    // reversed, so only for FillOrder 1.
    void Lend(const uint8_t* data, uint32_t size)
    {
        cursor_ = data;
        left_ = static_cast<int32_t>(size);
        fetched_ += size;
    }
    // Forgets what is buffered and restarts the fetched count (after a seek).
    void Reset()
    {
        left_ = 0;
        fetched_ = 0;
    }
    uint32_t Fetched() const { return fetched_; }
    uint32_t BytesLeft() const { return static_cast<uint32_t>(left_); }

    // The byte with its bit order reversed.
    static uint8_t Reversed(uint8_t byte);

private:
    // Reads into the buffer; the count read, 0 at the end, -1 on failure.
    int64_t ReadBlock(uint32_t count);

    GQXFile* file_;
    bool reverse_ = false;
    int32_t left_ = 0;
    const uint8_t* cursor_ = nullptr;
    uint32_t fetched_ = 0;
    std::array<uint8_t, kBufferSize> buffer_ {};
};
