#pragma once
// A row sink that keeps the decoded picture in memory: it allocates the
// picture when the decoder starts (rows DWORD-aligned), hands out row
// addresses, gives the whole picture on request (operation 1, row 0 and the
// stride) and frees it on operation 6 or when destroyed.
#include "jpcodec.h"

#include <cstddef>

namespace nvq {

struct MemoryPictureSink {
    JpRowSink sink;
    std::uint8_t* pixels;
    std::size_t stride;
    JpImageDesc desc;

    MemoryPictureSink();
    ~MemoryPictureSink();
    MemoryPictureSink(const MemoryPictureSink&) = delete;
    MemoryPictureSink& operator=(const MemoryPictureSink&) = delete;

    // Bytes of a DWORD-aligned row.
    static std::size_t AlignedStride(std::size_t width, std::size_t pixelSize);
    // The largest picture a sink takes, in bytes.
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 32;
};

} // namespace nvq
