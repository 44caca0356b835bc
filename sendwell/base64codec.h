#pragma once
// Base64 as the upload service writes it: the standard alphabet with '='
// padding on the way out; on the way in a blank counts as '+' (a query string
// may have turned '+' into a blank), and characters outside the alphabet
// (line breaks, say) are skipped.
#include <cstddef>
#include <cstdint>
#include <string_view>

class Base64Codec {
public:
    // Writes the base64 text of `length` bytes and a NUL into `text`, which
    // must hold EncodedSize(length) characters.
    static void Encode(const uint8_t* bytes, std::size_t length, char* text);
    // The buffer size used for encoding `length` bytes (room for the text and its NUL).
    static std::size_t EncodedSize(std::size_t length);

    // Decodes `text` into at most `capacity` bytes; the number of bytes written.
    // Decoding stops at padding, at the capacity and at the end of the text; a
    // last group of fewer than four characters is ignored.
    static std::size_t Decode(std::string_view text, uint8_t* buffer, std::size_t capacity);
    // Bytes that `textLength` characters decode to at most.
    static std::size_t DecodedSize(std::size_t textLength);
};
