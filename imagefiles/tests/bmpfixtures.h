/*
 * Build turns a Spec into bytes, ReadBytes puts them on disk or into a memory file, and ReadAll
 * runs a document over them and returns results, status and image in a Read. The steps depend on
 * each other: the header first, then an image made from it, then the pixels, and the first failure
 * ends the chain. A Spec is not checked for sense.
 */
#pragma once
// Bitmap files for the BMP tests, described field by field so that a test
// can make any of them lie, and the reading of one through the document file.
#include "gqxbmpimagedocfile.h"

#include "framework/files/gqxdiskfile.h"
#include "framework/files/gqxmemoryfile.h"
#include "imaging/image/gqxmemoryimage.h"
#include "platform/system/littleendian.h"
#include "platform/testing/testhome.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bmptest {

using Rgb = std::array<uint8_t, 3>;

// The defaults describe a 1 x 1 RGB bitmap at 72 dots per inch; only the rows have to be added.
struct Spec {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint16_t planes = 1;
    uint32_t headerSize = 40;
    int32_t ppmX = 2835;
    int32_t ppmY = 2835;
    uint32_t colourCount = 0;
    std::vector<Rgb> palette;
    // Rows in file order, unpadded: each is padded to 4 bytes.
    std::vector<std::vector<uint8_t>> rows;
    bool fileHeader = true; // false: a packed bitmap
    int64_t offset = -1;    // -1: right after the palette
};

// Fields go in as given, even when the rows or the palette contradict them. A negative height
// keeps its two's complement bits through the cast.
inline std::string Build(const Spec& s)
{
    std::string info(s.headerSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(info.data());
    // The fields need 40 bytes. A shorter header gets only its size, since the other writes would
    // run past the end of info.
    if (s.headerSize >= 40) {
        platform::PutLe32(p, s.headerSize);
        platform::PutLe32(p + 4, uint32_t(s.width));
        platform::PutLe32(p + 8, uint32_t(s.height));
        platform::PutLe16(p + 12, s.planes);
        platform::PutLe16(p + 14, s.bits);
        platform::PutLe32(p + 16, s.compression);
        // The image size at byte 20 stays zero, which the format allows for uncompressed rows.
        platform::PutLe32(p + 24, uint32_t(s.ppmX));
        platform::PutLe32(p + 28, uint32_t(s.ppmY));
        platform::PutLe32(p + 32, s.colourCount);
    } else if (s.headerSize >= 4) {
        platform::PutLe32(p, s.headerSize);
    }
    std::string palette;
    // The file wants blue, green, red and a zero byte.
    for (const Rgb& c : s.palette)
        palette += {char(c[2]), char(c[1]), char(c[0]), '\0'};
    std::string pixels;
    for (const auto& row : s.rows) {
        std::string r(row.begin(), row.end());
        // Rounds up to a multiple of 4: 2 bytes become 4, 6 become 8, and 12 stay 12.
        r.resize((r.size() + 3) & ~std::size_t(3), '\0');
        pixels += r;
    }
    std::string head;
    if (s.fileHeader) {
        head.assign(14, '\0');
        auto* h = reinterpret_cast<uint8_t*>(head.data());
        // Two palette entries give 14 + 40 + 8 = 62. The field is 64 bits wide so that -1 stays
        // apart from offsets such as 0xFFFFFFF0.
        uint32_t offset = s.offset >= 0 ? uint32_t(s.offset) : uint32_t(14 + info.size() + palette.size());
        // Low byte first, this is the text "BM".
        platform::PutLe16(h, 0x4D42);
        platform::PutLe32(h + 2, uint32_t(14 + info.size() + palette.size() + pixels.size()));
        platform::PutLe32(h + 10, offset);
    }
    return head + info + palette + pixels;
}

// Descending, entry i holds 255 - i, so a reader that mixes up index and level is caught.
inline std::vector<Rgb> GrayRamp(int count, bool descending = false)
{
    std::vector<Rgb> ramp;
    for (int i = 0; i < count; ++i) {
        auto v = uint8_t(descending ? 255 - i : i);
        ramp.push_back({v, v, v});
    }
    return ramp;
}

inline std::unique_ptr<GQXBMPImageDocFile> DocFor(const GQXFile& file)
{
    std::unique_ptr<GQXBMPImageDocFile> doc(
        static_cast<GQXBMPImageDocFile*>(GQXBMPImageDocFile::CreateGQXBMPImageDocFile()));
    doc->SetFile(&file);
    return doc;
}

inline std::unique_ptr<GQXBMPImageDocFile> DocFor(const std::string& path)
{
    // This file object is gone on return, so the document must not depend on it after SetFile.
    GQXDiskFile disk{GQPathString(path.c_str())};
    return DocFor(disk);
}

// A result of -1 means that the step was not reached or no image could be made; image stays null
// when the header fails.
struct Read {
    int headerResult = -1;
    int result = -1;
    EImageError status = ImageErrorNone;
    std::unique_ptr<GQXMemoryImage> image;
};

// The header, then every pixel into an image made from it.
inline Read ReadAll(GQXBMPImageDocFile& doc, GQXUIContext* context = nullptr)
{
    Read r;
    r.headerResult = doc.ReadHeader(nullptr);
    r.status = doc.GetStatus();
    if (r.headerResult != 0)
        return r;
    r.image = std::make_unique<GQXMemoryImage>();
    if (doc.CreateImage(r.image.get()) != 0)
        return r;
    r.result = doc.ReadImage(r.image.get(), context);
    r.status = doc.GetStatus();
    return r;
}

// On disk, or as a memory file holding a packed bitmap.
inline Read ReadBytes(const std::string& bytes, bool disk = true, GQXUIContext* context = nullptr)
{
    if (disk) {
        std::string path = zvtest::TestHome() + "read.bmp";
        zvtest::WriteFile(path, bytes);
        return ReadAll(*DocFor(path), context);
    }
    GQXMemoryFile memory(bytes.data(), uint32_t(bytes.size()));
    return ReadAll(*DocFor(memory), context);
}

// Every byte of an image's rows, the way the image stores them.
inline std::vector<uint8_t> Pixels(GQXImage& image)
{
    ChannelMask channels = image.Mode() == ModeRGB ? ChannelsRGB : ChannelsGray;
    int32_t row = image.RequestRowBytes(image.Width(), channels);
    std::vector<uint8_t> bytes(std::size_t(row) * image.Height());
    GQRect all = image.Bounds();
    image.ReadRect(bytes.data(), row, &all, channels, 1);
    return bytes;
}

} // namespace bmptest
