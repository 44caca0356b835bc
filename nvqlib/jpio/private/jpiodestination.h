#pragma once
// The encoder's data destination over a JpIo channel: collects 64 KB,
// translates the standard marker codes to the scheme's and writes them in
// pieces of 4096 bytes (jpiosizes.h); a short write is the library's
// file-write error.
#include "jpcodec.h"
#include "markerscheme.h"

#include "libjpeg.h"

namespace nvq {

void AttachJpIoDestination(j_compress_ptr cinfo, JpIo* out, const MarkerCodes& codes);

} // namespace nvq
