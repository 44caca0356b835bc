/*
 * Turns bytes into base64 text and back, four characters for three bytes. Encoding looks
 * characters up in kAlphabet; decoding uses kValues, the reverse table built from it at compile
 * time. Callers size their buffers with EncodedSize and DecodedSize before the matching call.
 */
#include "base64codec.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both marks are negative, so they can't clash with the digit values 0 to 63.
constexpr int8_t kSkip = -1;
constexpr int8_t kPad = -2;

constexpr std::array<int8_t, 256> MakeValues()
{
    std::array<int8_t, 256> values{};
    values.fill(kSkip);
    for (int i = 0; i < 64; ++i)
        values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    values[' '] = 62;
    values['='] = kPad;
    return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

} // namespace

void Base64Codec::Encode(const uint8_t* bytes, std::size_t length, char* text)
{
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        *text++ = kAlphabet[group >> 18];
        *text++ = kAlphabet[group >> 12 & 63];
        *text++ = kAlphabet[group >> 6 & 63];
        *text++ = kAlphabet[group & 63];
    }
    if (std::size_t rest = length - i) {
        // A single byte left over, 0x4D, gives T and Q from its 8 bits and four zero bits, then
        // two pads: TQ==.
        uint32_t group = uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        *text++ = kAlphabet[group >> 18];
        *text++ = kAlphabet[group >> 12 & 63];
        *text++ = rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        *text++ = '=';
    }
    *text = '\0';
}

std::size_t Base64Codec::EncodedSize(std::size_t length)
{
    // May exceed the need: 3 bytes give q = 8 and a result of 9, for four characters and a NUL.
    std::size_t q = (4 * length + 12) / 3;
    return q - q % 3 + 3;
}

std::size_t Base64Codec::Decode(std::string_view text, uint8_t* buffer, std::size_t capacity)
{
    std::size_t written = 0;
    int group[4];
    int have = 0;
    for (char c : text) {
        int value = kValues[static_cast<uint8_t>(c)];
        if (value == kSkip)
            continue;
        // A pad fills a place like a digit does, so TWE= makes a full group and yields two bytes,
        // 77 and 97, before group[3] ends the decoding.
        group[have++] = value;
        if (have < 4)
            continue;
        have = 0;
        // Padding may stand only in the last two places; anywhere else it ends the text.
        if (group[0] == kPad || group[1] == kPad || written == capacity)
            return written;
        buffer[written++] = static_cast<uint8_t>(group[0] << 2 | group[1] >> 4);
        if (group[2] == kPad || written == capacity)
            return written;
        buffer[written++] = static_cast<uint8_t>((group[1] & 15) << 4 | group[2] >> 2);
        if (group[3] == kPad || written == capacity)
            return written;
        buffer[written++] = static_cast<uint8_t>((group[2] & 3) << 6 | group[3]);
    }
    return written;
}

std::size_t Base64Codec::DecodedSize(std::size_t textLength) { return 3 * textLength / 4; }
