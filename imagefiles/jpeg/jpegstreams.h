#pragma once
// The glue between the JPEG library and a document file's file object: a
// source manager that feeds the decompressor from the file in blocks of
// kJpegIoBufferSize, a destination manager that writes the compressor's
// output the same way, and the error manager whose fatal errors jump back to the
// recovery point of the operation that is running (no C++ exception ever
// crosses the library). Code between that point and a jump holds nothing
// with a destructor: what it allocates lives in the record and is freed by
// the operation's clean-up.
#include "imageerror.h"
#include "libjpeg.h"

#include <cstdint>

class GQXJPEGImageDocFile;

// libjpeg decodes and encodes a block on its fast Huffman path only while a
// few KB of data or room are left in the buffer: with 4 KB most blocks took
// the slow path, and every 4 KB cost a system call.
inline constexpr uint32_t kJpegIoBufferSize = 64 * 1024;
// Work memory the library may take for whole-picture buffers (progressive
// and multi-scan pictures); a stream asking for more fails like a bad one.
inline constexpr long kJpegWorkMemoryLimit = 1L << 30;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
    EImageError detail; // what a jump reports
};

// The decompressor and what its operation holds; zeroed before use.
struct JpegDecompressRecord {
    jpeg_decompress_struct cinfo;
    GQXJPEGImageDocFile* document;
    uint32_t bufferStart; // stream offset of the first byte of the buffer held
    uint32_t delivered;   // stream bytes delivered so far
    bool startOfFile;
    bool created;         // the library object exists
    uint8_t* ioBuffer;
    uint8_t* band;        // rows on their way to the image
    JpegErrorManager error;
};

// The compressor and what its operation holds; zeroed before use.
struct JpegCompressRecord {
    jpeg_compress_struct cinfo;
    GQXJPEGImageDocFile* document;
    bool created;
    uint8_t* ioBuffer;
    uint8_t* band;
    JpegErrorManager error;
};

// Sets up the error manager of a record: messages go to the debugger output,
// fatal errors jump to error.recovery with detail 2.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);
// Ends the running operation with detail (through its recovery point).
[[noreturn]] void RaiseImageError(j_common_ptr cinfo, EImageError detail);

// False when memory runs out.
bool InstallSourceManager(JpegDecompressRecord& record);
void RemoveSourceManager(JpegDecompressRecord& record);
bool InstallDestinationManager(JpegCompressRecord& record);
void RemoveDestinationManager(JpegCompressRecord& record);

// For the application-segment readers: bytes of the stream being parsed.
void ReadSegmentBytes(JpegDecompressRecord& record, uint32_t count, uint8_t* destination);
uint32_t ReadSegmentWord(JpegDecompressRecord& record);
// Reads a segment's length (it counts itself). A segment shorter than
// minimum is skipped by that length, so the stream stays in step: false.
bool ReadSegmentLength(JpegDecompressRecord& record, uint32_t minimum, uint32_t& length);
uint32_t GetStreamPosition(const JpegDecompressRecord& record);
void SkipSegmentBytes(JpegDecompressRecord& record, long count);

// For the segment writers: writes what the compressor has buffered to the
// file and starts an empty buffer, so that they may write to the file directly.
void FlushDestination(JpegCompressRecord& record);

inline JpegDecompressRecord& RecordOf(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<JpegDecompressRecord*>(cinfo);
}
inline JpegCompressRecord& RecordOf(j_compress_ptr cinfo)
{
    return *reinterpret_cast<JpegCompressRecord*>(cinfo);
}
