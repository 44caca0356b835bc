#include "sanereader.h"

#include <algorithm>
#include <cstring>

namespace platform::twain {

namespace {

// How much a streaming scan asks the device for at once (at least one line):
// more than a pipe holds, so one read can empty it.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

} // namespace

SaneReader::~SaneReader()
{
    if (started_)
        sane_cancel(device_);
}

const char* SaneStatusText(SANE_Status status) { return sane_strstatus(status); }

bool SaneReader::Start()
{
    if (started_)
        return true;
    if (sane_start(device_) != SANE_STATUS_GOOD)
        return false;
    started_ = true;
    if (sane_get_parameters(device_, &params_) != SANE_STATUS_GOOD)
        return false;
    const bool colour = params_.format != SANE_FRAME_GRAY;
    const bool threePass = params_.format == SANE_FRAME_RED || params_.format == SANE_FRAME_GREEN ||
                           params_.format == SANE_FRAME_BLUE;
    if (params_.format > SANE_FRAME_BLUE || params_.pixels_per_line <= 0 || params_.bytes_per_line <= 0 ||
        (params_.depth != 1 && params_.depth != 8 && params_.depth != 16) || (colour && params_.depth == 1))
        return false;
    width_ = params_.pixels_per_line;
    bits_ = params_.depth == 1 ? 1 : colour ? 24 : 8;
    rowBytes_ = bits_ == 1 ? (std::size_t(width_) + 7) / 8 : std::size_t(width_) * std::size_t(bits_ / 8);
    height_ = params_.lines;
    line_.resize(std::size_t(params_.bytes_per_line));
    if (threePass || height_ < 0) {
        readWhole_ = true;
        return ReadWhole();
    }
    piece_.resize(std::max(line_.size(), kReadAheadBytes));
    frameLeft_ = line_.size() * std::size_t(height_);
    return true;
}

bool SaneReader::ReadAhead(std::size_t bytes)
{
    if (pieceEnd_ - pieceAt_ >= bytes)
        return true;
    // The part of a line left over moves to the front, so a whole line fits after it.
    std::memmove(piece_.data(), piece_.data() + pieceAt_, pieceEnd_ - pieceAt_);
    pieceEnd_ -= pieceAt_;
    pieceAt_ = 0;
    while (pieceEnd_ < bytes) {
        // Never past the frame's end: the end itself is left for Drain.
        const std::size_t room = std::min(piece_.size() - pieceEnd_, frameLeft_);
        SANE_Int got = 0;
        if (room == 0 ||
            sane_read(device_, piece_.data() + pieceEnd_, SANE_Int(std::min<std::size_t>(room, 0x7FFFFFFF)), &got) !=
                SANE_STATUS_GOOD)
            return false;
        pieceEnd_ += std::size_t(got);
        frameLeft_ -= std::size_t(got);
    }
    return true;
}

void SaneReader::Convert(const uint8_t* in, uint8_t* out, std::size_t bytes) const
{
    if (params_.depth != 16) {
        std::memcpy(out, in, bytes);
        return;
    }
    // 16-bit samples in the host's byte order: keep the high byte.
    for (std::size_t i = 0; i < bytes; ++i) {
        uint16_t sample;
        std::memcpy(&sample, in + 2 * i, 2);
        out[i] = uint8_t(sample >> 8);
    }
}

bool SaneReader::ReadWhole()
{
    // A hand scanner's height shows only at the end; three passes send one colour each.
    const int samples = params_.format == SANE_FRAME_GRAY || params_.format == SANE_FRAME_RGB ? 1 : 3;
    std::vector<uint8_t> plane(static_cast<std::size_t>(width_));
    for (;;) {
        const int channel = params_.format == SANE_FRAME_GREEN ? 1 : params_.format == SANE_FRAME_BLUE ? 2 : 0;
        int y = 0;
        for (;; ++y) {
            if (params_.lines >= 0 && y >= params_.lines)
                break;
            SANE_Int got = 0;
            std::size_t filled = 0;
            SANE_Status status = SANE_STATUS_GOOD;
            while (filled < line_.size()) {
                status = sane_read(device_, line_.data() + filled, SANE_Int(line_.size() - filled), &got);
                if (status != SANE_STATUS_GOOD)
                    break;
                filled += std::size_t(got);
            }
            if (status == SANE_STATUS_EOF && filled == 0 && params_.lines < 0)
                break;
            if (status != SANE_STATUS_GOOD)
                return false;
            const std::size_t at = std::size_t(y) * rowBytes_;
            if (whole_.size() < at + rowBytes_)
                whole_.resize(at + rowBytes_);
            if (samples == 1) {
                Convert(line_.data(), whole_.data() + at, rowBytes_);
                continue;
            }
            Convert(line_.data(), plane.data(), plane.size());
            for (int x = 0; x < width_; ++x)
                whole_[at + std::size_t(x) * 3 + std::size_t(channel)] = plane[std::size_t(x)];
        }
        height_ = y;
        Drain();
        if (params_.last_frame)
            break;
        if (sane_start(device_) != SANE_STATUS_GOOD || sane_get_parameters(device_, &params_) != SANE_STATUS_GOOD)
            return false;
    }
    return height_ > 0;
}

void SaneReader::Drain()
{
    // Up to the frame's end, as the device expects before the next frame or the end of the scan.
    SANE_Int got = 0;
    uint8_t rest[256];
    while (sane_read(device_, rest, sizeof rest, &got) == SANE_STATUS_GOOD) {
    }
}

bool SaneReader::ReadRow(uint8_t* out)
{
    if (!started_ || next_ >= height_)
        return false;
    if (readWhole_) {
        std::memcpy(out, whole_.data() + std::size_t(next_) * rowBytes_, rowBytes_);
    } else {
        if (!ReadAhead(line_.size()))
            return false;
        Convert(piece_.data() + pieceAt_, out, rowBytes_);
        pieceAt_ += line_.size();
    }
    if (++next_ == height_ && !readWhole_)
        Drain();
    return true;
}

} // namespace platform::twain
