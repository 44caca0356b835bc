#include "jpiosource.h"

#include "jpiosizes.h"
#include "markertranslator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace nvq {

namespace {

struct JpIoSource {
    jpeg_source_mgr pub;
    JpIo* in;
    bool started;
    bool ended; // the channel gave nothing: it is not asked again
    bool translate;
    MarkerTranslator translator;
    JOCTET buffer[kJpIoBuffer];
};

void InitSource(j_decompress_ptr) {}

// Up to `room` bytes (at most a piece) from the channel; 0 at its end or on a
// failure, after which it is not asked again.
std::uint32_t ReadPiece(JpIoSource* src, JOCTET* into, std::uint32_t room)
{
    std::uint32_t length = room;
    if (!src->in->proc(src->in, kJpIoRead, into, &length))
        length = 0;
    length = std::min(length, room); // a channel that claims more than it was asked for
    src->ended = length == 0;
    return length;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpIoSource*>(cinfo->src);
    std::uint32_t length = 0;
    // Piece after piece until the buffer is full, or the channel gives less
    // than a piece (its end, or all it has for now).
    while (length < kJpIoBuffer && !src->ended) {
        const std::uint32_t got = ReadPiece(src, src->buffer + length, kJpIoPiece);
        length += got;
        if (got < kJpIoPiece)
            break;
    }
    if (length == 0) {
        if (!src->started)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        length = 2;
    } else if (src->translate) {
        src->translator.Translate(src->buffer, length);
    }
    src->started = true;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = length;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        src->fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

} // namespace

bool JpIoSourceHolds(j_decompress_ptr cinfo, std::uint64_t bytes)
{
    auto* src = reinterpret_cast<JpIoSource*>(cinfo->src);
    std::size_t have = src->pub.bytes_in_buffer;
    if (have >= bytes)
        return true;
    auto* ahead = static_cast<JOCTET*>(
        cinfo->mem->alloc_large(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, static_cast<std::size_t>(bytes)));
    if (have)
        std::memcpy(ahead, src->pub.next_input_byte, have);
    while (have < bytes && !src->ended) {
        const std::uint32_t length =
            ReadPiece(src, ahead + have, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes - have, kJpIoPiece)));
        if (length == 0)
            break;
        if (src->translate)
            src->translator.Translate(ahead + have, length);
        have += length;
    }
    src->started = src->started || have > 0;
    src->pub.next_input_byte = ahead;
    src->pub.bytes_in_buffer = have;
    return have >= bytes;
}

void AttachJpIoSource(j_decompress_ptr cinfo, JpIo* in, const MarkerCodes& codes)
{
    void* memory = cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpIoSource));
    // Trivially destructible: the pool frees it with the decompressor.
    auto* src = new (memory) JpIoSource{{}, in, false, false, !codes.standard,
                                        MarkerTranslator(codes, MarkerTranslator::kToStandard), {}};
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;
}

} // namespace nvq
