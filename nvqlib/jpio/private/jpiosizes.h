#pragma once
// How the codec moves bytes through a JpIo channel: every read asks for, and
// every write hands over, one piece of 4096 bytes (the last write of a stream
// may be shorter), as callers' channels have always been asked. The managers
// buffer several pieces at once: libjpeg's fast Huffman paths run only while
// a few KB of room or data are left in the buffer, and with one piece most
// blocks took the slow paths.
#include <cstdint>

namespace nvq {

inline constexpr std::uint32_t kJpIoPiece = 4096;
inline constexpr std::uint32_t kJpIoBuffer = 16 * kJpIoPiece;

} // namespace nvq
