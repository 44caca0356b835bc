// The small picture some cameras store in a JFIF extension (JFXX) segment.
#include "gqxexifimagedocfile.h"
#include "gqxjpegimagedocfile.h"

#include "framework/files/gqxfile.h"
#include "imaging/colour/gqpalette.h"
#include "imaging/image/gqxmemoryimage.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kScanBytes = 1024;
// APP0 marker, length, "JFXX\0", extension code 0x10 (thumbnail coded as JPEG).
constexpr uint32_t kJfxxHeaderBytes = 10;
// A stored thumbnail is small; a stream in that segment claiming a large
// picture (which a few kilobytes can) is not decoded as one.
constexpr uint16_t kMaxStoredThumbnailSide = 1024;

} // namespace

bool GQXJPEGImageDocFile::FindStoredThumbnail(uint32_t& position)
{
    GQXFile* file = GetFile();
    uint32_t start = file->Seek(1, 0);
    uint8_t bytes[kScanBytes] = {};
    int32_t read = file->Read(bytes, kScanBytes);
    uint32_t count = read > 0 ? uint32_t(read) : 0;
    // A segment is looked at only while its whole header lies in the bytes read.
    for (uint32_t i = 0; i + 1 < count;) {
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xE0) {
            ++i;
            continue;
        }
        if (i + kJfxxHeaderBytes > count)
            break;
        uint32_t length = uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (std::memcmp(bytes + i + 4, "JFXX", 5) == 0 && bytes[i + 9] == 0x10) {
            position = start + i + kJfxxHeaderBytes;
            return true;
        }
        i += 2 + length;
    }
    return false;
}

int GQXJPEGImageDocFile::LoadThumbnail()
{
    SetThumbnailTried();
    ReleaseLoadedImage();
    GQXFile* file = GetFile();
    if (!file || !file->Open(GQXFile::kRead))
        return SetStatus(ImageErrorOpen);
    uint32_t position = 0;
    const GQXExifImageDocFile* exif = GetExifDocument();
    bool found = exif && exif->GetThumbnailPosition(position) == 1;
    if (!found && !FindStoredThumbnail(position)) {
        file->Close(0);
        return SetStatus(ImageErrorNoThumbnail);
    }

    // The header keeps describing the picture, not its thumbnail.
    uint16_t width = Width(), height = Height(), xResolution = XResolution(), yResolution = YResolution();
    auto mode = static_cast<ColourMode>(ColorMode());
    std::unique_ptr<GQPalette> palette = TakePalette();
    bool headerRead = IsHeaderRead();
    embeddedStream_ = true;

    int result;
    std::unique_ptr<GQXMemoryImage> thumbnail;
    if (file->SeekTo(int32_t(position)) != position) {
        result = SetStatus(ImageErrorBadContent);
    } else if ((result = ReadImageHeader(nullptr)) == 0) {
        thumbnail.reset(new (std::nothrow) GQXMemoryImage);
        if (Width() > kMaxStoredThumbnailSide || Height() > kMaxStoredThumbnailSide) {
            result = SetStatus(ImageErrorBadContent);
        } else if (!thumbnail) {
            result = SetStatus(ImageErrorNoMemory);
        } else if (thumbnail->Create(static_cast<ColourMode>(ColorMode()), int16_t(Width()), int16_t(Height()),
                                     nullptr) != 0) {
            result = SetStatus(ImageErrorThumbnailImage);
        } else {
            SetHeaderRead(true); // the thumbnail's header is the one just read
            file->SeekTo(int32_t(position));
            result = DecodeImage(thumbnail.get(), nullptr);
        }
    }

    SetHeader(width, height, mode, xResolution, yResolution);
    SetPalette(std::move(palette));
    SetHeaderRead(headerRead);
    embeddedStream_ = false;
    file->Close(0);
    if (result == 0)
        SetLoadedImage(thumbnail.release());
    return result;
}
