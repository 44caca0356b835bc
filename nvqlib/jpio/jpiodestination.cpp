/*
 * Gives libjpeg's compressor a destination that passes its output to a JpIo channel. The library
 * fills the buffer and calls back when it is full and once at the end; both paths go through
 * WriteOut, which translates markers if needed and then writes.
 */
#include "jpiodestination.h"

#include "jpiosizes.h"
#include "markertranslator.h"

#include <algorithm>
#include <new>

namespace nvq {

namespace {

// pub must stay first, because the callbacks cast cinfo->dest back to this type.
struct JpIoDestination {
    jpeg_destination_mgr pub;
    JpIo* out;
    bool translate;
    MarkerTranslator translator;
    JOCTET buffer[kJpIoBuffer];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpIoDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kJpIoBuffer;
}

void WriteOut(j_compress_ptr cinfo, std::uint32_t count)
{
    auto* dest = reinterpret_cast<JpIoDestination*>(cinfo->dest);
    if (count == 0)
        return;
    // Done in place over the whole block before it is cut up, and only once for each filling of
    // the buffer.
    if (dest->translate)
        dest->translator.Translate(dest->buffer, count);
    for (std::uint32_t at = 0; at < count; at += kJpIoPiece) {
        // A count of 10000 goes out as 4096, 4096 and 1808.
        const std::uint32_t piece = std::min(kJpIoPiece, count - at);
        std::uint32_t written = piece;
        if (!dest->out->proc(dest->out, kJpIoWrite, dest->buffer + at, &written) || written != piece)
            ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // libjpeg expects the whole buffer to be written here, whatever free_in_buffer says.
    WriteOut(cinfo, kJpIoBuffer);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    WriteOut(cinfo, kJpIoBuffer - static_cast<std::uint32_t>(cinfo->dest->free_in_buffer));
}

} // namespace

void AttachJpIoDestination(j_compress_ptr cinfo, JpIo* out, const MarkerCodes& codes)
{
    // No destructor will run on pool memory, so the members must not need one.
    void* memory = cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                           sizeof(JpIoDestination));
    auto* dest = new (memory) JpIoDestination{{}, out, !codes.standard,
                                              MarkerTranslator(codes, MarkerTranslator::kFromStandard), {}};
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    cinfo->dest = &dest->pub;
}

} // namespace nvq
