#pragma once
// Rewrites the marker codes and the APP0 identifier of a JPEG stream between a
// marker scheme and the standard, in place, as the bytes stream past: it
// follows marker segments by their lengths, and leaves fill bytes, stuffed
// zeros and every byte inside segments and entropy-coded data alone (only the
// first five bytes of APP0 are the identifier). Its state carries over from
// one buffer to the next, so a stream may be cut anywhere.
#include "markerscheme.h"

#include <cstddef>
#include <cstdint>

namespace nvq {

class MarkerTranslator {
public:
    enum Direction { kToStandard, kFromStandard };
    MarkerTranslator(const MarkerCodes& codes, Direction direction);

    void Translate(std::uint8_t* data, std::size_t size);

private:
    enum State { kData, kAfterFF, kLengthHigh, kLengthLow, kSegment };
    static bool HasNoLength(std::uint8_t standardCode);

    const std::uint8_t* m_map;
    bool m_inputIsStandard;
    std::uint8_t m_from[5], m_to[5]; // APP0 identifier, byte by byte
    State m_state = kData;
    std::uint32_t m_remaining = 0; // bytes left in the current segment
    std::uint8_t m_lengthHigh = 0;
    bool m_app0 = false;
    std::uint32_t m_segmentPos = 0; // bytes of the current segment's data passed
};

} // namespace nvq
