/*
 * Refills the stream's buffer from the file, reversing bits where asked, and serves bytes from it
 * or from lent memory through the same cursor.
 */
#include "tiffbytestream.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<uint8_t, 256> MakeReversalTable()
{
    std::array<uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        // Bit 0 moves to bit 7 and so on: 0x06 becomes 0x60.
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit))
                r |= 0x80 >> bit;
        table[i] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr std::array<uint8_t, 256> kReversal = MakeReversalTable();

} // namespace

uint8_t TiffByteStream::Reversed(uint8_t byte)
{
    return kReversal[byte];
}

int64_t TiffByteStream::ReadBlock(uint32_t count)
{
    if (!file_)
        return -1;
    int64_t n = file_->Read(buffer_.data(), count);
    if (n <= 0)
        return n;
    if (reverse_)
        for (int64_t i = 0; i < n; ++i)
            buffer_[i] = kReversal[buffer_[i]];
    // Counts whole blocks, not bytes handed out; the amount consumed is Fetched() minus
    // BytesLeft().
    fetched_ += static_cast<uint32_t>(n);
    cursor_ = buffer_.data();
    left_ = static_cast<int32_t>(n);
    return n;
}

int TiffByteStream::Fill()
{
    left_ = 0;
    if (ReadBlock(kBufferSize) <= 0)
        return -1;
    // The byte returned here is already used up.
    --left_;
    return *cursor_++;
}

int TiffByteStream::Read(uint8_t* destination, uint32_t count)
{
    while (count > 0) {
        if (left_ == 0) {
            int64_t n = ReadBlock(kBufferSize);
            // Bytes copied before the failure stay in destination.
            if (n <= 0)
                return -1;
        }
        // Takes what is buffered or lent first, so a request may span several blocks.
        uint32_t take = std::min(count, static_cast<uint32_t>(left_));
        std::memcpy(destination, cursor_, take);
        destination += take;
        cursor_ += take;
        left_ -= static_cast<int32_t>(take);
        count -= take;
    }
    return 0;
}
