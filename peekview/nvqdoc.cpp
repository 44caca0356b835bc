/*
 * Keeps the state of the open picture and drives an open from start to finish. OnOpenDocument
 * empties the document, raises the progress window if the options ask for it and lets one of the
 * two library interfaces fill the members. Colour table and size are prepared only when that
 * succeeded and was not cancelled. The library reports back through ProgressProc, which finds the
 * window through the document pointer passed as user data. The bitmap block belongs to the
 * document, so SetPicture and DeleteContents free the one they drop.
 */
#include "nvqdoc.h"

#include "peekviewapp.h"
#include "progressdlg.h"

#include "resources/peekview/peekviewresources.h"
#include "resources/peekviewstrings.h"

#include "platform/docview/mainframe.h"
#include "platform/docview/view.h"
#include "platform/docview/waitcursor.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/system/lasterror.h"
#include "platform/system/memoryexception.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sound.h"

#include <climits>
#include <sys/stat.h>

using namespace peekview;
using namespace peekviewstrings;

CNvqDoc::CNvqDoc() { EnableFileCommands(); }

CNvqDoc::~CNvqDoc() { DeleteContents(); }

void CNvqDoc::DeleteContents()
{
    if (dib_)
        platform::BlockFree(dib_);
    dib_ = nullptr;
    palette_.reset();
    // Without a bitmap the size is 1 by 1, not 0, and a companion file keeps this size.
    width_ = height_ = 1;
    caption_.clear();
    description_.clear();
    imageFileName_.clear();
    soundPath_.clear();
}

const PeekviewOptions& CNvqDoc::Options() const
{
    static const PeekviewOptions defaults;
    CPeekviewApp* app = CPeekviewApp::Instance();
    return app ? app->options : defaults;
}

void CNvqDoc::SetTexts(std::string caption, std::string description, std::string sound)
{
    caption_ = std::move(caption);
    description_ = std::move(description);
    soundPath_ = std::move(sound);
}

void CNvqDoc::SetPicture(HDIB block)
{
    // Setting the block already held must not free it, or dib_ would point to freed memory.
    if (dib_ && dib_ != block)
        platform::BlockFree(dib_);
    dib_ = block;
}

void CNvqDoc::PreparePicture()
{
    palette_.reset();
    if (!dib_)
        return;
    const void* header = platform::BlockLock(dib_);
    std::int64_t width = DibPixelWidth(header);
    std::int64_t height = DibPixelHeight(header);
    // Sizes are compared in 64 bits before the casts below: a stored height of -2147483648 means
    // 2147483648 rows, one more than INT_MAX.
    if (width > INT_MAX || height > INT_MAX) {
        platform::BlockUnlock(dib_);
        platform::BlockFree(dib_);
        dib_ = nullptr;
        platform::ShowMessage(kDibTooLarge);
        return;
    }
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    QList<QRgb> colours;
    if (DibPalette(header, colours))
        palette_ = std::move(colours);
    platform::BlockUnlock(dib_);
}

void CNvqDoc::StartProgress()
{
    if (!Options().showProgress)
        return;
    platform::Application* app = platform::Application::Instance();
    progress_ = std::make_unique<CProgressDlg>(app ? app->GetMainFrame() : nullptr);
    progress_->show();
    progress_->repaint();
}

bool CNvqDoc::EndProgress(bool ok)
{
    // The flag is read before reset destroys the window that holds it.
    bool cancelled = progress_ && progress_->Cancelled();
    progress_.reset();
    return ok && !cancelled;
}

int CNvqDoc::ProgressProc(std::uint32_t done, std::uint32_t total, void* user)
{
    auto* doc = static_cast<CNvqDoc*>(user);
    // The final call returns 1 even after a cancel; EndProgress reads the same flag later and
    // still turns the result into false.
    if (!doc || done == total)
        return 1;
    CProgressDlg* window = doc->progress_.get();
    if (!window)
        return 1;
    if (window->Cancelled())
        return 0;
    if (window->UpdateDue()) {
        window->SetProgress(static_cast<int>(done), static_cast<int>(total));
        // Handles waiting input, so a click on cancel can be noticed by the next call.
        CProgressDlg::PumpMessages();
    }
    return 1;
}

void CNvqDoc::ShowLibraryError(unsigned id, std::uint32_t code) const
{
    // The code is shown signed: 0xFFFFFFFF appears as -1.
    std::string value = std::to_string(static_cast<int>(code));
    platform::ShowMessageText(id, platform::FormatResourceString(id, {value}), {value});
}

// Call this straight after the failing library call, before another call can replace the thread's
// last error.
void CNvqDoc::ShowLibraryError(unsigned id) const { ShowLibraryError(id, platform::GetLastError()); }

void CNvqDoc::ShowSharpenedNote()
{
    platform::ShowMessageText(kAlreadySharpened, platform::FormatResourceString(kAlreadySharpened, {}), {},
                              platform::MessageButtons::Ok, platform::FormatResourceString(kInfoCaption, {}));
}

void CNvqDoc::PlayPictureSound() const
{
    // The path comes from the file: only an existing regular file is played.
    struct stat st {};
    if (soundPath_.empty() || ::stat(soundPath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    platform::PlaySoundFile(soundPath_);
}

bool CNvqDoc::OnOpenDocument(const std::string& path)
{
    platform::WaitCursor wait;
    DeleteContents();
    SetModifiedFlag(false);
    StartProgress();
    bool ok = false;
    try {
        ok = Options().useClass ? OpenWithClass(path) : OpenWithFunctions(path);
    } catch (const platform::MemoryException&) {
        platform::ShowMessage(kOutOfMemory);
    }
    // Reached after an out-of-memory failure too, so the progress window does not outlive the
    // open.
    ok = EndProgress(ok);
    if (ok) {
        PreparePicture();
        SetPathName(path);
        SetModifiedFlag(false);
    }
    return ok;
}
