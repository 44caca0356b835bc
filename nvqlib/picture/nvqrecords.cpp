/*
 * Converts picture records between their byte layout, the PictureRecord struct and bitmap headers,
 * and builds the bytes of a roll record. A picture read from a container passes through
 * ReadRecordChunk, which borrows the chunk's memory just long enough for ReadPictureRecord to copy
 * the fields out. The functions share no state, but writer and reader must keep using the same
 * byte offsets.
 */
#include "nvqrecords.h"

#include "byteorder.h"
#include "chunkbuffer.h"

#include <cstdio>
#include <cstring>

namespace nvq {

void WritePictureRecord(const PictureRecord& r, std::uint8_t out[kPictureRecordSize])
{
    // The leading value is 44 although 36 bytes are written; ReadPictureRecord skips it, as it
    // does offsets 24 to 31.
    PutU32(out, 44);
    PutU32(out + 4, std::uint32_t(r.width));
    PutU32(out + 8, std::uint32_t(r.height));
    PutU32(out + 12, r.bitCount);
    PutU32(out + 16, std::uint32_t(r.xRes));
    PutU32(out + 20, std::uint32_t(r.yRes));
    PutU16(out + 24, 1);
    PutU16(out + 26, 2);
    PutU16(out + 28, 0);
    PutU16(out + 30, 0);
    PutU16(out + 32, r.method);
    PutU16(out + 34, r.quality);
}

std::optional<PictureRecord> ReadPictureRecord(const void* data, std::uint32_t size)
{
    // Longer records pass, so a 44-byte thumbnail record is read by the same code.
    if (!data || size < kPictureRecordSize)
        return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(data);
    PictureRecord r;
    r.width = std::int32_t(GetU32(p + 4));
    r.height = std::int32_t(GetU32(p + 8));
    r.bitCount = GetU32(p + 12);
    r.xRes = std::int32_t(GetU32(p + 16));
    r.yRes = std::int32_t(GetU32(p + 20));
    r.method = GetU16(p + 32);
    r.quality = GetU16(p + 34);
    return r;
}

std::optional<PictureRecord> ReadRecordChunk(CNvqChunkFile& file, std::uint32_t id)
{
    ChunkBuffer chunk;
    if (!chunk.Read(file, id))
        return std::nullopt;
    // The result holds copies, so it outlives the block that the ChunkBuffer frees on return.
    return ReadPictureRecord(chunk.data, chunk.size);
}

PictureRecord RecordOf(const BitmapInfoHeader& h, std::uint16_t method, std::uint16_t quality)
{
    return PictureRecord{h.biWidth, h.biHeight, h.biBitCount, h.biXPelsPerMeter, h.biYPelsPerMeter, method, quality};
}

void FillHeader(BitmapInfoHeader& h, const PictureRecord& r)
{
    h = BitmapInfoHeader{};
    h.biSize = 40;
    h.biWidth = r.width;
    h.biHeight = r.height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(r.bitCount);
    h.biXPelsPerMeter = r.xRes;
    h.biYPelsPerMeter = r.yRes;
}

void MakeRollInfo(int roll, int frame, int month, int day, int year, std::uint8_t out[kRollInfoSize])
{
    std::memset(out, 0, kRollInfoSize);
    PutU32(out, 44);
    char text[64];
    // The remainder keeps the last eight digits: roll 123456789 prints as 23456789, and the usual
    // text is exactly 22 characters.
    std::snprintf(text, sizeof text, "%08d %02d %02d/%02d/%04d", roll % 100000000, frame % 100, month, day, year);
    // Stopping at 22 characters leaves the last of the 27 bytes zero, so the text stays
    // terminated.
    std::memcpy(out + 4, text, std::min<std::size_t>(std::strlen(text), 22));
}

} // namespace nvq
