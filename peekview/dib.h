#pragma once
// Device-independent bitmaps held in moveable blocks: a BITMAPINFOHEADER (or
// the older 12-byte core header), its colour table (after three DWORD masks
// for bit-field pictures with a 40-byte header), then bottom-up rows (top-down
// when the height is negative) of DWORD-aligned length.
#include "nvqlib/exports/bitmapinfo.h"
#include "platform/system/memory.h"

#include <QList>
#include <QRgb>

#include <cstdint>

class QPainter;
class QRect;

namespace peekview {

using HDIB = platform::BlockHandle;

// Whether block holds a bitmap that every function below can read without
// going past its end: a 12-byte or at least 40-byte header, 1 plane, 1, 4, 8,
// 16, 24 or 32 bits per pixel, uncompressed or bit fields (16 and 32 bits),
// at most 2^bits table entries, and header, masks, table and rows inside the
// block. Pictures from other programs are checked with it before any use.
bool DibIsWellFormed(HDIB block);

// The functions below take well-formed bitmaps; header is the locked block.
std::int64_t DibPixelWidth(const void* header);
// The number of rows (positive also for top-down bitmaps).
std::int64_t DibPixelHeight(const void* header);
std::uint32_t DibTableCount(const void* header);
// Bytes of the colour table (entries of 4 bytes, 3 after a core header).
std::uint64_t DibTableSize(const void* header);
std::uint8_t* DibPixels(void* header);
const std::uint8_t* DibPixels(const void* header);

// The colour table as colours; false when the bitmap has none.
bool DibPalette(const void* header, QList<QRgb>& palette);

// Paints the part source (picture coordinates, top row 0) of dib into dest:
// unscaled when both have the same size, stretched otherwise.
void DibDraw(QPainter& painter, const QRect& dest, HDIB dib, const QRect& source);

// A new block of the 40-byte header, its colour table and the rows. Throws
// platform::MemoryException when it cannot be allocated.
HDIB DibFromHeaderAndBits(const BitmapInfo* header, const std::uint8_t* bits);

} // namespace peekview
