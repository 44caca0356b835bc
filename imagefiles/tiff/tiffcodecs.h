#pragma once
// The decoders of compressed TIFF strips: modified Huffman (compression 2,
// and 3 with end-of-line codes), LZW (5) with the horizontal-differencing
// predictor, and PackBits (32773). Each reads from a TiffByteStream; none
// keeps state between strips. The program writes only uncompressed files, so
// there are no encoders.
#include <cstdint>
#include <vector>

class TiffByteStream;

// Compression values.
inline constexpr uint16_t TiffCompressionNone = 1;
inline constexpr uint16_t TiffCompressionMH = 2;
inline constexpr uint16_t TiffCompressionG3 = 3;
inline constexpr uint16_t TiffCompressionG4 = 4;
inline constexpr uint16_t TiffCompressionLZW = 5;
inline constexpr uint16_t TiffCompressionOldJPEG = 6;
inline constexpr uint16_t TiffCompressionPackBits = 32773;

// Decodes count / bytesPerRow rows of modified Huffman code into
// destination; with endOfLine each row must be followed by an end-of-line
// code (at least 11 zero bits, then a 1). 0 on success, -1 on a read error,
// an over-long run or a missing end of line, -2 when the output would pass
// count. A row cut short by a bad code ends early without failing; the
// rest of the destination is white.
int TiffMhDecode(TiffByteStream& stream, uint8_t* destination, uint32_t bytesPerRow, uint32_t count, bool endOfLine);
// Consumes bits up to and including the first end-of-line code; 0, or -1
// when the stream ends first.
int TiffMhSkipEol(TiffByteStream& stream);
// True when no code of the tables begins with another (checked by the tests).
bool TiffMhTablesConsistent();

// The TIFF variant of LZW: codes of 9 to 12 bits, most significant bit
// first, widening one code early; clear 256, end of information 257.
class TiffLzwDecoder {
public:
    static constexpr int kCodes = 4096;

    explicit TiffLzwDecoder(TiffByteStream& stream);
    // Bytes produced (at most count; fewer when the end-of-information code
    // came), or -1 on bad data or when the input runs out.
    int32_t Decode(uint8_t* destination, uint32_t count);

private:
    void Reset();
    // The next code, or -1 when the input ends.
    int NextCode();
    // Builds code's string backwards on the stack; false when it would not fit.
    bool PushString(int code);

    TiffByteStream& stream_;
    uint16_t prefix_[kCodes];
    uint8_t suffix_[kCodes];
    uint8_t first_[kCodes];    // first byte of each code's string
    uint16_t length_[kCodes];  // length of each code's string
    uint8_t stack_[kCodes];
    int stackTop_ = 0;         // bytes waiting on the stack (output top first)
    int width_ = 9;
    int nextFree_ = 258;
    int previous_ = -1;
    uint32_t bitBuffer_ = 0;
    int bitCount_ = 0;
};

// Undoes horizontal differencing in place on every whole row: each byte
// from the distance on gets the byte that far before it added. The
// distance is 1 for one sample, 4 for four and 3 otherwise.
void TiffUndoPredictor(uint8_t* rows, uint32_t count, uint32_t bytesPerRow, uint16_t samplesPerPixel);

// Decodes rows x bytesPerRow bytes of PackBits; that count, or -1 when a
// run passes the end or the input runs out. Runs may cross rows.
int32_t TiffPackBitsDecode(TiffByteStream& stream, uint8_t* destination, uint32_t bytesPerRow, uint32_t rows);

// What the strip decoder needs of the image being read.
struct TiffStripFormat {
    uint16_t compression = TiffCompressionNone;
    uint16_t predictor = 1;
    uint16_t samplesPerPixel = 1;
    uint32_t bytesPerRow = 0;
};

// Decodes count bytes (whole rows) of a strip by its compression; the number
// of rows on success, -1 on failure. An unknown compression succeeds only for 0 bytes.
int32_t TiffDecodeStrip(TiffByteStream& stream, const TiffStripFormat& format, uint8_t* destination, uint32_t count);
