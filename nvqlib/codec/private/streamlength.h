#pragma once
// How long a coded stream must at least be for the picture its frame
// announces: one bit for every 16 blocks of 8 x 8 pixels. Even a flat picture
// costs far more, so a few kilobytes announcing a giant picture are refused
// before anything is made for it.
#include <cstdint>

namespace nvq {

constexpr std::uint64_t LeastStreamBytes(std::uint64_t width, std::uint64_t height)
{
    const std::uint64_t blocks = (width + 7) / 8 * ((height + 7) / 8);
    return (blocks + 8 * 16 - 1) / (8 * 16);
}

} // namespace nvq
