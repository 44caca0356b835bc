#pragma once
// The standard Huffman tables of the JPEG standard (Annex K): installed in a
// decompressor before a scheme-2 stream is read, so that a stream without
// DHT segments still decodes. Tables in the stream replace them.
#include "libjpeg.h"

namespace nvq {

void InstallStandardHuffmanTables(j_decompress_ptr cinfo);

} // namespace nvq
