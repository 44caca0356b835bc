/*
 * Fits an item's thumbnail into a box and draws it. DrawFittedThumbnail gets the picture through
 * HasThumbnail, places it with FitRect and, on request, swaps in an enlarged, sharpened image
 * before drawing.
 */
#include "thumbnaildrawing.h"

#include "framework/display/gqxdisplaycontext.h"
#include "framework/text/gqrectconvert.h"
#include "imagefiles/gqxdocumentfile.h"
#include "imaging/filters/gqimagepipeline.h"
#include "imaging/filters/gqsharp2pass5x5.h"
#include "imaging/views/gqxfilteredimage.h"
#include "imaging/views/gqxresizedimage.h"

#include <memory>

bool HasThumbnail(GQXDocumentFile* item)
{
    if (!item->GetLoadedImage())
        item->LoadThumbnail();
    return item->GetLoadedImage() != nullptr;
}

QRect FitRect(const QRect& box, int width, int height)
{
    if (width <= 0 || height <= 0)
        return box;
    int w = box.width(), h = box.height();
    // A picture relatively wider than the box takes its full width: 200 x 100 in a 48 x 48 box
    // gives 9600 >= 4800, so h is 24 and the top margin 12. The products are 64-bit so that large
    // sizes do not overflow.
    if (int64_t(width) * box.height() >= int64_t(height) * box.width())
        h = int(int64_t(height) * box.width() / width);
    else
        w = int(int64_t(width) * box.height() / height);
    return QRect(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
}

bool DrawFittedThumbnail(GQXDocumentFile* item, const QRect& box, GQXDisplayContext& dc, bool enlarge, QRect* fitted)
{
    if (!HasThumbnail(item))
        return false;
    GQXImage* picture = item->GetLoadedImage();
    QRect target = FitRect(box, picture->Width(), picture->Height());
    if (fitted)
        *fitted = target;
    // These objects live outside the if because shown may point to sharpened, which is attached to
    // resized and pipeline, until the draw call ends.
    GQXImage* shown = picture;
    GQXResizedImage resized;
    GQImagePipeline pipeline;
    GQXFilteredImage sharpened;
    if (enlarge && picture->Width() < box.width() && picture->Height() < box.height()) {
        auto sharp = std::make_unique<GQSharp2Pass5x5>();
        sharp->SetAmount(50);
        sharp->SetThreshold(0);
        if (resized.Create(picture, int16_t(box.width()), int16_t(box.height()), 1) == 0 &&
            pipeline.Append(sharp.get()) == 0) {
            // Given up only once Append has succeeded; otherwise the unique_ptr still deletes the
            // filter.
            sharp.release();
            if (sharpened.Attach(&resized, &pipeline) == 0)
                shown = &sharpened;
        }
    }
    return dc.DrawImageAt(ToGQRect(target), shown, nullptr) == 0;
}
