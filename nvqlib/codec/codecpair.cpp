/*
 * Pairs a libjpeg decompressor with a compressor under one error manager. Initialisation comes
 * before creation, because libjpeg reports creation errors through err.
 */
#include "codecpair.h"

#include "jpiodestination.h"
#include "jpiosource.h"
#include "standardhuffman.h"

namespace nvq {

void InitCodecPair(CodecPair& pair)
{
    pair.src.err = InitCodecErrorManager(pair.errors);
    pair.dst.err = &pair.errors.pub;
    pair.created = false;
}

void CreateCodecPair(CodecPair& pair, JpIo* in, const MarkerCodes& inCodes, int inScheme, JpIo* out,
                     const MarkerCodes& outCodes)
{
    jpeg_create_decompress(&pair.src);
    jpeg_create_compress(&pair.dst);
    pair.created = true;
    pair.src.mem->max_memory_to_use = kMaxCodecWorkMemory;
    AttachJpIoSource(&pair.src, in, inCodes);
    if (inScheme == kSchemeTwo)
        InstallStandardHuffmanTables(&pair.src);
    AttachJpIoDestination(&pair.dst, out, outCodes);
}

void DestroyCodecPair(CodecPair& pair)
{
    // created turns true only once both objects exist, so a jump out of jpeg_create_compress skips
    // dst and still releases src.
    if (pair.created)
        jpeg_destroy_compress(&pair.dst);
    jpeg_destroy_decompress(&pair.src);
}

} // namespace nvq
