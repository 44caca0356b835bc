#pragma once
// How sources write files for file transfers: the program registers one
// writer per file format (its picture files), and a source offers exactly the
// formats that have one. A writer receives every row before it writes
// anything, so a scan that fails part way leaves no file.
#include "twain.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::twain {

struct PictureFormat {
    int width = 0;
    int height = 0;
    // 1 (packed rows, leftmost pixel in the top bit, 0 black), 8 (gray, 0 black) or 24 (R, G, B).
    int bitsPerPixel = 0;
    int resolution = 0; // dots per inch
};

class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // False: the picture cannot be taken (too large, no memory).
    virtual bool Begin(const PictureFormat& format) = 0;
    // Row y, in the format's layout; rows come top down.
    virtual bool PutRow(int y, const uint8_t* row) = 0;
    // Writes the picture to path; false leaves no file there.
    virtual bool Finish(const std::string& path) = 0;
};

using PictureWriterFactory = std::function<std::unique_ptr<PictureWriter>()>;

// Registers (or, with an empty factory, removes) the writer of a file format (TWFF_ value).
void RegisterPictureWriter(TW_UINT16 format, PictureWriterFactory factory);
// A new writer for format; null when none is registered.
std::unique_ptr<PictureWriter> MakePictureWriter(TW_UINT16 format);
bool HasPictureWriter(TW_UINT16 format);
// The formats with a writer, lowest value first.
std::vector<TW_UINT16> WritableFormats();

} // namespace platform::twain
