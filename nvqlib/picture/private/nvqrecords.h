#pragma once
// The chunk ids of an NVQ picture file and the records some of them hold.
#include "bitmapinfo.h"

#include <cstdint>
#include <optional>
#include <string>

class CNvqChunkFile;

namespace nvq {

enum NvqChunkId : std::uint32_t {
    kChunkRollInfo = 100,
    kChunkCaption = 200,
    kChunkDescription = 300,
    kChunkPictureData = 2000,
    kChunkPictureHeader = 2010,
    kChunkImageFileName = 4700,
    kChunkSoundPath = 4720,
    kChunkSoundData = 4730,
    kChunkRotation = 6000,
    kChunkSharpening = 7000,
};

// Thumbnail size index 0..3: its longest side, header chunk and data chunk.
constexpr int kThumbnailSides[4] = {64, 80, 102, 136};
inline std::uint32_t ThumbnailHeaderChunk(int index) { return 1110u + 100u * index; }
inline std::uint32_t ThumbnailDataChunk(int index) { return 1100u + 100u * index; }

enum NvqStorageMethod : std::uint16_t { kStoreRaw = 0, kStoreStream = 3, kStoreArithmetic = 4 };

// The 36-byte picture header record (chunk 2010; thumbnails add 8 zero bytes).
struct PictureRecord {
    std::int32_t width = 0, height = 0;
    std::uint32_t bitCount = 24;
    std::int32_t xRes = 0, yRes = 0;
    std::uint16_t method = 0, quality = 0;
};
constexpr std::uint32_t kPictureRecordSize = 36;
constexpr std::uint32_t kThumbnailRecordSize = 44;

void WritePictureRecord(const PictureRecord& record, std::uint8_t out[kPictureRecordSize]);
// Nothing for a record shorter than 36 bytes.
std::optional<PictureRecord> ReadPictureRecord(const void* data, std::uint32_t size);
// The record of a container's chunk; nothing when absent or short.
std::optional<PictureRecord> ReadRecordChunk(CNvqChunkFile& file, std::uint32_t id);
PictureRecord RecordOf(const BitmapInfoHeader& header, std::uint16_t method, std::uint16_t quality);
void FillHeader(BitmapInfoHeader& header, const PictureRecord& record);

// The rotation record (chunk 6000): u32 6010, u32 12, i32 degrees.
constexpr std::uint32_t kRotationRecordSize = 12;

// The roll information record (chunk 100): u32 44 and 23 bytes of text
// "%08d %02d %02d/%02d/%04d" (roll, frame, month, day, year), cut to 22 characters.
constexpr std::uint32_t kRollInfoSize = 27;
void MakeRollInfo(int roll, int frame, int month, int day, int year, std::uint8_t out[kRollInfoSize]);

} // namespace nvq
