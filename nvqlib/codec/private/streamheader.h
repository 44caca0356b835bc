#pragma once
// The 16-byte header that may stand before an NVQ image stream: tag "JPRS",
// the three component qualities, table set, header word, marker scheme,
// entropy coding, header byte and the scheme-4 key byte.
#include "jpcodec.h"

namespace nvq {

constexpr std::uint32_t kStreamHeaderSize = 16;

// Writes the header through operation 1 of out, in ten pieces; results are not examined.
void WriteStreamHeader(JpIo* out, const JpEncodeParams* params, int key);

// Reads the ten pieces through operation 0 into a cleared record (qualities
// into `qualities`, which fields->qualities then points at) and returns the
// key byte. The tag is not compared and short reads leave zeros.
void ReadStreamHeader(JpIo* in, JpEncodeParams* fields, int qualities[3], int* key);

} // namespace nvq
