/*
 * Sends a strip to the decoder for its compression and reduces the decoders' different results to
 * a row count or -1.
 */
#include "tiffbytestream.h"
#include "tiffcodecs.h"

#include <memory>
#include <new>

int32_t TiffDecodeStrip(TiffByteStream& stream, const TiffStripFormat& format, uint8_t* destination, uint32_t count)
{
    uint32_t bytesPerRow = format.bytesPerRow;
    if (bytesPerRow == 0)
        return -1;
    // Rounds down: 100 bytes at 30 a row are 3 rows.
    int32_t rows = static_cast<int32_t>(count / bytesPerRow);
    switch (format.compression) {
    case TiffCompressionLZW: {
        // The dictionary is 12 KB: on the heap, one per strip.
        std::unique_ptr<TiffLzwDecoder> decoder(new (std::nothrow) TiffLzwDecoder(stream));
        if (!decoder)
            return -1;
        // A strip that ends early counts as failed, even if its data was valid so far.
        if (decoder->Decode(destination, count) != static_cast<int32_t>(count))
            return -1;
        // Differences can be undone only once the LZW output is complete.
        if (format.predictor == 2)
            TiffUndoPredictor(destination, count, bytesPerRow, format.samplesPerPixel);
        return rows;
    }
    case TiffCompressionMH:
    case TiffCompressionG3:
        return TiffMhDecode(stream, destination, bytesPerRow, count, format.compression == TiffCompressionG3) >= 0
                   ? rows
                   : -1;
    case TiffCompressionPackBits:
        // Success is the size of the whole rows, 90 bytes in the example above.
        return TiffPackBitsDecode(stream, destination, bytesPerRow, count / bytesPerRow) ==
                       static_cast<int32_t>(count / bytesPerRow * bytesPerRow)
                   ? rows
                   : -1;
    default:
        return count == 0 ? 0 : -1;
    }
}
