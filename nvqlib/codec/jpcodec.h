#pragma once
// The codec exports of libnvq.so: NVQ image streams (JPEG streams whose
// marker codes follow a marker scheme) encoded from and decoded into the
// caller's rows. Each call returns 1 or 0 and never shows a message. Bytes go
// through the caller's JpIo channel; rows through the caller's row procedures.
#include "nvqapi.h"

#include <cstdint>
#include <cstdio>

extern "C" {

// A byte channel; the caller's record starts with this and may hold more.
// Operations: 0 read up to *length bytes (set *length to the count, 0 at the end),
// 1 write *length bytes (set *length to the count written), 2 seek to offset *length,
// 3 set *length to the total size, 4 set the size to *length.
struct JpIo;
typedef int (*JpIoProc)(JpIo* self, int op, void* buffer, std::uint32_t* length);
struct JpIo {
    JpIoProc proc;
};
enum JpIoOp { kJpIoRead = 0, kJpIoWrite = 1, kJpIoSeek = 2, kJpIoGetSize = 3, kJpIoSetSize = 4 };

// A picture or the band of it that a row procedure is asked for.
struct JpImageDesc {
    std::int32_t components;
    std::int32_t stride;     // bytes from one row to the next; may be negative
    std::int32_t pixelSize;  // bytes
    std::int32_t sampleSize; // bytes
    std::uint16_t width, height;
    std::uint16_t left, top, right, bottom;
    std::uint8_t* buffer; // the picture described, where the library has one
};

// Row procedure operations.
enum JpRowOp {
    kJpRowStart = 0,   // before any row; returning 0 refuses the picture
    kJpRowSource = 1,  // source: store the address of (band.left, band.top) in *row
    kJpRowSink = 2,    // sink: store where the row of band.top goes in *row
    kJpRowEnd = 5,     // after the last row
    kJpRowFree = 6,    // sink: release the picture it holds
    kJpRowChanged = 7, // the picture that band.buffer holds was changed or made for display
};

struct JpRowSource;
typedef int (*JpRowSourceProc)(JpRowSource* self, JpImageDesc* band, std::uint8_t** row, int op);
struct JpRowSource {
    JpRowSourceProc proc;
};

struct JpRowSink;
typedef int (*JpRowSinkProc)(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op);
struct JpRowSink {
    JpRowSinkProc proc;
};

typedef int (*JpAbortProc)(void* user);
typedef int (*NvqProgressProc)(std::uint32_t done, std::uint32_t total, void* user);

struct JpEncodeParams {
    void* user;              // passed to the abort and progress procedures
    int* qualities;          // three, components 0..2, each 1..100
    int tableSet;            // quantisation table set 0, 1 or 2
    std::uint32_t headerWord; // bytes 8..11 of the stream header
    int scheme;              // marker scheme 0, 2 or 4
    int entropy;             // 0 standard Huffman, 1 optimised Huffman, 2 arithmetic
    int headerByte;          // byte 14 of the stream header
    int writeHeader;         // write the 16-byte stream header first
    int sharpen;             // sharpening pre-pass amount, 0 none
    int analysis;            // 0 none, 1 quality check, 2 check and sharpening estimate
    float estimate;          // out: the sharpening estimate
};

struct JpDecodeParams {
    void* user;
    int sharpen;    // sharpening post-pass amount, 0 none
    int readHeader; // read the 16-byte stream header first (it names scheme and key)
    int scheme;     // marker scheme when there is no stream header
};

// Lossless transforms of a coded stream (TransformType): 1 flip left-right, 2 flip top-bottom,
// 3 rotate 90 degrees clockwise, 4 rotate 180, 5 rotate 270 clockwise, 6 crop; any other value copies.
// Partial iMCUs at edges that move are dropped.
struct JpCropRect {
    std::uint32_t x, y, width, height; // source pixels; used by type 6
    int forceGray;                     // write only the luminance component
};

NVQ_API int JP_CompressExt2(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, JpIo* out,
                            JpAbortProc abort, NvqProgressProc progress);
NVQ_API int JP_CompressExt(JpRowSource* src, JpImageDesc* desc, JpEncodeParams* params, JpIo* out,
                           JpAbortProc abort, NvqProgressProc progress);
NVQ_API int JP_DeCompressExt2(JpRowSink* sink, JpIo* in, JpDecodeParams* params, JpAbortProc abort,
                              NvqProgressProc progress);
NVQ_API int JP_DeCompressExt(JpRowSink* sink, JpIo* in, JpDecodeParams* params, JpAbortProc abort,
                             NvqProgressProc progress);

// Flips, rotates or crops a stream by moving its coefficient blocks. Of params only
// readHeader and scheme count; with readHeader the stream header is copied to out.
NVQ_API int JP_TransformImageExt2(JpIo* in, JpIo* out, JpDecodeParams* params, int type, JpCropRect* crop, int,
                                  int);
NVQ_API int JP_TransformImageExt(JpIo* in, JpIo* out, JpDecodeParams* params, int type, JpCropRect* crop, int, int);

// Turns an NVQ image stream (scheme 2 without stream header; scheme 4 with it; 0 a
// standard stream) into a standard JFIF stream with the picture's rows top-down and its
// colours in the standard order. Bytes before the stream's first marker are skipped.
NVQ_API int JP_ConvertNVQFormatToJPG(JpIo* out, JpIo* in, int scheme, int, int);
// Translates a standard JPEG file into a scheme-2 stream in an anonymous temporary file,
// positioned at its start (rows and samples as they were); the caller closes it.
NVQ_API int JP_ConvertJPGFormatToNVQ(const char* path, int* width, int* height, std::FILE** stream);

} // extern "C"
