#include "tiffbytestream.h"
#include "tiffcodecs.h"

#include <cstring>

namespace {

constexpr int kClear = 256;
constexpr int kEndOfInformation = 257;
constexpr int kFirstFree = 258;

} // namespace

TiffLzwDecoder::TiffLzwDecoder(TiffByteStream& stream) : stream_(stream)
{
    for (int i = 0; i < 256; ++i) {
        prefix_[i] = 0;
        suffix_[i] = static_cast<uint8_t>(i);
        first_[i] = static_cast<uint8_t>(i);
        length_[i] = 1;
    }
    Reset();
    previous_ = -1;
}

void TiffLzwDecoder::Reset()
{
    width_ = 9;
    nextFree_ = kFirstFree;
}

int TiffLzwDecoder::NextCode()
{
    while (bitCount_ < width_) {
        int byte = stream_.GetByte();
        if (byte < 0)
            return -1;
        bitBuffer_ = (bitBuffer_ << 8) | static_cast<uint32_t>(byte);
        bitCount_ += 8;
    }
    bitCount_ -= width_;
    int code = static_cast<int>((bitBuffer_ >> bitCount_) & ((1u << width_) - 1));
    bitBuffer_ &= (1u << bitCount_) - 1;
    return code;
}

bool TiffLzwDecoder::PushString(int code)
{
    // Chains only lead to lower codes, so a string is never longer than the
    // dictionary; the check keeps the stack safe whatever the table holds.
    int length = length_[code];
    if (stackTop_ + length > kCodes)
        return false;
    for (int i = stackTop_; i < stackTop_ + length; ++i) {
        stack_[i] = suffix_[code];
        code = prefix_[code];
    }
    stackTop_ += length;
    return true;
}

int32_t TiffLzwDecoder::Decode(uint8_t* destination, uint32_t count)
{
    uint32_t produced = 0;
    while (stackTop_ > 0 && produced < count)
        destination[produced++] = stack_[--stackTop_];

    while (produced < count) {
        int code = NextCode();
        if (code < 0)
            return -1;
        if (code == kEndOfInformation)
            return static_cast<int32_t>(produced);
        if (code == kClear) {
            Reset();
            code = NextCode();
            if (code < 0)
                return -1;
            if (code == kEndOfInformation)
                return static_cast<int32_t>(produced);
            // Right after a clear only a single byte can be named.
            if (code > 255)
                return -1;
            destination[produced++] = static_cast<uint8_t>(code);
            previous_ = code;
            continue;
        }
        if (previous_ < 0) {
            // A stream that does not begin with a clear code.
            if (code > 255)
                return -1;
            destination[produced++] = static_cast<uint8_t>(code);
            previous_ = code;
            continue;
        }
        if (code > nextFree_ || code >= kCodes)
            return -1;
        if (nextFree_ < kCodes) {
            // For the code not yet made (code == nextFree_) the entry is the
            // previous string plus its own first byte, which is also the
            // first byte of the new string; otherwise the new string's first byte.
            int n = nextFree_;
            prefix_[n] = static_cast<uint16_t>(previous_);
            suffix_[n] = code == n ? first_[previous_] : first_[code];
            first_[n] = first_[previous_];
            length_[n] = static_cast<uint16_t>(length_[previous_] + 1);
            ++nextFree_;
            if (nextFree_ == 511)
                width_ = 10;
            else if (nextFree_ == 1023)
                width_ = 11;
            else if (nextFree_ == 2047)
                width_ = 12;
        } else if (code == nextFree_) {
            return -1;
        }
        previous_ = code;

        uint32_t length = length_[code];
        if (count - produced >= length) {
            // The string fits: written back to front straight into place.
            uint8_t* out = destination + produced + length;
            int c = code;
            for (uint32_t i = 0; i < length; ++i) {
                *--out = suffix_[c];
                c = prefix_[c];
            }
            produced += length;
        } else {
            if (!PushString(code))
                return -1;
            while (stackTop_ > 0 && produced < count)
                destination[produced++] = stack_[--stackTop_];
        }
    }
    return static_cast<int32_t>(produced);
}

void TiffUndoPredictor(uint8_t* rows, uint32_t count, uint32_t bytesPerRow, uint16_t samplesPerPixel)
{
    if (bytesPerRow == 0)
        return;
    uint32_t distance = samplesPerPixel == 1 ? 1 : samplesPerPixel == 4 ? 4 : 3;
    for (uint32_t start = 0; start + bytesPerRow <= count; start += bytesPerRow) {
        uint8_t* row = rows + start;
        for (uint32_t i = distance; i < bytesPerRow; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
    }
}
