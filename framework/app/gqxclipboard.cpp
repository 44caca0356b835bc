/*
 * Moves pictures between the program and the system clipboard in two directions. For a copy,
 * SetImage stores a private work image, TakeOwnership registers the object, and Announce leaves a
 * callback that leads to RenderFormat when a DIB is wanted. Paste runs the other way, from the
 * system's DIB through a bitmap into a work image. The held picture belongs to the object and is
 * replaced, not shared.
 */
#include "gqxclipboard.h"

#include "gqxappframewindow.h"
#include "gqximageapplication.h"

#include "imaging/image/gqxbitmapimage.h"
#include "platform/ui/clipboard.h"

#include <QPointer>

#include <new>

namespace {

GQXClipboard* currentOwner = nullptr;

// A new work image holding a copy of source, or null with the code in rc.
GQXImage* CopyIntoWorkImage(GQXImage* source, int& rc)
{
    // Without an application there is nobody to create the image, so that case reports
    // ImageNoMemory too.
    GQXImageApplication* app = GQXImageApplication::Instance();
    GQXImage* image = app ? app->CreateImage() : nullptr;
    if (!image) {
        rc = ImageNoMemory;
        return nullptr;
    }
    rc = image->CopyFrom(source, nullptr);
    if (rc != ImageOk) {
        delete image;
        return nullptr;
    }
    return image;
}

bool HasMainWindow()
{
    GQXApplication* app = GQXApplication::Instance();
    return app && app->GetMainWindowHandle();
}

} // namespace

GQXClipboard::~GQXClipboard()
{
    if (currentOwner == this)
        currentOwner = nullptr;
}

GQXClipboard* GQXClipboard::GetOwner() { return currentOwner; }

int GQXClipboard::TakeOwnership()
{
    // Announce must come last: registering empties the system clipboard, which would wipe out an
    // offer made earlier.
    if (GQXApplication* app = GQXApplication::Instance())
        app->SetClipboardOwner(this, false);
    currentOwner = this;
    return Announce();
}

GQXImageClipboard::~GQXImageClipboard() { delete image_; }

void GQXImageClipboard::ReleaseData()
{
    delete image_;
    image_ = nullptr;
}

int GQXImageClipboard::SetImage(GQXImage* source)
{
    // The old picture goes before source is read, so source must not be the pointer GetImage
    // returned.
    ReleaseData();
    int rc = ImageOk;
    image_ = CopyIntoWorkImage(source, rc);
    if (!image_)
        return rc;
    return TakeOwnership();
}

int GQXImageClipboard::Announce()
{
    GQXApplication* app = GQXApplication::Instance();
    auto* frame = app ? dynamic_cast<GQXAppFrameWindow*>(app->GetMainFrame()) : nullptr;
    if (!image_ || !frame)
        return 0;
    // The main frame passes the request to whichever object owns the clipboard by then.
    QPointer<GQXAppFrameWindow> to(frame);
    // The guarded pointer turns null if the frame is destroyed before a request arrives; the
    // request then gets no data.
    platform::Clipboard::Instance().OfferDibOnRequest(
        [to] { return to ? to->RenderClipboardFormat(kClipboardDib) : nullptr; });
    return 0;
}

int GQXImageClipboard::RenderFormat(uint32_t format, platform::BlockHandle* dib)
{
    *dib = nullptr;
    if (format != kClipboardDib || !image_)
        return 1;
    GQXBitmapImage bitmap;
    const int rc = bitmap.CopyFrom(image_, nullptr);
    if (rc != ImageOk)
        return rc;
    *dib = bitmap.DetachDib();
    return 0;
}

int GQXImageClipboard::Paste()
{
    platform::Clipboard& clipboard = platform::Clipboard::Instance();
    if (!clipboard.HasDib() || !HasMainWindow())
        return 1;
    // A block of our own: the clipboard's bytes stay where they are.
    platform::BlockHandle dib = clipboard.ReadDib();
    if (!dib)
        return 1;
    // Up to here a failure leaves the held picture untouched; from here on a failure leaves none.
    ReleaseData();
    GQXBitmapImage bitmap;
    int rc = bitmap.AttachDib(dib);
    if (rc != ImageOk) {
        // A refused block still belongs to this function. After a successful attach it is the
        // bitmap's and must not be freed here.
        platform::BlockFree(dib);
        return rc;
    }
    image_ = CopyIntoWorkImage(&bitmap, rc);
    if (!image_)
        return rc;
    if (GQXApplication* app = GQXApplication::Instance())
        app->SetClipboardOwner(this, true);
    return 0;
}

GQXImage* GQXImageClipboard::CopyImage()
{
    if (!image_)
        return nullptr;
    int rc = ImageOk;
    return CopyIntoWorkImage(image_, rc);
}

bool IsImageOnClipboard() { return platform::Clipboard::Instance().HasDib(); }

void EmptyAppClipboard()
{
    if (HasMainWindow())
        platform::Clipboard::Instance().Empty();
}
