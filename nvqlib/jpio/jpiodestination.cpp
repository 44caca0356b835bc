#include "jpiodestination.h"

#include "markertranslator.h"

#include <new>

namespace nvq {

namespace {

constexpr std::uint32_t kBufferSize = 4096;

struct JpIoDestination {
    jpeg_destination_mgr pub;
    JpIo* out;
    bool translate;
    MarkerTranslator translator;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<JpIoDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

void WriteOut(j_compress_ptr cinfo, std::uint32_t count)
{
    auto* dest = reinterpret_cast<JpIoDestination*>(cinfo->dest);
    if (count == 0)
        return;
    if (dest->translate)
        dest->translator.Translate(dest->buffer, count);
    std::uint32_t written = count;
    if (!dest->out->proc(dest->out, kJpIoWrite, dest->buffer, &written) || written != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    WriteOut(cinfo, kBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    WriteOut(cinfo, kBufferSize - static_cast<std::uint32_t>(cinfo->dest->free_in_buffer));
}

} // namespace

void AttachJpIoDestination(j_compress_ptr cinfo, JpIo* out, const MarkerCodes& codes)
{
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
