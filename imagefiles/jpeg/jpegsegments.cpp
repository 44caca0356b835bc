#include "jpegsegments.h"

#include "jpegstreams.h"

namespace {

// Skips the segment whose marker was just read: its length counts itself.
boolean SkipSegment(j_decompress_ptr cinfo)
{
    JpegDecompressRecord& record = RecordOf(cinfo);
    long length = long(ReadSegmentWord(record)) - 2;
    SkipSegmentBytes(record, length);
    return TRUE;
}

} // namespace

boolean ReadExifSegment(j_decompress_ptr cinfo) { return SkipSegment(cinfo); }
