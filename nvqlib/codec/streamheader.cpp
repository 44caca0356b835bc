/*
 * Converts between an encode parameter record and the 16 header bytes, and moves those bytes
 * through a JpIo in pieces. Writing and reading share one list of piece sizes, so both make the
 * same sequence of calls.
 */
#include "streamheader.h"

#include "byteorder.h"

#include <cstring>

namespace nvq {

namespace {
// The sizes must add up to kStreamHeaderSize, because both loops step through a buffer of that
// length.
constexpr std::uint32_t kPieces[] = {4, 1, 1, 1, 1, 4, 1, 1, 1, 1};
}

void WriteStreamHeader(JpIo* out, const JpEncodeParams* params, int key)
{
    std::uint8_t bytes[kStreamHeaderSize];
    std::memcpy(bytes, "JPRS", 4);
    for (int i = 0; i < 3; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(params->qualities[i]);
    bytes[7] = static_cast<std::uint8_t>(params->tableSet);
    PutU32(bytes + 8, params->headerWord);
    bytes[12] = static_cast<std::uint8_t>(params->scheme);
    bytes[13] = static_cast<std::uint8_t>(params->entropy);
    bytes[14] = static_cast<std::uint8_t>(params->headerByte);
    bytes[15] = static_cast<std::uint8_t>(key);
    std::uint8_t* p = bytes;
    for (std::uint32_t piece : kPieces) {
        std::uint32_t length = piece;
        out->proc(out, kJpIoWrite, p, &length);
        p += piece;
    }
}

void ReadStreamHeader(JpIo* in, JpEncodeParams* fields, int qualities[3], int* key)
{
    std::uint8_t bytes[kStreamHeaderSize] = {};
    std::uint8_t* p = bytes;
    for (std::uint32_t piece : kPieces) {
        // The procedure gets a pointer to a copy of the length, while p advances by the full
        // piece. A short read therefore does not shift the fields after it.
        std::uint32_t length = piece;
        in->proc(in, kJpIoRead, p, &length);
        p += piece;
    }
    *fields = JpEncodeParams{};
    for (int i = 0; i < 3; ++i)
        qualities[i] = bytes[4 + i];
    // The record points at the caller's array, which must live as long as the record is used.
    fields->qualities = qualities;
    fields->tableSet = bytes[7];
    fields->headerWord = GetU32(bytes + 8);
    fields->scheme = bytes[12];
    fields->entropy = bytes[13];
    fields->headerByte = bytes[14];
    *key = bytes[15];
}

} // namespace nvq
