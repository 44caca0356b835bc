#pragma once
// One scan of a SANE device, read row by row in the forms the scanner
// interface passes on: packed 1-bit rows as the device sends them (1 black),
// 8-bit gray, or 24-bit R, G, B. 16-bit samples keep their high byte; the
// three frames of a three-pass scanner are interleaved. Pictures whose height
// the device does not know beforehand, and three-pass ones, are read whole
// at the start; all others stream as they are asked for, read from the
// device in pieces of many rows: a device that hands its data over through a
// pipe (SANE's usual reader thread or process) then fills the whole pipe at
// once instead of waking for every row taken.
#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::twain {

class SaneReader {
public:
    explicit SaneReader(SANE_Handle device) : device_(device) {}
    // Ends the scan (sane_cancel) when it was started.
    ~SaneReader();
    SaneReader(const SaneReader&) = delete;
    SaneReader& operator=(const SaneReader&) = delete;

    // Starts the scan; false when the device refuses or sends a form this
    // reader does not take (1-bit colour, more than 16 bits).
    bool Start();
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bits_; }
    std::size_t RowBytes() const { return rowBytes_; }
    // The next row into out (RowBytes bytes); false when the device failed
    // or ran out of rows.
    bool ReadRow(uint8_t* out);
    int NextRow() const { return next_; }

private:
    // Reads ahead until at least bytes of the frame wait in the piece; false
    // on failure or early end.
    bool ReadAhead(std::size_t bytes);
    bool ReadWhole();
    void Drain();
    // bytes of output: samples, or packed bytes of 1-bit rows.
    void Convert(const uint8_t* in, uint8_t* out, std::size_t bytes) const;

    SANE_Handle device_;
    SANE_Parameters params_ {};
    bool started_ = false;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    std::size_t rowBytes_ = 0;
    int next_ = 0;
    std::vector<uint8_t> line_;  // one device line while reading whole
    std::vector<uint8_t> piece_; // what has been read ahead while streaming
    std::size_t pieceAt_ = 0;    // the next row's first byte in piece_
    std::size_t pieceEnd_ = 0;   // the end of what piece_ holds
    std::size_t frameLeft_ = 0;  // the bytes of the frame not yet read
    std::vector<uint8_t> whole_; // every converted row, when read whole
    bool readWhole_ = false;
};

// The text of a SANE status, for failures written to standard error.
const char* SaneStatusText(SANE_Status status);

} // namespace platform::twain
