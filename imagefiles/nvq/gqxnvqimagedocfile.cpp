// The NVQ document file over the format library's picture object.
#include "gqxnvqimagedocfile.h"

#include "filetypecodes.h"
#include "pixelspermetre.h"

#include "framework/files/gqxfile.h"
#include "framework/progress/gqxprogress.h"
#include "imaging/colour/gqxmodechangedimage.h"
#include "imaging/image/gqxbitmapimage.h"
#include "imaging/image/gqxmemoryimage.h"
#include "imaging/image/pixelrows.h"
#include "imaging/views/gqxresizedimage.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/files/safesave.h"
#include "platform/system/memoryexception.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr unsigned kOpenRead = 0;
constexpr unsigned kOpenCreateWrite = 0x1001;
constexpr int kStorageMethod = 3;
constexpr int kQuality = 75;
constexpr unsigned kPreviewThumbnail = 4; // the stored size of longest side 102
constexpr int16_t kPreviewWidth = 160, kPreviewHeight = 120;
// Rows are converted and handed to the target 32 at a time; progress and cancelling are looked at
// once after each such band.
constexpr int kBandRows = 32;
// The largest side an int16_t coordinate holds; the rectangles passed to WriteRect are built from
// int16_t.
constexpr int32_t kMaxSide = 32767;
constexpr uint32_t kCannotOpen = 0xFFFFFFFF;

// Every failure the library raises ends the operation: its own exception and
// a damaged container as bad content, running out of memory as such.
template <class Work>
EImageError Guarded(Work work)
{
    // Memory failures have handlers of their own, so that the catch-all does not turn them into
    // ImageErrorBadContent.
    try {
        return work();
    } catch (const CNvqException&) {
        return ImageErrorBadContent;
    } catch (const platform::MemoryException&) {
        return ImageErrorNoMemory;
    } catch (const std::bad_alloc&) {
        return ImageErrorNoMemory;
    } catch (...) {
        return ImageErrorBadContent;
    }
}

// A block the library handed out, released through the library.
struct LibraryBlock {
    void* address;
    ~LibraryBlock()
    {
        if (address)
            CNvqFormat::Free(address);
    }
};

// Zero and negative sides are refused. A bitmap header marks top-down rows by a negative height,
// so what passes here is bottom-up, as the row arithmetic in ReadFromLibrary expects.
bool SideAllowed(int32_t side) { return side >= 1 && side <= kMaxSide; }

// A file the library cannot read as a container (or cannot read at all).
EImageError NotAContainer(const char* path)
{
    // Both 0 and kCannotOpen count as failure. Callers use the result directly as a condition,
    // which relies on ImageErrorNone being zero.
    uint32_t flags = CNvqFormat::IsNvqFile(path);
    return flags == 0 || flags == kCannotOpen ? ImageErrorBadContent : ImageErrorNone;
}

} // namespace

int GQMNVQImageDoc::WriteImage(GQXImage* source, GQXUIContext* context)
{
    return WriteWithoutThumbnail(source, context);
}

GQXDocumentFile* GQXNVQImageDocFile::CreateGQXNVQImageDocFile() { return new (std::nothrow) GQXNVQImageDocFile; }

GQXNVQImageDocFile::GQXNVQImageDocFile() { SetFormatId(FileTypeNVQ); }

GQXDocumentFile* GQXNVQImageDocFile::Clone() const { return new (std::nothrow) GQXNVQImageDocFile(*this); }

int GQXNVQImageDocFile::GetWritableMode(uint32_t mode, uint32_t& out) const
{
    // The answer is ModeRGB even when the requested mode is refused: asking for ModeGray returns 0
    // with out set to ModeRGB.
    out = ModeRGB;
    return mode == ModeRGB ? 1 : 0;
}

const char* GQXNVQImageDocFile::Path() const
{
    GQXFile* file = GetFile();
    return file ? file->GetPath() : nullptr;
}

EImageError GQXNVQImageDocFile::ReadHeaderFromLibrary(const char* path)
{
    if (EImageError refused = NotAContainer(path))
        return refused;
    CNvqFormat nvq(path, kOpenRead);
    BitmapInfo* info = nullptr;
    if (!nvq.GetHeader(info) || !info)
        return ImageErrorBadContent;
    // From here each return gives the header back to the library. h below refers into that block,
    // so it must not outlive hold.
    LibraryBlock hold {info};
    const BitmapInfoHeader& h = info->bmiHeader;
    if (!SideAllowed(h.biWidth) || !SideAllowed(h.biHeight))
        return ImageErrorBadContent;
    // A bit count not listed here, such as 8, is reported as ModeGray.
    ColourMode mode = h.biBitCount == 1                           ? ModeBilevel
                      : h.biBitCount == 24 || h.biBitCount == 32 ? ModeRGB
                      : h.biBitCount == 16                        ? ModeRGB16
                                                                  : ModeGray;
    // The casts to 16 bits lose nothing, because SideAllowed has capped both sides at 32767. For
    // the resolution, 11811 pixels per metre becomes 300 dpi, and 0 becomes 72.
    SetHeader(uint16_t(h.biWidth), uint16_t(h.biHeight), mode, DpiFromPixelsPerMetre(h.biXPelsPerMeter),
              DpiFromPixelsPerMetre(h.biYPelsPerMeter));
    return ImageErrorNone;
}

int GQXNVQImageDocFile::ReadImageHeader(GQXUIContext*)
{
    if (IsHeaderRead())
        return SetStatus(ImageErrorNone);
    const char* path = Path();
    if (!path)
        return SetStatus(ImageErrorOpen);
    std::size_t length = std::strlen(path);
    // The length test comes first, since path + length - 3 would point before the string for a
    // shorter path. Case is ignored, so photo.NVQ passes.
    if (length < 3 || ::strcasecmp(path + length - 3, "nvq") != 0)
        return SetStatus(ImageErrorBadContent);
    EImageError detail = Guarded([&] { return ReadHeaderFromLibrary(path); });
    // Set only on success, so a failed read is tried again on the next call, while a good one is
    // answered from the stored header.
    if (detail == ImageErrorNone)
        SetHeaderRead(true);
    return SetStatus(detail);
}

EImageError GQXNVQImageDocFile::LoadThumbnailFromLibrary(const char* path)
{
    if (EImageError refused = NotAContainer(path))
        return refused;
    CNvqFormat nvq(path, kOpenRead);
    platform::BlockHandle stored = nvq.GetThumbnail(kPreviewThumbnail);
    if (!stored || stored == reinterpret_cast<platform::BlockHandle>(-1))
        return ImageErrorNone; // none stored: no preview, and no failure
    // The library keeps a record of the blocks it hands out: take a copy of
    // our own and give the original back to it.
    LibraryBlock hold {platform::BlockLock(stored)};
    platform::BlockUnlock(stored);
    // The copy is ours to free until AttachDib succeeds; the error returns before that point free
    // it by hand. The original goes back through hold.
    platform::BlockHandle copy = platform::BlockDuplicate(stored);
    if (!copy)
        return ImageErrorNoMemory;

    BitmapInfo* info = nullptr;
    if (!nvq.GetHeader(info) || !info) {
        platform::BlockFree(copy);
        return ImageErrorBadContent;
    }
    // The preview takes its proportions from the full picture's header, not from the stored
    // thumbnail.
    GQRect box {0, 0, kPreviewWidth, kPreviewHeight};
    FitSizeInRect(&box, info->bmiHeader.biWidth, info->bmiHeader.biHeight);
    CNvqFormat::Free(info);

    GQXBitmapImage bitmap;
    if (bitmap.AttachDib(copy) != 0) {
        platform::BlockFree(copy);
        return ImageErrorBadContent;
    }
    GQXResizedImage fitted;
    // fitted draws on bitmap, and both end with this function, so the scaled pixels are copied
    // into a memory image that can outlive them.
    std::unique_ptr<GQXMemoryImage> preview(new (std::nothrow) GQXMemoryImage);
    if (!preview || fitted.Create(&bitmap, int16_t(box.Width()), int16_t(box.Height()), 1) != 0 ||
        preview->CopyFrom(&fitted, nullptr) != 0)
        return ImageErrorNoMemory;
    SetLoadedImage(preview.release());
    SetThumbnailTried();
    return ImageErrorNone;
}

int GQXNVQImageDocFile::LoadThumbnail()
{
    // Dropped before anything can fail, so a failed load does not leave an earlier preview in
    // place.
    ReleaseLoadedImage();
    const char* path = Path();
    if (!path)
        return SetStatus(ImageErrorOpen);
    return SetStatus(Guarded([&] { return LoadThumbnailFromLibrary(path); }));
}

EImageError GQXNVQImageDocFile::ReadFromLibrary(const char* path, GQXImage& target, GQXUIContext* context)
{
    GQXProgress progress(context);
    if (EImageError refused = NotAContainer(path))
        return refused;
    BitmapInfo* info = nullptr;
    uint8_t* bits = nullptr;
    {
        // The picture object goes at once; its block is ours until the read ends.
        CNvqFormat nvq(path, kOpenRead);
        if (!nvq.GetBitsAndHeader(info, bits, nullptr, nullptr, 0) || !info || !bits)
            return ImageErrorBadContent;
    }
    LibraryBlock hold {info};
    const BitmapInfoHeader& h = info->bmiHeader;
    bitsPerPixel_ = h.biBitCount;
    // Bitmap rows are padded to four bytes. With 24 bits and a width of 5, 120 bits make 15 bytes
    // and the stride is 16. The product is formed in 64 bits so that a huge width from the header
    // cannot overflow it.
    rowStride_ = uint32_t(((uint64_t(bitsPerPixel_) * uint32_t(h.biWidth) + 7) / 8 + 3) & ~uint64_t(3));
    SetHeaderRead(true);
    // The library delivers 24-bit rows only; anything else is not a picture we know.
    if (bitsPerPixel_ != 24)
        return ImageErrorUnsupported;
    if (!SideAllowed(h.biWidth) || !SideAllowed(h.biHeight))
        return ImageErrorBadContent;
    // A target narrower than the picture gets the left columns only; the source still advances by
    // its full stride from row to row.
    const int width = std::min<int>(h.biWidth, target.Width());
    const int height = h.biHeight;

    // The rows are RGB; a target in another mode takes them through a converting view.
    GQXModeChangedImage converted;
    GQXImage* rows = &target;
    if (target.Mode() != ModeRGB) {
        if (converted.Attach(&target, ModeRGB, nullptr, DitherDiffusion) != 0)
            return ImageErrorUnsupported;
        rows = &converted;
    }
    const int32_t bandStride = 3 * width;
    std::unique_ptr<uint8_t[]> band(new (std::nothrow) uint8_t[std::size_t(bandStride) * kBandRows]);
    if (!band)
        return ImageErrorNoMemory;
    for (int y = 0; y < height;) {
        // The last band may be shorter: 70 rows go out as 32, 32 and 6. The first row out is then
        // row 69 of the block and the last is row 0.
        const int n = std::min(kBandRows, height - y);
        for (int i = 0; i < n; ++i) {
            // The block holds its rows bottom-up, in blue, green, red order.
            const uint8_t* in = bits + std::size_t(height - 1 - (y + i)) * rowStride_;
            uint8_t* out = band.get() + std::size_t(i) * bandStride;
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
        // Right and bottom lie one past the band. The sides are at most 32767, so these casts keep
        // their values.
        GQRect rect {0, int16_t(y), int16_t(width), int16_t(y + n)};
        if (rows->WriteRect(band.get(), bandStride, &rect, ChannelsRGB, 1, 0) != 0)
            return ImageErrorTargetRefused;
        y += n;
        progress.SetPos(int(int64_t(y) * 100 / height));
        // Checked after the band is written, so a cancelled read leaves the rows delivered so far
        // in the target.
        if (progress.IsCancelled())
            return ImageErrorCancelled;
    }
    return ImageErrorNone;
}

int GQXNVQImageDocFile::ReadImage(GQXImage* target, GQXUIContext* context)
{
    const char* path = Path();
    if (!target)
        return SetStatus(ImageErrorBadContent);
    if (!path)
        return SetStatus(ImageErrorOpen);
    return SetStatus(Guarded([&] { return ReadFromLibrary(path, *target, context); }));
}

EImageError GQXNVQImageDocFile::WriteThroughLibrary(const char* path, GQXImage& source)
{
    GQXBitmapImage bitmap;
    if (bitmap.CopyFrom(&source, nullptr) != 0)
        return ImageErrorNoMemory;
    uint8_t* header = nullptr;
    // header and bits point into the locked bitmap, so the unlock has to wait until the library is
    // done with them.
    uint8_t* bits = bitmap.LockBits(&header);
    if (!bits || !header)
        return ImageErrorNoMemory;
    // The library makes its container before it looks at the picture, so it
    // writes beside the file, which is replaced only by a whole new one.
    std::string temp;
    int fd = platform::CreateTempBeside(path, "GQX", temp);
    if (fd < 0) {
        bitmap.UnlockBits();
        return ImageErrorOpen;
    }
    ::close(fd); // the library opens the file by its name
    // Guarded again although WriteImage already does so: an exception that left this function
    // would skip the unlock and the removal of the temporary file below.
    EImageError detail = Guarded([&] {
        CNvqFormat nvq(temp.c_str(), kOpenCreateWrite);
        bool saved = nvq.SaveBitsAndHeader(reinterpret_cast<BitmapInfo*>(header), bits, nullptr, nullptr,
                                           kStorageMethod, kQuality, 0, 0);
        // Close runs even after a failed save, and its own failure counts too. nvq is destroyed
        // before the file is moved into place.
        bool closed = nvq.Close();
        return saved && closed ? ImageErrorNone : ImageErrorBadContent;
    });
    bitmap.UnlockBits();
    if (detail == ImageErrorNone && !platform::CommitReplace(temp, path))
        detail = ImageErrorWrite;
    // Covers a failed save as well as a failed replacement.
    if (detail != ImageErrorNone)
        ::unlink(temp.c_str());
    return detail;
}

int GQXNVQImageDocFile::WriteImage(GQXImage* source, GQXUIContext* context)
{
    GQXProgress progress(context);
    const char* path = Path();
    if (!source)
        return SetStatus(ImageErrorBadContent);
    if (!path)
        return SetStatus(ImageErrorOpen);
    return SetStatus(Guarded([&] { return WriteThroughLibrary(path, *source); }));
}
