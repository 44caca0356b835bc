/*
 * Crops by framing a rectangle of the source in a view and copying that view into the emptied
 * destination. The menu filter takes the rectangle from the destination's selection and deselects
 * afterwards; the tool filter uses a stored rectangle that travels as an 8-byte parameter block.
 * Both go through CropInto, which reports the size change.
 */
#include "gqxfiltercrop.h"

#include "filterids.h"
#include "gqxmaskselect.h"

#include "framework/progress/gqxprogress.h"
#include "imaging/views/gqxframedimage.h"
#include "platform/system/littleendian.h"

int CropInto(GQXImageFilter& filter, GQXImage* source, const GQRect& rect, GQXImage* destination, bool progress)
{
    GQXFramedImage framed;
    if (int r = framed.Attach(source, &rect))
        return r;
    GQXProgress steps(progress ? filter.Context() : nullptr);
    if (progress)
        steps.SetTextById(filter.Caption());
    // Reached only once the frame is attached, so a rectangle it refuses leaves the destination
    // untouched.
    destination->Release();
    const int r = destination->CopyFrom(&framed, progress ? &steps : nullptr);
    if (r == 0) {
        // The copy took the picture's bounds; its own are those of its mask.
        destination->SetSelectionBoundsSet(false);
        filter.SetFlags2(kFilterSizeChanged);
    }
    return r;
}

GQXFilterCrop::GQXFilterCrop()
{
    ClearFlags(kFilterHasDialog);
    SetFlags(kFilterMayLeaveSelection);
    SetCaption(filtercaption::kCropping);
}

bool GQXFilterCrop::IsEnabled(GQXImage* image, bool floating)
{
    if (!image || floating)
        return false;
    GQRect bounds;
    image->GetSelectionBounds(&bounds);
    // One smaller side is enough: bounds of 100 x 80 in a 100 x 100 picture enable the command,
    // bounds of the full size do not.
    return bounds.Width() < image->Width() || bounds.Height() < image->Height();
}

int GQXFilterCrop::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    // Read before CropInto, which releases the destination that holds the selection.
    GQRect bounds;
    destination->GetSelectionBounds(&bounds);
    if (int r = CropInto(*this, source, bounds, destination, (Flags() & kFilterProgress) != 0))
        return r;
    GQXMaskSelect select;
    if (select.Deselect(destination) == 0)
        SetFlags(kFilterLeftSelection);
    return 0;
}

GQXToolFilterCrop::GQXToolFilterCrop() { SetCaption(filtercaption::kCropping); }

int GQXToolFilterCrop::Apply(GQXImage* source, const GQRect&, GQXImage* destination, const GQRect&)
{
    // Passing false keeps this crop free of progress reports even while kFilterProgress is set.
    return CropInto(*this, source, crop_, destination, false);
}

int GQXToolFilterCrop::GetParams(void* buffer)
{
    if (!buffer)
        return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Stored at byte offsets 0, 2, 4 and 6. Negative coordinates survive the unsigned trip: -1 is
    // written as 65535 and SetParams casts it back to -1.
    const int16_t values[4] = {crop_.left, crop_.top, crop_.right, crop_.bottom};
    for (int i = 0; i < 4; ++i)
        platform::PutLe16(bytes + 2 * i, uint16_t(values[i]));
    return 8;
}

int GQXToolFilterCrop::SetParams(const void* buffer)
{
    if (!buffer)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    crop_ = GQRect{int16_t(platform::GetLe16(bytes)), int16_t(platform::GetLe16(bytes + 2)),
                   int16_t(platform::GetLe16(bytes + 4)), int16_t(platform::GetLe16(bytes + 6))};
    return 1;
}
