/*
 * Lets the codec read a block of memory as a JpIo channel, moving a position forward until nothing
 * is left.
 */
#include "memoryjpio.h"

#include <algorithm>
#include <cstring>

namespace nvq {

namespace {

int ReadMemory(JpIo* self, int op, void* buffer, std::uint32_t* length)
{
    auto* r = reinterpret_cast<MemoryJpIo*>(self);
    if (op != kJpIoRead)
        return 0;
    std::size_t n = std::min<std::size_t>(*length, r->left);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (n)
        std::memcpy(buffer, r->position, n);
    r->position += n;
    r->left -= n;
    *length = static_cast<std::uint32_t>(n);
    // At the end of the data this is still success, with a length of 0.
    return 1;
}

} // namespace

MemoryJpIo MakeMemoryJpIo(const void* data, std::size_t size)
{
    // The bytes are not copied, so they must outlive the channel.
    return MemoryJpIo{{ReadMemory}, static_cast<const std::uint8_t*>(data), data ? size : 0};
}

} // namespace nvq
