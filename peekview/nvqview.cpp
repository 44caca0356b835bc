/*
 * Draws the document's picture on screen and paper and exchanges it with the clipboard. Copy,
 * paste and drawing do nothing without a document. A pasted block is checked, handed to the
 * document and measured there before the scroll range is set and the views are redrawn. OnDraw
 * serves both kinds of device, with only the destination rectangle differing.
 */
#include "nvqview.h"

#include "dib.h"
#include "nvqdoc.h"

#include "resources/peekview/peekviewresources.h"
#include "resources/peekviewstrings.h"

#include "platform/docview/commandupdate.h"
#include "platform/docview/waitcursor.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messagebox.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>

CNvqView::CNvqView()
{
    EnablePrintCommands();
    OnCommand(kCmdEditCopy, [this] { OnEditCopy(); });
    // Copy is greyed out while there is no bitmap, as for a companion file.
    OnUpdateCommand(kCmdEditCopy,
                    [this](platform::CommandUpdate& u) { u.Enable(GetDocument() && GetDocument()->GetDib()); });
    OnCommand(kCmdEditPaste, [this] { OnEditPaste(); });
    OnUpdateCommand(kCmdEditPaste,
                    [](platform::CommandUpdate& u) { u.Enable(platform::Clipboard::Instance().HasDib()); });
}

void CNvqView::OnEditCopy()
{
    CNvqDoc* doc = GetDocument();
    if (!doc || !doc->GetDib())
        return;
    platform::WaitCursor wait;
    platform::Clipboard::Instance().OfferDib(doc->GetDib());
}

void CNvqView::OnEditPaste()
{
    CNvqDoc* doc = GetDocument();
    if (!doc)
        return;
    platform::WaitCursor wait;
    platform::Clipboard::ReadFailure failure{};
    peekview::HDIB dib = platform::Clipboard::Instance().ReadDib(&failure);
    if (!dib) {
        // A picture that cannot be had is said so, never pasted as nothing.
        if (failure == platform::Clipboard::ReadFailure::TooLarge)
            platform::ShowMessage(peekviewstrings::kOutOfMemory);
        else if (failure == platform::Clipboard::ReadFailure::Damaged)
            platform::ShowMessage(peekviewstrings::kBadClipboard);
        // A failure of another kind ends the paste without a message.
        return;
    }
    // Another program's bitmap is read only once it is known to fit its block.
    if (!peekview::DibIsWellFormed(dib)) {
        // The block belongs to this function until SetPicture takes it, so a refused one is freed
        // here.
        platform::BlockFree(dib);
        platform::ShowMessage(peekviewstrings::kBadClipboard);
        return;
    }
    // The order matters: PreparePicture reads the size from the new block, and the scroll range
    // below depends on that size.
    doc->SetPicture(dib);
    doc->PreparePicture();
    doc->SetModifiedFlag(true);
    SetScrollSizes(QSize(doc->Width(), doc->Height()));
    doc->UpdateAllViews(nullptr);
}

CNvqDoc* CNvqView::GetDocument() const { return static_cast<CNvqDoc*>(platform::View::GetDocument()); }

void CNvqView::OnInitialUpdate()
{
    if (CNvqDoc* doc = GetDocument())
        SetScrollSizes(QSize(doc->Width(), doc->Height()));
    platform::ScrollView::OnInitialUpdate();
}

QSize CNvqView::PrintedSize(int deviceWidth, int dpiX, int dpiY, int pictureWidth, int pictureHeight)
{
    // 64-bit: width x dpi x height passes 32 bits already for 12 megapixels at 600 dpi.
    std::int64_t below = std::int64_t(dpiX) * pictureWidth;
    // A 4000 x 3000 picture on a page 4800 pixels wide at 600 x 600 dpi gives 4800 * 600 * 3000 /
    // (600 * 4000) = 3600 rows. A width or resolution of 0 gives height 0 instead of a division by
    // zero.
    std::int64_t height = below > 0 ? std::int64_t(deviceWidth) * dpiY * pictureHeight / below : 0;
    return {deviceWidth, static_cast<int>(std::clamp<std::int64_t>(height, 0, INT_MAX))};
}

void CNvqView::OnDraw(QPainter& painter)
{
    CNvqDoc* doc = GetDocument();
    if (!doc)
        return;
    // Text is drawn from its top left corner.
    auto text = [&painter](int x, int y, const std::string& s) {
        // The box, 1048576 pixels a side, serves as an anchor and leaves long texts room.
        painter.drawText(QRect(x, y, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QString::fromStdString(s));
    };
    painter.setBackgroundMode(Qt::TransparentMode);
    if (peekview::HDIB dib = doc->GetDib()) {
        QRect source(0, 0, doc->Width(), doc->Height());
        QRect dest = source;
        if (IsPrinting(painter)) {
            QPaintDevice* device = painter.device();
            dest = QRect(QPoint(0, 0), PrintedSize(device->width(), device->logicalDpiX(), device->logicalDpiY(),
                                                   doc->Width(), doc->Height()));
        }
        peekview::DibDraw(painter, dest, dib, source);
        // Texts over the picture are white; without a picture they are black.
        painter.setPen(Qt::white);
    } else {
        painter.setPen(Qt::black);
        // The name stands at 40, below the caption at 10 and the description at 25, so the three
        // lines keep apart.
        if (!doc->ImageFileName().empty())
            text(10, 40, doc->ImageFileName());
    }
    if (!doc->Caption().empty())
        text(10, 10, doc->Caption());
    if (!doc->Description().empty())
        text(10, 25, doc->Description());
}
