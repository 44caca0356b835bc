/*
 * Translates a JPEG stream in place between a marker scheme and the standard, with a state machine
 * that advances over each buffer it is given. The constructor picks the code map and the
 * identifier pair for one direction. Translate then moves between entropy-coded data, marker
 * codes, length bytes and segment data, and keeps its position in members. One object therefore
 * serves one stream, whose buffers must arrive in order.
 */
#include "markertranslator.h"

#include <algorithm>
#include <cstring>

namespace nvq {

namespace {
constexpr std::uint8_t kStandardIdentifier[5] = {'J', 'F', 'I', 'F', 0};
constexpr std::uint8_t kApp0 = 0xE0;
} // namespace

// m_map points into codes and is not a copy, so codes must outlive the translator.
MarkerTranslator::MarkerTranslator(const MarkerCodes& codes, Direction direction)
    : m_map(direction == kToStandard ? codes.toStandard : codes.fromStandard),
      m_inputIsStandard(direction == kFromStandard)
{
    const std::uint8_t* scheme = codes.identifier;
    std::memcpy(m_from, direction == kToStandard ? scheme : kStandardIdentifier, 5);
    std::memcpy(m_to, direction == kToStandard ? kStandardIdentifier : scheme, 5);
}

// SOI, EOI, RST0..RST7 and TEM stand alone; every other marker starts a segment.
bool MarkerTranslator::HasNoLength(std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD9);
}

void MarkerTranslator::Translate(std::uint8_t* data, std::size_t size)
{
    std::uint8_t* p = data;
    std::uint8_t* end = data + size;
    while (p < end) {
        switch (m_state) {
        case kData: {
            auto* ff = static_cast<std::uint8_t*>(std::memchr(p, 0xFF, std::size_t(end - p)));
            if (!ff)
                return;
            p = ff + 1;
            m_state = kAfterFF;
            break;
        }
        case kAfterFF: {
            std::uint8_t b = *p;
            if (b == 0xFF) { // fill byte
                ++p;
                break;
            }
            // The zero is a data byte, so it never goes through the map.
            if (b == 0x00) { // stuffed zero inside entropy-coded data
                ++p;
                m_state = kData;
                break;
            }
            // Whether a length follows depends on the standard code: the byte itself when the
            // input is standard, its mapped value otherwise.
            std::uint8_t standard = m_inputIsStandard ? b : m_map[b];
            *p++ = m_map[b];
            m_app0 = standard == kApp0;
            m_state = HasNoLength(standard) ? kData : kLengthHigh;
            break;
        }
        case kLengthHigh:
            m_lengthHigh = *p++;
            m_state = kLengthLow;
            break;
        case kLengthLow: {
            std::uint32_t length = (std::uint32_t(m_lengthHigh) << 8) | *p++;
            // The length counts its own two bytes, so 00 10 leaves 14 bytes of data. A length
            // below 2 counts as empty, which keeps the subtraction from wrapping.
            m_remaining = length >= 2 ? length - 2 : 0;
            m_segmentPos = 0;
            m_state = m_remaining ? kSegment : kData;
            break;
        }
        case kSegment: {
            // The identifier swaps byte by byte, so that it reads as the standard one
            // exactly when it was the scheme's (and the other way round).
            while (m_app0 && m_segmentPos < 5 && m_remaining && p < end) {
                std::uint32_t i = m_segmentPos++;
                if (*p == m_from[i])
                    *p = m_to[i];
                else if (*p == m_to[i])
                    *p = m_from[i];
                ++p;
                --m_remaining;
            }
            // The rest of the segment is skipped unread, so an FF inside it is not taken for a
            // marker.
            std::size_t skip = std::min<std::size_t>(m_remaining, std::size_t(end - p));
            p += skip;
            m_remaining -= static_cast<std::uint32_t>(skip);
            m_segmentPos += static_cast<std::uint32_t>(skip);
            if (m_remaining == 0)
                m_state = kData;
            break;
        }
        }
    }
}

} // namespace nvq
