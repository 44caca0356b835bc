// Writing a picture through either interface of the library. The picture is
// written to a temporary file beside the target, which replaces the target
// only once the save succeeded and was not cancelled: a failed or cancelled
// save leaves the old file as it was.
#include "imagehandle.h"
#include "nvqdoc.h"
#include "progressdlg.h"

#include "resources/peekview/peekviewresources.h"
#include "resources/peekviewstrings.h"

#include "nvqlib/exports/nvqflat.h"
#include "nvqlib/picture/nvqformat.h"
#include "platform/docview/waitcursor.h"
#include "platform/files/safesave.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/lasterror.h"
#include "platform/system/memoryexception.h"
#include "platform/ui/messagebox.h"

#include <unistd.h>

using namespace peekview;
using namespace peekviewstrings;

namespace {

constexpr unsigned kCreateWrite = 0x1001;
constexpr unsigned kAllThumbnails = 0xFFFF;
constexpr const char* kRollNumber = "12345678";
constexpr const char* kFrameNumber = "01";

// The locked bitmap: its header and the rows right after the header.
struct LockedDib {
    HDIB dib;
    BitmapInfo* header;
    // Holds the lock for the lifetime of the object. When locking gives null, Bits returns null
    // too and the destructor unlocks nothing.
    explicit LockedDib(HDIB d) : dib(d), header(static_cast<BitmapInfo*>(platform::BlockLock(d))) {}
    ~LockedDib()
    {
        if (header)
            platform::BlockUnlock(dib);
    }
    std::uint8_t* Bits() const
    {
        return header ? reinterpret_cast<std::uint8_t*>(header) + header->bmiHeader.biSize : nullptr;
    }
};

} // namespace

// Runs a save in a strict order: make the temporary file, let the chosen interface fill it, ask
// for a cancel, replace the target, and remove the temporary file if any step failed. Both
// interfaces get the target's path for checks and messages, and the temporary path for writing.
bool CNvqDoc::OnSaveDocument(const std::string& path)
{
    platform::WaitCursor wait;
    StartProgress();
    std::string temp;
    int fd = platform::CreateTempBeside(path, "GQX", temp);
    bool ok = false;
    // A negative result means no temporary file was made, so the library is not called and nothing
    // has to be removed later.
    if (fd < 0) {
        ReportSaveLoadException(path, nullptr, true, kFailedToSaveString);
    } else {
        // The library opens the file by its name.
        ::close(fd);
        try {
            ok = Options().useClass ? SaveWithClass(path, temp) : SaveWithFunctions(path, temp);
        } catch (const platform::MemoryException&) {
            platform::ShowMessage(kOutOfMemory);
        }
    }
    // A cancel counts even when the library has finished writing, so this has to come before the
    // target is replaced.
    ok = EndProgress(ok);
    if (ok && !platform::CommitReplace(temp, path)) {
        platform::ShowMessage(kReplaceFailed, {path});
        ok = false;
    }
    // The descriptor is closed by now, but its value still tells whether there is a temporary file
    // to remove.
    if (!ok && fd >= 0)
        ::unlink(temp.c_str());
    // Cleared only after the target was replaced, so a failed or cancelled save leaves unsaved
    // changes marked.
    if (ok)
        SetModifiedFlag(false);
    return ok;
}

bool CNvqDoc::SaveWithFunctions(const std::string& path, const std::string& writePath)
{
    const PeekviewOptions& o = Options();
    // Tests the target and not writePath, since the new temporary file says nothing about the file
    // it is to replace. Without bit 0 the save ends before anything is written.
    if (!(NVQ_IsNvqFile(path.c_str()) & 1)) {
        platform::ShowMessage(kNotNvq);
        return false;
    }
    ImageHandle image(NVQ_OpenImage(writePath.c_str(), kCreateWrite));
    if (!image.Get()) {
        ShowLibraryError(kOpenImageFailed);
        return false;
    }
    if (o.useDibHandle) {
        if (!NVQ_SaveDibHandle(image.Get(), dib_, writePath.c_str(), Progress(), this, o.storageMethod, o.quality,
                               kAllThumbnails, o.sharpenAmount)) {
            ShowLibraryError(kSaveDibFailed);
            return false;
        }
    } else {
        // Locked only for this call: the bitmap is unlocked on the failing return and before the
        // texts are written.
        LockedDib locked(dib_);
        if (!NVQ_SaveBitsAndHeader(image.Get(), locked.header, locked.Bits(), Progress(), this, o.storageMethod,
                                   o.quality, kAllThumbnails, o.sharpenAmount)) {
            ShowLibraryError(kSaveBitsFailed);
            return false;
        }
    }
    if (o.captionAndDescription) {
        // A text that cannot be set is reported but does not fail the save, as with the sound
        // below.
        if (!NVQ_SetCaption(image.Get(), caption_.c_str()))
            ShowLibraryError(kSetCaptionFailed);
        if (!NVQ_SetDescription(image.Get(), description_.c_str()))
            ShowLibraryError(kSetDescriptionFailed);
    } else {
        // With the option off the texts are not written, and the document drops its own copies as
        // well.
        caption_.clear();
        description_.clear();
    }
    if (o.playSound) {
        if (!NVQ_SetSound(image.Get(), soundPath_.c_str()))
            ShowLibraryError(kSetSoundFailed);
    } else {
        soundPath_.clear();
    }
    // A failed close fails the save, so the temporary file does not replace the target. Release
    // keeps the handle's destructor from closing the image again.
    if (!NVQ_CloseImage(image.Release())) {
        ShowLibraryError(kCloseImageFailed);
        return false;
    }
    return true;
}

// Does the work of SaveWithFunctions through the class, and also turns its exceptions into
// messages. An exception while setting a text, sound or roll info ends the save here, where the
// flat functions carry on after a failed text.
bool CNvqDoc::SaveWithClass(const std::string& path, const std::string& writePath)
{
    const PeekviewOptions& o = Options();
    // Another kind of file is never written over, whichever interface saves.
    if (!(CNvqFormat::IsNvqFile(path.c_str()) & 1)) {
        platform::ShowMessage(kNotNvq);
        return false;
    }
    CNvqFormat nvq;
    try {
        if (o.useDibHandle) {
            // This call takes the file name and mode itself, so no Open comes before it; the
            // branch below has to open the file first.
            if (!nvq.SaveDibHandle(dib_, writePath.c_str(), kCreateWrite, Progress(), this, o.storageMethod,
                                   o.quality, kAllThumbnails, o.sharpenAmount)) {
                ShowLibraryError(kSaveDibFailed);
                return false;
            }
        } else {
            if (!nvq.Open(writePath.c_str(), kCreateWrite)) {
                ShowLibraryError(kOpenImageFailed);
                return false;
            }
            LockedDib locked(dib_);
            if (!nvq.SaveBitsAndHeader(locked.header, locked.Bits(), Progress(), this, o.storageMethod, o.quality,
                                       kAllThumbnails, o.sharpenAmount)) {
                ShowLibraryError(kSaveBitsFailed);
                return false;
            }
        }
        if (o.captionAndDescription) {
            nvq.SetCaption(caption_.c_str());
            nvq.SetDescription(description_.c_str());
        } else {
            caption_.clear();
            description_.clear();
        }
        if (o.playSound) {
            // The path from the string resources takes the place of the document's own before it
            // is written, while SaveWithFunctions writes the path the document holds.
            soundPath_ = platform::LoadResourceString(kClassSoundPath);
            nvq.SetSound(soundPath_.c_str());
        } else {
            soundPath_.clear();
        }
        // Only this route writes roll info, with the same fixed numbers for each picture, and it
        // does so while the file is still open.
        nvq.SetRollInfo(kRollNumber, kFrameNumber);
        if (!nvq.Close()) {
            ShowLibraryError(kCloseImageFailed);
            return false;
        }
    } catch (const CNvqException& e) {
        ShowLibraryError(kErrorWriting, static_cast<std::uint32_t>(e.m_nError));
        return false;
    } catch (const platform::MemoryException&) {
        // Left to OnSaveDocument, which shows the out-of-memory message and then removes the
        // temporary file.
        throw;
    } catch (const std::exception& e) {
        // Names the target, the file the user chose, and not the temporary one.
        ReportSaveLoadException(path, &e, true, kFailedToSaveString);
        return false;
    }
    return true;
}
