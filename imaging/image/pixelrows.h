#pragma once
// Row routines on raw pixel buffers: masked blends and bit copies, mirrors,
// flips and quarter turns, red/blue exchange, packed-bit moves, and the
// aspect fit of a rectangle. A pixel has ChannelCount(mask) bytes; Bilevel
// rows are packed, most significant bit first.
#include "channelmask.h"

#include "framework/text/gqrect.h"

#include <cstdint>

// Blends count pixels of src into dst by the mask bytes. sourceInside: the
// mask marks where src goes in (255 gives src); otherwise it protects dst.
void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, ChannelMask channels,
                    bool sourceInside);
// Copies packed bits of src into dst where the mask bit is clear (set, when
// complement is true).
void MaskedCopyBits(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int count, bool complement);

// Reverses the order of count pixels of one row in place.
void ReverseRow(uint8_t* row, int count, ChannelMask channels);
void MirrorRows(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask channels);
// Reverses the order of rows rows of rowBytes bytes, stride apart.
void FlipRowsInPlace(uint8_t* buffer, int32_t stride, int rows, int rowBytes);
void Rotate180Rows(uint8_t* buffer, int32_t stride, const GQRect& rect, ChannelMask channels);
// Exchanges bytes 0 and 2 of each of count pixels.
void SwapRedBlue(uint8_t* row, int count, ChannelMask channels);

// Packed bits: CopyBitsOut copies source bits left..right-1 to dst from bit
// 0; CopyBitsIn copies src bits from bit 0 into dstRow bits left..right-1.
// Bits beyond the run keep their values.
void CopyBitsOut(uint8_t* dst, const uint8_t* srcRow, int left, int right);
void CopyBitsIn(uint8_t* dstRow, int left, int right, const uint8_t* src);
// Moves pixels left..right-1 of an image row out to buffer (write: in from
// it); buffer holds the run from its first byte, packed bits when packed,
// else bytesPerPixel bytes a pixel.
void TransferRowRun(uint8_t* row, uint8_t* buffer, int left, int right, int bytesPerPixel, bool packed, bool write);

// Quarter turns of a w x h block of bytesPerPixel pixels into a block h
// pixels wide and w rows high. Right (clockwise): source (x, y) goes to
// column h-1-y, row x. Left: to column y, row w-1-x.
void RotateRight(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int w, int h,
                 int bytesPerPixel);
void RotateLeft(uint8_t* dst, int32_t dstStride, const uint8_t* src, int32_t srcStride, int w, int h,
                int bytesPerPixel);

// Shrinks rect to the aspect ratio width : height and centres it in its old
// place. An empty size or rectangle leaves it unchanged.
void FitSizeInRect(GQRect* rect, int width, int height);
