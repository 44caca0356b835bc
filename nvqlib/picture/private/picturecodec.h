#pragma once
// The picture object's use of the codec: picture and thumbnail streams decoded
// into packed bitmaps, and bitmaps encoded into a container's file. Each codec
// call runs under the codec lock.
#include "bitmapinfo.h"
#include "jpcodec.h"

#include "platform/files/file.h"

#include <cstdint>

namespace nvq {

// Decodes `size` bytes of stream into the bitmap's rows (the stream's first
// row is the bitmap's first row in memory). The stream must be exactly the
// bitmap's width, height and 3 components, else nothing is written and false.
bool DecodeIntoDib(const void* stream, std::uint32_t size, int scheme, bool readHeader, BitmapInfo* dib,
                   NvqProgressProc progress, void* user, int sharpen);

// The picture a stream announces in its header (nothing is decoded); false
// when the header cannot be read, and when the stream is far too short for
// the picture it announces: even a flat picture costs a fraction of a bit for
// each 8 x 8 block, so a few kilobytes announcing a giant picture are refused
// before anything is made for it.
struct StreamShape {
    int width = 0, height = 0, components = 0;
};
bool ProbeStream(const void* stream, std::uint32_t size, int scheme, bool readHeader, StreamShape& shape);

struct StreamSettings {
    int qualities[3];
    int tableSet, scheme, entropy;
    bool writeHeader;
};
StreamSettings SettingsForMethod(int method, int quality); // storage method 3 or 4
StreamSettings ThumbnailSettings();

// Encodes the bitmap's rows at the file's current position; the number of
// bytes written in *written. False when the codec fails.
bool EncodeDibToFile(const BitmapInfoHeader& header, std::uint8_t* bits, const StreamSettings& settings,
                     platform::File& file, std::uint32_t* written, NvqProgressProc progress, void* user, int sharpen);

} // namespace nvq
