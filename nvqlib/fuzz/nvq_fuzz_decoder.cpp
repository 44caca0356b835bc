// Feeds arbitrary bytes to the stream decoder. The first byte chooses the
// stream header, the scheme and the sharpening amount; the rest is the stream.
#include "jpcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input {
    JpIo io;
    const std::uint8_t* data;
    std::size_t left;
};

int Read(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* in = reinterpret_cast<Input*>(self);
    if (op != kJpIoRead)
        return 0;
    std::size_t n = *length < in->left ? *length : in->left;
    std::memcpy(buffer, in->data, n);
    in->data += n;
    in->left -= n;
    *length = static_cast<std::uint32_t>(n);
    return 1;
}

struct Sink {
    JpRowSink sink;
    std::vector<std::uint8_t> pixels;
    std::size_t rowBytes = 0;
    int height = 0;
};

int Rows(JpRowSink* self, JpImageDesc* band, std::uint8_t** row, int op)
{
    auto* s = reinterpret_cast<Sink*>(self);
    if (op == kJpRowStart) {
        s->rowBytes = std::size_t(band->width) * band->pixelSize;
        s->height = band->height;
        if (s->rowBytes * s->height > (64u << 20)) // larger pictures are refused, as a real caller would
            return 0;
        s->pixels.assign(s->rowBytes * s->height, 0);
        return 1;
    }
    if (op == kJpRowSink) {
        if (band->top >= s->height)
            __builtin_trap(); // the decoder asked for a row outside the picture it announced
        *row = s->pixels.data() + band->top * s->rowBytes;
    }
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int schemes[] = {0, 2, 4, 0};
    const int amounts[] = {0, 10, 20, 40};
    JpDecodeParams params{nullptr, amounts[(data[0] >> 3) & 3], data[0] & 1, schemes[(data[0] >> 1) & 3]};
    Input in{{Read}, data + 1, size - 1};
    Sink sink{{Rows}, {}, 0, 0};
    JP_DeCompressExt(&sink.sink, &in.io, &params, nullptr, nullptr);
    return 0;
}
