#pragma once
// How sources write files for file transfers: the program registers one
// writer per file format (its picture files), and a source offers exactly the
// formats that have one. A writer may encode rows as they arrive, but the file
// appears only when it is whole, so a scan that fails part way leaves none.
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

// The rows of one picture as a source delivers them, top down.
class RowReader {
public:
    virtual ~RowReader() = default;
    // The next row, in the format's layout; false when the device failed.
    virtual bool ReadRow(uint8_t* row) = 0;
};

class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    // Reads every row of the picture from rows, in order, and writes it to
    // path; false (too large, no memory, a failed read or write) leaves no file there.
    virtual bool Write(const PictureFormat& format, RowReader& rows, const std::string& path) = 0;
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
