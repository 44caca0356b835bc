#pragma once
// The decoder's data source over a JpIo channel: reads up to 64 KB at a time
// in pieces of 4096 bytes (jpiosizes.h) and translates the scheme's marker
// codes to the standard ones. Input that ends early is completed with an EOI
// marker, so the picture is finished with what arrived; input that is empty
// from the start is the library's error.
#include "jpcodec.h"
#include "markerscheme.h"

#include "libjpeg.h"

namespace nvq {

// Allocates the manager in the library's permanent pool and attaches it.
void AttachJpIoSource(j_decompress_ptr cinfo, JpIo* in, const MarkerCodes& codes);

// Whether the channel still holds at least `bytes` bytes past what the decoder
// has read: they are read ahead (and translated) into a block of the image
// pool, which the decoder then reads from before the channel again. Works on
// channels that cannot tell their size.
bool JpIoSourceHolds(j_decompress_ptr cinfo, std::uint64_t bytes);

} // namespace nvq
