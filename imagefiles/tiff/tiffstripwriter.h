#pragma once
// Writes the rows of one image, already described by its tags, as
// uncompressed strips at the end of the file, then completes StripOffsets
// and StripByteCounts: inline for one strip, else as arrays after the strips.
#include "tiffstripreader.h"

class TiffStripWriter {
public:
    TiffStripWriter() = default;
    TiffStripWriter(const TiffStripWriter&) = delete;
    TiffStripWriter& operator=(const TiffStripWriter&) = delete;

    // Writes count rows from row first: with several strips each call writes
    // whole strips in one write (first on a strip boundary; only the call's
    // last strip may be short, and only at the image's end); with one strip
    // the rows are appended to it. The rows written, 0 on failure (which
    // drops the writer's state).
    uint32_t WriteRows(GQXFile& file, uint32_t kind, uint16_t plane, uint32_t first, uint32_t count,
                       const uint8_t* source, uint16_t index);
    // Writes the strip tables into the IFD; true when every write succeeded.
    // Always unbinds; false at once for a file that is not the bound one.
    bool Close(GQXFile& file);

    bool IsBound() const { return bound_ != nullptr; }
    const TiffImageFields& Fields() const { return fields_; }

private:
    bool Open(GQXFile& file, uint32_t kind, uint16_t index);
    void Release();
    // Appends values at the end of the file; their position, or -1.
    int64_t AppendArray(const std::vector<uint32_t>& values);
    bool RewriteEntry(uint16_t tag, uint32_t count, uint32_t value);

    GQXFile* bound_ = nullptr;
    std::optional<TiffFile> tiff_;
    TiffImageFields fields_;
    uint32_t kind_ = 0;
    uint16_t index_ = 0;
    std::vector<uint32_t> offsets_;
    std::vector<uint32_t> byteCounts_;
    uint32_t nextStrip_ = 0;
};
