#pragma once
// Reads rows of one image of a TIFF file: selects the IFD, loads its image
// fields and strip tables, and hands out rows strip by strip: uncompressed
// rows straight from the file (strips that follow one another in the file in
// one read), compressed strips decoded whole and kept (their bytes read
// ahead a megabyte at a time, so strips that follow one another cost one
// read between them), or
// a single compressed strip (other than LZW) decoded row by row with an
// index of where every 32nd row starts, so a reader can go back without
// starting again from the top.
//
// A reader binds to the first file it reads from and keeps the IFD it
// opened there, whatever later calls ask, until Close.
#include "tiffbytestream.h"
#include "tiffcodecs.h"
#include "tifffilestructure.h"

#include <cstdint>
#include <optional>
#include <vector>

class GQXFile;

// What both the strip reader and the strip writer know of an image.
struct TiffImageFields {
    uint16_t compression = TiffCompressionNone;
    uint16_t predictor = 1;
    uint32_t width = 0;
    uint32_t length = 0;
    uint16_t bitsPerSample[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint16_t samplesPerPixel = 1;
    uint16_t planarConfiguration = 1;
    uint32_t rowsPerStrip = 0;
    uint32_t bytesPerRow = 0;
};

// The largest single LZW strip decoded whole.
inline constexpr uint32_t kTiffMaxSingleLzwStrip = 0x40000;

class TiffStripReader {
public:
    TiffStripReader() = default;
    TiffStripReader(const TiffStripReader&) = delete;
    TiffStripReader& operator=(const TiffStripReader&) = delete;

    // Reads count rows from row first of the IFD of kind and index into
    // destination (destinationSize bytes); rows past the end are left out.
    // The rows stored, 0 on any failure. Only plane 0 exists.
    uint32_t ReadRows(GQXFile& file, uint32_t kind, uint16_t plane, uint32_t first, uint32_t count,
                      uint8_t* destination, uint32_t destinationSize, uint16_t index);
    // Unbinds when file is the bound one (true); false otherwise.
    bool Close(GQXFile& file);

    bool IsBound() const { return bound_ != nullptr; }
    const TiffImageFields& Fields() const { return fields_; }
    bool Streaming() const { return streaming_; }
    // Work done since binding, for tests of what is decoded again.
    uint32_t StripsDecoded() const { return stripsDecoded_; }
    uint32_t RowsDecoded() const { return rowsDecoded_; }

private:
    bool Open(GQXFile& file, uint32_t kind, uint16_t index);
    void Release();
    bool ReadUncompressed(uint32_t first, uint32_t count, uint8_t* destination);
    bool ReadStrips(uint32_t first, uint32_t count, uint8_t* destination);
    bool ReadStreaming(uint32_t first, uint32_t count, uint8_t* destination);
    bool DecodeStrip(uint32_t strip);
    // Points the stream at the strip's bytes in the read-ahead span, reading
    // a new span from offset when they are not all in it.
    bool LendStrip(uint32_t offset, uint32_t byteCount);
    TiffStripFormat Format() const;

    GQXFile* bound_ = nullptr;
    std::optional<TiffFile> tiff_;
    TiffByteStream stream_;
    TiffImageFields fields_;
    // Strip offsets; in streaming mode the row-position index (slot k: row 32 k).
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> byteCounts_;
    std::vector<uint8_t> stripBuffer_;
    // Compressed bytes read ahead: the file's bytes from spanStart_ on.
    std::vector<uint8_t> span_;
    uint32_t spanStart_ = 0;
    uint32_t bufferedStrip_ = 0;
    bool streaming_ = false;
    uint32_t stripStart_ = 0;
    uint32_t currentRow_ = 0;
    uint32_t stripsDecoded_ = 0;
    uint32_t rowsDecoded_ = 0;
};
