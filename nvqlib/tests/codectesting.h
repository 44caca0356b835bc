#pragma once
// Small channels, row sources and sinks over std containers for codec tests.
#include "jpcodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace codectest {

// A picture of 3-byte pixels, rows at `stride`.
struct Picture {
    int width = 0, height = 0, components = 3;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t* Row(int y) { return bytes.data() + y * stride; }
    const std::uint8_t* Row(int y) const { return bytes.data() + y * stride; }
};

Picture MakePicture(int width, int height, int components = 3);
// Smooth gradients with a little deterministic noise, like a photograph.
Picture PhotoLike(int width, int height, unsigned seed = 1);
Picture Flat(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r);
double Psnr(const Picture& a, const Picture& b);

// A channel over a string: reads from `data` at `position`, writes append.
struct StringIo {
    JpIo io;
    std::string data;
    std::size_t position = 0;
    std::size_t failWritesAfter = SIZE_MAX; // bytes accepted before writes come up short
    std::size_t readPiece = SIZE_MAX;       // most bytes one read gives
    std::vector<std::uint32_t> readsAsked, writes; // lengths asked for and handed over
    StringIo();
    explicit StringIo(std::string content);
};

// A row source over a Picture that records the operations it was asked for.
struct PictureSource {
    JpRowSource src;
    Picture* picture;
    std::vector<int> ops;
    std::vector<Picture> shown; // pictures handed over with operation 7
    int refuseOp = -1;
    int rowsGiven = 0;
    int refuseRowsAfter = -1;
    explicit PictureSource(Picture& picture);
};

// A row sink that fills a Picture and records its operations.
struct PictureSink {
    JpRowSink sink;
    Picture picture;
    std::vector<int> ops;
    std::vector<int> rowsAsked;
    bool refuseStart = false;
    int refuseRowsAfter = -1;
    PictureSink();
};

struct Progress {
    std::vector<std::uint32_t> reports;
    static int Proc(std::uint32_t done, std::uint32_t total, void* user);
};

JpImageDesc DescOf(const Picture& picture);
JpEncodeParams EncodeParams(int* qualities, int scheme, int tableSet = 0, int entropy = 0, bool header = false);

// Encodes the source's picture with JP_CompressExt (JP_CompressExt2 when not `wrapped`) into out.
int EncodeWith(PictureSource& source, JpEncodeParams& params, StringIo& out, bool wrapped = true);
// Encodes with JP_CompressExt2 (or JP_CompressExt when `wrapped`); empty on failure.
std::string Encode(Picture picture, JpEncodeParams params, bool wrapped = false, int* result = nullptr);
// Decodes with JP_DeCompressExt; the result code in *result.
Picture Decode(const std::string& stream, bool readHeader, int scheme, int sharpen = 0, int* result = nullptr);

// What a standard (scheme 0) stream declares in its header.
struct StreamFacts {
    int width = 0, height = 0;
    int h0 = 0, v0 = 0;
    std::vector<int> luminance; // quantisation table of component 0, natural order
    bool arithmetic = false, progressive = false;
};
StreamFacts ReadFacts(const std::string& stream);

// The segments of a standard (scheme 0) stream: marker code and offset of its 0xFF.
struct Segment {
    std::uint8_t code;
    std::size_t offset, size; // size includes the marker
};
std::vector<Segment> SegmentsOf(const std::string& stream);

} // namespace codectest
