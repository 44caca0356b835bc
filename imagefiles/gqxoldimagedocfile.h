#pragma once
// The base of picture formats whose codec fills a header record and moves
// pixels in bands of rows (TIFF is the one). It opens and closes the file,
// sizes the row buffers, moves chunks of rows between the codec and the
// image, reports progress, checks for cancelling and turns every outcome
// into the image error detail. The format supplies the codec operations.
#include "gqximagedocfile.h"
#include "rowbandheader.h"

#include <cstdint>

namespace platform {
struct MovableBlock;
}

class GQXOldImageDocFile : public GQXImageDocFile {
public:
    // Rows moved at once for rows of that many bytes: about 128 KB, at most
    // 128 rows, a power of two.
    static int16_t RowsPerChunk(int32_t bytesPerRow);

    GQXOldImageDocFile() = default;
    GQXOldImageDocFile(const GQXOldImageDocFile& other) : GQXImageDocFile(other), options_(other.options_) {}

    // The stored reduced image as the loaded image.
    int LoadThumbnail() override;
    int ReadImage(GQXImage* target, GQXUIContext* context) override;
    // A failure leaves the earlier file as it was.
    int WriteImage(GQXImage* source, GQXUIContext* context) override;
    int ReadImageHeader(GQXUIContext* context) override;
    int GetWritableMode(uint32_t mode, uint32_t& out) const override;

    // The codec. Results: >= 0 success, kRowBandCancelled, other negative failure.
    virtual int16_t BeginWrite(RowBandHeader& header) = 0;
    virtual int16_t BeginBandWrite(RowBandHeader& header) = 0;
    virtual int16_t WriteBandRows(RowBandHeader& header) = 0;
    virtual int16_t EndBandWrite(RowBandHeader& header) = 0;
    virtual int16_t EndWrite(RowBandHeader& header) = 0;
    virtual int16_t BeginRead(RowBandHeader& header) = 0;
    virtual int16_t BeginBandRead(RowBandHeader& header) = 0;
    virtual int16_t ReadBandRows(RowBandHeader& header) = 0;
    virtual int16_t EndBandRead(RowBandHeader& header) = 0;
    virtual int16_t EndRead(RowBandHeader& header) = 0;
    // The main descriptor and palette without reading pixels; nonzero when read.
    virtual int ReadHeaderInfo(GQXFile& file, BandDescriptor& descriptor, PaletteBlock& palette) = 0;
    // The reduced image stored in the file (rows top-down, 3 or 1 bytes a
    // pixel, unpadded) in a new block for the caller; nonzero when found.
    virtual int LoadReducedImage(GQXFile& file, BandDescriptor& descriptor, platform::MovableBlock*& block)
    {
        return 0;
    }
    // An Exif file's thumbnail as the loaded image; nonzero when set.
    virtual int LoadExifThumbnail() { return 0; }

    uint32_t GetOptions() const { return options_; }

private:
    uint32_t options_ = 0;
};
