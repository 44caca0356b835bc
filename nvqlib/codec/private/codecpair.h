#pragma once
// A decompressor and a compressor that work as one (transforms, conversions):
// one error manager for both, so any library error of either jumps back to
// the one recovery point of the codec call. Everything here is trivially
// destructible, as the jump requires.
#include "codecerror.h"
#include "jpcodec.h"
#include "markerscheme.h"

namespace nvq {

struct CodecPair {
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    CodecErrorManager errors;
    volatile bool created; // read after a jump
};

// Before the recovery point.
void InitCodecPair(CodecPair& pair);
// After it: creates both objects, the source over in and the destination over out.
void CreateCodecPair(CodecPair& pair, JpIo* in, const MarkerCodes& inCodes, int inScheme, JpIo* out,
                     const MarkerCodes& outCodes);
// After a jump or when done.
void DestroyCodecPair(CodecPair& pair);

} // namespace nvq
