// Feeds arbitrary bytes to the lossless transform and the conversion to JPEG.
// The first byte chooses stream header, scheme and transform type; with type
// 6 the next four bytes are the crop rectangle; the rest is the stream.
#include "jpcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Channel {
    JpIo io;
    const std::uint8_t* data;
    std::size_t left;
    std::size_t written;
};

int Proc(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* c = reinterpret_cast<Channel*>(self);
    if (op == kJpIoRead) {
        std::size_t n = *length < c->left ? *length : c->left;
        std::memcpy(buffer, c->data, n);
        c->data += n;
        c->left -= n;
        *length = static_cast<std::uint32_t>(n);
        return 1;
    }
    if (op == kJpIoWrite) {
        c->written += *length; // output is counted, not kept
        return 1;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int schemes[] = {0, 2, 4, 0};
    const bool header = data[0] & 1;
    const int scheme = schemes[(data[0] >> 1) & 3];
    const int type = (data[0] >> 3) % 8;
    JpCropRect crop{std::uint32_t(data[1]) * 4, std::uint32_t(data[2]) * 4, std::uint32_t(data[3]) * 4,
                    std::uint32_t(data[4]) * 4, data[0] >> 7};
    Channel in{{Proc}, data + 5, size - 5, 0}, out{{Proc}, nullptr, 0, 0};
    JpDecodeParams params{nullptr, 0, header, scheme};
    JP_TransformImageExt(&in.io, &out.io, &params, type, &crop, 0, 0);
    Channel again{{Proc}, data + 5, size - 5, 0}, converted{{Proc}, nullptr, 0, 0};
    JP_ConvertNVQFormatToJPG(&converted.io, &again.io, header ? 4 : scheme, 0, 0);
    return 0;
}
