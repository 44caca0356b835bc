#pragma once
// The decoder's data source over a JpIo channel: reads 4096 bytes at a time
// and translates the scheme's marker codes to the standard ones. Input that
// ends early is completed with an EOI marker, so the picture is finished with
// what arrived; input that is empty from the start is the library's error.
#include "jpcodec.h"
#include "markerscheme.h"

#include "libjpeg.h"

namespace nvq {

// Allocates the manager in the library's permanent pool and attaches it.
void AttachJpIoSource(j_decompress_ptr cinfo, JpIo* in, const MarkerCodes& codes);

} // namespace nvq
