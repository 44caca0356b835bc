/*
 * Serves bounded reads from a memory block or a file; both refuse a range outside the block before
 * touching any bytes, and the file source answers small reads from a window of the bytes last
 * fetched.
 */
#include "exifsource.h"

#include "framework/files/gqxfile.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool ExifMemorySource::Read(uint32_t offset, void* out, uint32_t n)
{
    if (!Holds(offset, n))
        return false;
    if (n)
        std::memcpy(out, bytes_ + offset, n);
    return true;
}

ExifFileSource::ExifFileSource(GQXFile& file) : ExifSource(file.SeekToEnd()), file_(file) {}

bool ExifFileSource::Read(uint32_t offset, void* out, uint32_t n)
{
    // Seek takes a signed 32-bit position, so larger offsets are refused.
    if (!Holds(offset, n) || offset > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;
    if (n == 0)
        return true;
    if (offset >= windowStart_ && uint64_t(offset) + n <= uint64_t(windowStart_) + window_.size()) {
        std::memcpy(out, window_.data() + (offset - windowStart_), n);
        return true;
    }
    if (file_.Seek(0, int32_t(offset)) != offset)
        return false;
    if (n >= kWindow)
        return file_.Read(out, n) == int32_t(n);
    // Small reads fill a window from here on, so the next entries come from memory.
    uint32_t want = std::min<uint64_t>(kWindow, uint64_t(Size()) - offset);
    window_.resize(want);
    int32_t got = file_.Read(window_.data(), want);
    if (got < int32_t(n)) {
        window_.clear();
        return false;
    }
    // Keeps just the bytes that arrived, since the window's size decides which later reads it can
    // answer.
    window_.resize(uint32_t(got));
    windowStart_ = offset;
    std::memcpy(out, window_.data(), n);
    return true;
}
