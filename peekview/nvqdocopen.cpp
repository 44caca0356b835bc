// Reading a picture through either interface of the library.
#include "imagehandle.h"
#include "nvqdoc.h"

#include "resources/peekview/peekviewresources.h"
#include "resources/peekviewstrings.h"

#include "nvqlib/exports/nvqflat.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/files/fileexception.h"
#include "platform/system/lasterror.h"
#include "platform/system/memoryexception.h"
#include "platform/ui/messagebox.h"

using namespace peekview;
using namespace peekviewstrings;

namespace {

constexpr unsigned kRead = 0;
constexpr unsigned kThumbnail = 8;
constexpr int kTextSize = 256;
constexpr int kRollInfoSize = 40;

// A failed call may give null or the marker NVQ_BAD_DIB. Both are caught before SetPicture, which
// would store the marker as if it were a block and later free it.
bool IsBad(HDIB dib) { return !dib || dib == NVQ_BAD_DIB; }

// Frees a block the library handed out, whatever happens to its copy.
struct LibraryBlock {
    HNVQIMAGE image;
    BitmapInfo* header = nullptr;
    ~LibraryBlock()
    {
        if (header)
            NVQ_FreeMem(image, header);
    }
};

// The counterpart of LibraryBlock for the class interface, whose Free is static and needs no
// image.
struct ClassBlock {
    BitmapInfo* header = nullptr;
    ~ClassBlock()
    {
        if (header)
            CNvqFormat::Free(header);
    }
};

} // namespace

// Reads through the flat functions in a fixed order: kind of file, picture or picture name, texts,
// sound, close. A failure in opening, in the picture or its name, or in closing ends the open,
// while a caption, description or sound that cannot be read is reported and the rest goes on.
bool CNvqDoc::OpenWithFunctions(const std::string& path)
{
    const PeekviewOptions& o = Options();
    std::uint32_t flags = NVQ_IsNvqFile(path.c_str());
    // Bit 0 must be set for the file to be accepted, and bit 1 marks a companion file. Flags of 1
    // lead to the picture branch, 3 to the name branch, and 0 or 2 are refused here.
    if (!(flags & 1)) {
        platform::ShowMessage(kNotNvq);
        return false;
    }
    ImageHandle image(NVQ_OpenImage(path.c_str(), kRead));
    if (!image.Get()) {
        ShowLibraryError(kOpenImageFailed);
        return false;
    }
    if (flags & 2) {
        char name[kTextSize] = {};
        if (!NVQ_GetImageFileName(image.Get(), name, kTextSize)) {
            ShowLibraryError(kGetImageFileNameFailed);
            return false;
        }
        // No bitmap is set for a companion file. dib_ is still null from DeleteContents, so the
        // view draws this name in place of a picture.
        imageFileName_ = name;
    } else {
        int amount = 0;
        // A failed query is passed over without a message, and an amount of 0 shows no note.
        if (NVQ_GetSharpening(image.Get(), &amount) && amount > 0)
            ShowSharpenedNote();
        char roll[kRollInfoSize] = {};
        NVQ_GetRollInfo(image.Get(), roll, kRollInfoSize);
        if (o.useDibHandle) {
            HDIB dib = o.thumbnailOnly ? NVQ_GetThumbnailAsDib(image.Get(), kThumbnail)
                                       : NVQ_GetDibHandle(image.Get(), Progress(), this, o.sharpenAmount);
            if (IsBad(dib)) {
                ShowLibraryError(kGetDibHandleFailed);
                return false;
            }
            // The document takes over this very block without a copy and frees it later with
            // BlockFree.
            SetPicture(dib);
        } else {
            // Lives only in this branch, so the library's block is freed on the failing returns,
            // after the copy below and when that copy throws, each time while the image is still
            // open.
            LibraryBlock block{image.Get()};
            std::uint8_t* bits = nullptr;
            if (o.thumbnailOnly) {
                if (!NVQ_GetThumbnail(image.Get(), &block.header, &bits, kThumbnail)) {
                    ShowLibraryError(kGetThumbnailFailed);
                    return false;
                }
            } else if (!NVQ_GetBitsAndHeader(image.Get(), &block.header, &bits, Progress(), this, o.sharpenAmount)) {
                ShowLibraryError(kGetBitsFailed);
                return false;
            }
            SetPicture(DibFromHeaderAndBits(block.header, bits));
        }
    }
    caption_.clear();
    description_.clear();
    if (o.captionAndDescription) {
        char text[kTextSize] = {};
        if (NVQ_GetCaption(image.Get(), text, kTextSize))
            caption_ = text;
        else
            ShowLibraryError(kGetCaptionFailed);
        // The buffer is shared, so the caption is cut off before the description is read into it.
        text[0] = '\0';
        if (NVQ_GetDescription(image.Get(), text, kTextSize))
            description_ = text;
        else
            ShowLibraryError(kGetDescriptionFailed);
    }
    soundPath_.clear();
    if (o.playSound) {
        char sound[kTextSize] = {};
        if (NVQ_GetSound(image.Get(), sound, kTextSize)) {
            soundPath_ = sound;
            // A path that names no regular file stays in soundPath_ but is not played.
            PlayPictureSound();
        } else {
            ShowLibraryError(kGetSoundFailed);
        }
    }
    // Release empties the handle before the close, so its destructor cannot close the image a
    // second time, even when this close fails.
    if (!NVQ_CloseImage(image.Release())) {
        ShowLibraryError(kCloseImageFailed);
        return false;
    }
    return true;
}

// Follows the same order as OpenWithFunctions, but the class can fail in two ways, by a false
// result and by an exception, and both end as a message and a false return. Only memory failures
// leave as an exception.
bool CNvqDoc::OpenWithClass(const std::string& path)
{
    const PeekviewOptions& o = Options();
    CNvqFormat nvq;
    std::uint32_t flags = CNvqFormat::IsNvqFile(path.c_str());
    if (!(flags & 1)) {
        platform::ShowMessage(kNotNvq);
        return false;
    }
    try {
        if (!nvq.Open(path.c_str(), kRead)) {
            ShowLibraryError(kOpenImageFailed);
            return false;
        }
        if (flags & 2) {
            imageFileName_ = nvq.GetImageFileName();
        } else {
            if (nvq.GetSharpening() > 0)
                ShowSharpenedNote();
            nvq.GetRollInfo();
            if (o.useDibHandle) {
                HDIB dib = o.thumbnailOnly ? nvq.GetThumbnail(kThumbnail)
                                           : nvq.GetDibHandle(Progress(), this, o.sharpenAmount);
                if (IsBad(dib)) {
                    ShowLibraryError(kGetDibHandleFailed);
                    return false;
                }
                SetPicture(dib);
            } else {
                // If the copy into a new block throws, unwinding frees the library's block before
                // the handlers below run.
                ClassBlock block;
                std::uint8_t* bits = nullptr;
                if (o.thumbnailOnly) {
                    if (!nvq.GetThumbnail(block.header, bits, kThumbnail)) {
                        ShowLibraryError(kGetThumbnailFailed);
                        return false;
                    }
                } else if (!nvq.GetBitsAndHeader(block.header, bits, Progress(), this, o.sharpenAmount)) {
                    ShowLibraryError(kGetBitsFailed);
                    return false;
                }
                SetPicture(DibFromHeaderAndBits(block.header, bits));
            }
        }
        // An exception from one of these getters ends the whole open, where the flat functions
        // only report the text that failed.
        caption_ = o.captionAndDescription ? nvq.GetCaption() : std::string();
        description_ = o.captionAndDescription ? nvq.GetDescription() : std::string();
        soundPath_.clear();
        if (o.playSound) {
            soundPath_ = nvq.GetSound();
            PlayPictureSound();
        }
        if (!nvq.Close()) {
            ShowLibraryError(kCloseImageFailed);
            return false;
        }
    } catch (const CNvqException& e) {
        // The code comes from the exception itself, not from the thread's last error.
        ShowLibraryError(kErrorReading, static_cast<std::uint32_t>(e.m_nError));
        return false;
    } catch (const platform::MemoryException&) {
        // Passed on to OnOpenDocument, which shows the out-of-memory message. The clause stands
        // before the broader one below so that the failure is not reported as a file error.
        throw;
    } catch (const std::exception& e) {
        // File and not-supported exceptions of the container.
        ReportSaveLoadException(path, &e, false, kFailedToOpenString);
        return false;
    }
    return true;
}
