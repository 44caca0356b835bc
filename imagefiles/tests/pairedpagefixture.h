#pragma once
// Paired-page TIFF files made with our own tag and strip writers: each page
// an IFD of kind 2, then (when it has one) its companion IFD of kind 0x8001,
// both uncompressed in one strip. The TIFF tests and the fuzz seeds use it.
#include "tifffilestructure.h"
#include "tiffstripwriter.h"
#include "tifftags.h"

#include "framework/files/gqxfile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pairedpages {

// One IFD's picture: rows of (width x samples x bits + 7) / 8 bytes.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 8;
    uint16_t photometric = 1;
    std::vector<uint8_t> rows;
};

struct Page {
    Picture page;
    std::optional<Picture> companion;
    // The page's InkNames value as stored (a 16-bit length, then the names); none when empty.
    std::vector<uint8_t> inkNames;
};

// A picture of that layout whose bytes start at seed and count up.
inline Picture Counting(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint8_t seed)
{
    Picture p {width, height, samples, bits, uint16_t(samples == 3 ? 2 : 1), {}};
    p.rows.resize(std::size_t((width * samples * bits + 7) / 8) * height);
    for (std::size_t i = 0; i < p.rows.size(); ++i)
        p.rows[i] = uint8_t(seed + i);
    return p;
}

// Describes one IFD of kind and index and writes its rows after it.
inline bool WriteIfd(GQXFile& file, uint32_t kind, uint16_t index, const Picture& p,
                     const std::vector<uint8_t>& inkNames)
{
    TiffFile tiff(file);
    uint16_t bits[4] = {p.bits, p.bits, p.bits, p.bits};
    uint16_t compression = 1;
    auto set = [&](uint16_t tag, const void* data, uint32_t bytes) {
        return TiffSetTag(tiff, kind, tag, data, bytes, index);
    };
    if (!set(TiffTagImageWidth, &p.width, 4) || !set(TiffTagImageLength, &p.height, 4) ||
        !set(TiffTagBitsPerSample, bits, 2u * p.samples) || !set(TiffTagCompression, &compression, 2) ||
        !set(TiffTagPhotometric, &p.photometric, 2) || !set(TiffTagSamplesPerPixel, &p.samples, 2))
        return false;
    if (!inkNames.empty() && !set(TiffTagInkNames, inkNames.data(), uint32_t(inkNames.size())))
        return false;
    TiffStripWriter writer;
    return writer.WriteRows(file, kind, 0, 0, p.height, p.rows.data(), index) == p.height && writer.Close(file);
}

// Writes the pages into an empty file open for reading and writing; a
// Motorola file starts with its header. True when every write succeeded.
inline bool WritePairedPages(GQXFile& file, const std::vector<Page>& pages, bool motorola = false)
{
    static constexpr uint8_t kMotorolaHeader[8] = {'M', 'M', 0, 42, 0, 0, 0, 0};
    if (motorola && file.Write(kMotorolaHeader, 8) != 8)
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        uint16_t index = uint16_t(i + 1);
        if (!WriteIfd(file, TiffPage, index, pages[i].page, pages[i].inkNames))
            return false;
        if (pages[i].companion && !WriteIfd(file, TiffPageCompanion, index, *pages[i].companion, {}))
            return false;
    }
    return true;
}

// An InkNames value: the names' length in 16 bits (Intel order), then the names.
inline std::vector<uint8_t> InkNamesValue(const std::vector<uint8_t>& names, uint16_t statedLength)
{
    std::vector<uint8_t> value {uint8_t(statedLength), uint8_t(statedLength >> 8)};
    value.insert(value.end(), names.begin(), names.end());
    return value;
}

} // namespace pairedpages
