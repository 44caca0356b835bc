/*
 * Moves bytes between libjpeg and a document's file through a heap buffer held by the record, and
 * turns the library's fatal errors into jumps. The library calls the hooks through its source,
 * destination and error managers, and the stream hooks get from cinfo back to the record around
 * it. Segment readers draw on the same source buffer as the parser, so both advance one position.
 * A manager must be installed before the library reads or writes and removed after the operation.
 */
#include "jpegstreams.h"

#include "gqxdocumentfile.h"
#include "gqxjpegimagedocfile.h"

#include "framework/files/gqxfile.h"
#include "platform/system/debugoutput.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

void OutputMessage(j_common_ptr cinfo)
{
    char text[200];
    (*cinfo->err->format_message)(cinfo, text);
    platform::OutputDebugText(text);
}

void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // The library expects error_exit not to return, so this jumps. Its fatal errors all carry this
    // one detail; only the message tells them apart.
    RaiseImageError(cinfo, ImageErrorNoMemory);
}

GQXFile* FileOf(GQXJPEGImageDocFile* document) { return document ? document->GetFile() : nullptr; }

// Source manager hooks.

void InitSource(j_decompress_ptr cinfo)
{
    JpegDecompressRecord& record = RecordOf(cinfo);
    record.startOfFile = true;
    // Stream offsets count from where the file stood when reading began, not from the start of the
    // file.
    record.bufferStart = 0;
    record.delivered = 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    JpegDecompressRecord& record = RecordOf(cinfo);
    GQXFile* file = FileOf(record.document);
    int32_t count = file ? file->Read(record.ioBuffer, kJpegIoBufferSize) : 0;
    if (count <= 0) {
        if (record.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A stream cut short ends here, as if its end-of-image marker followed.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        record.ioBuffer[0] = 0xFF;
        record.ioBuffer[1] = JPEG_EOI;
        count = 2;
    }
    cinfo->src->next_input_byte = record.ioBuffer;
    cinfo->src->bytes_in_buffer = std::size_t(count);
    record.startOfFile = false;
    // bufferStart must take the old total before delivered grows: reads of 65536 and then 1000
    // bytes leave bufferStart 65536 and delivered 66536.
    record.bufferStart = record.delivered;
    record.delivered += uint32_t(count);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    // A segment length below 2 arrives here as a negative count and moves nothing.
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // A skip may span buffers: 70000 with 65536 held refills once and steps over 4464. Past the
    // end of the file each refill yields two marker bytes, so the loop still finishes.
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        src->bytes_in_buffer = 0;
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= std::size_t(count);
}

void TermSource(j_decompress_ptr) {}

// Destination manager hooks.

void InitDestination(j_compress_ptr cinfo)
{
    JpegCompressRecord& record = RecordOf(cinfo);
    cinfo->dest->next_output_byte = record.ioBuffer;
    cinfo->dest->free_in_buffer = kJpegIoBufferSize;
}

void WriteOrFail(j_compress_ptr cinfo, std::size_t count)
{
    JpegCompressRecord& record = RecordOf(cinfo);
    GQXFile* file = FileOf(record.document);
    // A short write counts as a failure; a count of zero passes even without a file.
    if (count > 0 && (!file || file->Write(record.ioBuffer, uint32_t(count)) != int32_t(count)))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // The library may not have updated free_in_buffer when it calls this, so the whole buffer is
    // written whatever that field says.
    WriteOrFail(cinfo, kJpegIoBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    WriteOrFail(cinfo, kJpegIoBufferSize - cinfo->dest->free_in_buffer);
}

} // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager)
{
    // Fills in all the hooks, so the two replacements must come after it.
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.output_message = OutputMessage;
    manager.detail = ImageErrorNone;
    return &manager.pub;
}

void RaiseImageError(j_common_ptr cinfo, EImageError detail)
{
    // The cast holds because pub is the first member of JpegErrorManager. The function that called
    // setjmp must still be running.
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->detail = detail;
    std::longjmp(manager->recovery, 1);
}

bool InstallSourceManager(JpegDecompressRecord& record)
{
    j_decompress_ptr cinfo = &record.cinfo;
    // A repeated call keeps the manager and buffer and only resets the state below. If the buffer
    // cannot be allocated, src stays in the record for RemoveSourceManager to free.
    if (!cinfo->src) {
        auto* src = new (std::nothrow) jpeg_source_mgr {};
        if (!src)
            return false;
        cinfo->src = src;
        record.ioBuffer = new (std::nothrow) uint8_t[kJpegIoBufferSize];
        if (!record.ioBuffer)
            return false;
    }
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = InitSource;
    src->fill_input_buffer = FillInputBuffer;
    src->skip_input_data = SkipInputData;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = TermSource;
    src->bytes_in_buffer = 0;
    src->next_input_byte = nullptr;
    return true;
}

void RemoveSourceManager(JpegDecompressRecord& record)
{
    delete[] record.ioBuffer;
    record.ioBuffer = nullptr;
    delete record.cinfo.src;
    record.cinfo.src = nullptr;
}

bool InstallDestinationManager(JpegCompressRecord& record)
{
    j_compress_ptr cinfo = &record.cinfo;
    if (!cinfo->dest) {
        auto* dest = new (std::nothrow) jpeg_destination_mgr {};
        if (!dest)
            return false;
        cinfo->dest = dest;
        record.ioBuffer = new (std::nothrow) uint8_t[kJpegIoBufferSize];
        if (!record.ioBuffer)
            return false;
    }
    cinfo->dest->init_destination = InitDestination;
    cinfo->dest->empty_output_buffer = EmptyOutputBuffer;
    cinfo->dest->term_destination = TermDestination;
    return true;
}

void RemoveDestinationManager(JpegCompressRecord& record)
{
    delete[] record.ioBuffer;
    record.ioBuffer = nullptr;
    delete record.cinfo.dest;
    record.cinfo.dest = nullptr;
}

void ReadSegmentBytes(JpegDecompressRecord& record, uint32_t count, uint8_t* destination)
{
    jpeg_source_mgr* src = record.cinfo.src;
    while (count > 0) {
        // A request may cross a buffer boundary, so it is copied piece by piece; past the end of
        // the file it receives the made-up end-of-image bytes.
        if (src->bytes_in_buffer == 0)
            (*src->fill_input_buffer)(&record.cinfo);
        std::size_t n = std::min<std::size_t>(count, src->bytes_in_buffer);
        if (n == 0)
            break;
        std::memcpy(destination, src->next_input_byte, n);
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        destination += n;
        count -= uint32_t(n);
    }
}

uint32_t ReadSegmentWord(JpegDecompressRecord& record)
{
    uint8_t bytes[2];
    ReadSegmentBytes(record, 2, bytes);
    return uint32_t(bytes[0]) << 8 | bytes[1];
}

bool ReadSegmentLength(JpegDecompressRecord& record, uint32_t minimum, uint32_t& length)
{
    length = ReadSegmentWord(record);
    if (length >= minimum)
        return true;
    // The two length bytes are already consumed: with minimum 16 and length 10, 8 bytes are
    // skipped. The test keeps the unsigned subtraction from wrapping for 0 and 1.
    if (length > 2)
        SkipSegmentBytes(record, long(length - 2));
    return false;
}

uint32_t GetStreamPosition(const JpegDecompressRecord& record)
{
    const jpeg_source_mgr* src = record.cinfo.src;
    if (!src->next_input_byte)
        return record.delivered;
    // With bufferStart 65536 and 100 bytes of the buffer consumed, the position is 65636.
    return uint32_t(src->next_input_byte - record.ioBuffer) + record.bufferStart;
}

void SkipSegmentBytes(JpegDecompressRecord& record, long count)
{
    SkipInputData(&record.cinfo, count);
}

void FlushDestination(JpegCompressRecord& record)
{
    // The order matters: InitDestination marks the buffer empty without writing it, so pending
    // bytes must go out first.
    TermDestination(&record.cinfo);
    InitDestination(&record.cinfo);
}
