#pragma once
// A JpIo channel that reads a block of bytes (operation 0 only).
#include "jpcodec.h"

#include <cstddef>

namespace nvq {

struct MemoryJpIo {
    JpIo io;
    const std::uint8_t* position;
    std::size_t left;
};

MemoryJpIo MakeMemoryJpIo(const void* data, std::size_t size);

} // namespace nvq
